/*
 * Runs the main menu's buttons and resets the frame rate and game clock on arrival. Play and exit
 * go straight to the engine, while the link buttons pass through open(), which hands the address
 * to the platform services.
 */
#include "game/menus/MainMenu.h"

#include "platform/engine.h"

namespace game {

void MainMenu::start() {
  auto& e = engine();
  e.time.targetFrameRate = 60;  // process-wide; set only here
  // A level's dialog may have frozen game time before returning here.
  e.setTimeScale(1);
}

// Scene 1 is the selection scene, with the level list and the vehicle carousel.
void MainMenu::PlayBtn() { engine().loadScene(1); }
void MainMenu::Exit() { engine().quit(); }
void MainMenu::MoreFunBtn() { open(moreGamesUrl, "moreGamesUrl"); }
void MainMenu::RateUsBtn() { open(ratePrefix + game_identifier, "ratePrefix"); }
void MainMenu::FacebookBtn() { open(privacyUrl, "privacyUrl"); }
void MainMenu::TwitterBtn() { open(twitterUrl, "twitterUrl"); }
void MainMenu::gmailBtn() { open(gplusUrl, "gplusUrl"); }

// `what` is the name of the authored field, used only in the log line so that the missing setting
// can be found.
void MainMenu::open(const std::string& url, const char* what) {
  // An unconfigured link would hand the browser nothing useful.
  if (url.empty()) {
    engine().log.error(std::string("MainMenu: no address configured in ") + what);
    return;
  }
  engine().services.openUrl(url);
}

// Scenes refer to commands by these strings, so a renamed one has to be changed in the scene as
// well.
void MainMenu::describe(eng::TypeBuilder<MainMenu>& b) {
  b.field("game_identifier", &MainMenu::game_identifier)
      .field("moreGamesUrl", &MainMenu::moreGamesUrl)
      .field("ratePrefix", &MainMenu::ratePrefix)
      .field("privacyUrl", &MainMenu::privacyUrl)
      .field("twitterUrl", &MainMenu::twitterUrl)
      .field("gplusUrl", &MainMenu::gplusUrl)
      .command("PlayBtn", &MainMenu::PlayBtn)
      .command("Exit", &MainMenu::Exit)
      .command("MoreFunBtn", &MainMenu::MoreFunBtn)
      .command("RateUsBtn", &MainMenu::RateUsBtn)
      .command("FacebookBtn", &MainMenu::FacebookBtn)
      .command("TwitterBtn", &MainMenu::TwitterBtn)
      .command("gmailBtn", &MainMenu::gmailBtn);
}
EXC_COMPONENT(MainMenu)

}  // namespace game
