#pragma once
// The vehicle carousel: one model shown at a time, stepped with wrap-around, and the
// screen left through a background load whose progress drives the loading bar.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace game {

// The carousel's choice (the livery the excavator is painted in), stored with the settings.
constexpr const char* kLiveryKey = "Livery";

class bicycleSeelction : public eng::Component {
 public:
  int count = 0;  // index into bicycles of the model shown
  std::vector<eng::ObjectRef> bicycles;
  eng::Ref<eng::Slider> FillBar;
  eng::ObjectRef Load_Screen;  // authored inactive

  void start() override;
  void update() override;

  void bicycleNavigation(std::string_view str);
  void selectBicycle();
  void back();

  // The background load in progress, if a sequence started one.
  const eng::AsyncOperation* load() const { return async_.get(); }

  static void describe(eng::TypeBuilder<bicycleSeelction>& b);

 private:
  eng::Task LevelStart();
  eng::Task Levelback();
  eng::Task loadInBackground(int buildIndex);
  void show();  // model `count` alone
  std::shared_ptr<eng::AsyncOperation> async_;
};

}  // namespace game
