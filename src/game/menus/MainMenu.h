#pragma once
// The main menu: the scene the game starts in. Its commands are bound to the menu's buttons.
#include <string>

#include "platform/registry.h"

namespace game {

class MainMenu : public eng::Component {
 public:
  std::string game_identifier;  // this game's id in the store, appended to ratePrefix
  // Outbound addresses: configuration, authored on the menu object.
  std::string moreGamesUrl;  // the maker's developer page in the store
  std::string ratePrefix;    // the store's app-details address up to and including "?id="
  std::string privacyUrl;
  std::string twitterUrl;
  std::string gplusUrl;

  void start() override;

  void PlayBtn();
  void Exit();
  void MoreFunBtn();
  void RateUsBtn();
  void FacebookBtn();  // the privacy page: the button's name is bound by the scene
  void TwitterBtn();
  void gmailBtn();  // the Google+ page; no mail is composed

  static void describe(eng::TypeBuilder<MainMenu>& b);

 private:
  void open(const std::string& url, const char* what);
};

}  // namespace game
