// The feedback window without a web engine: its own setup and the navigation policy's scheme test.

#include <gtest/gtest.h>

#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"

namespace {

TEST(FeedbackWindowController, OnlyTheExactSuccessSchemeShowsTheSheetAndEveryNavigationIsAllowed) {
  std::vector<std::string> messages;
  KVPBrowserWindowController::setSheetPresenter(
      [&](const pal::Ref<pal::Window>&, const KVPBrowserWindowController::Alert& alert,
          std::function<void()>) { messages.push_back(alert.messageText); });
  auto controller = KVPBrowserWindowController::init();
  controller->window();
  const std::pair<const char*, bool> cases[] = {
      {"lurema://anything", true},   {"lurema:done", true},         {"LUREMA://anything", false},
      {"Lurema://anything", false},  {"luremax://anything", false}, {"http://127.0.0.1/lurema", false},
      {"https://127.0.0.1/", false}, {"about:blank", false},
  };
  for (const auto& [address, signal] : cases) {
    messages.clear();
    int allowed = 0;
    pal::NavigationAction action{pal::URLRequest::requestWithURL(*pal::URL::URLWithString(address)), true};
    controller->decidePolicyForNavigationAction(
        *controller->webView(), action,
        [&](pal::NavigationActionPolicy policy) { allowed += policy == pal::NavigationActionPolicy::Allow; });
    EXPECT_EQ(allowed, 1) << address;
    EXPECT_EQ(messages.size(), signal ? 1u : 0u) << address;
  }
  KVPBrowserWindowController::setSheetPresenter(nullptr);
}

TEST(FeedbackWindowController, ButtonsGetTheirImagesAndToolTipsAndTheBarIsPlainBlue) {
  auto controller = KVPBrowserWindowController::init();
  controller->window();
  EXPECT_EQ(controller->window()->title(), "");
  const std::pair<pal::Ref<MZRHoverButton>, const char*> buttons[] = {
      {controller->backwardButton(), "Back"},
      {controller->forwardButton(), "Forward"},
      {controller->reloadButton(), "Reload"},
  };
  for (const auto& [button, toolTip] : buttons) {
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), std::optional<std::string>(toolTip));
    for (long status : MZRHoverButton::fourStatus()) {
      EXPECT_TRUE(button->imageForStatus(status)) << toolTip << " status " << status;
    }
    EXPECT_EQ(button->target(), controller);
  }
  const auto blue = pal::Color::deviceRGB(0, 150 / 255.0, 1);
  ASSERT_EQ(controller->progress()->gradientColor().size(), 2u);
  for (const auto& stop : controller->progress()->gradientColor()) {
    EXPECT_NEAR(stop.red, blue.red, 1e-6);
    EXPECT_NEAR(stop.green, blue.green, 1e-6);
    EXPECT_NEAR(stop.blue, blue.blue, 1e-6);
  }
}

TEST(FeedbackWindowController, WithoutAPresenterTheSuccessClosesTheWindow) {
  KVPBrowserWindowController::setSheetPresenter(nullptr);
  auto controller = KVPBrowserWindowController::init();
  controller->window()->orderFront();
  ASSERT_TRUE(controller->window()->isVisible());
  pal::NavigationAction action{pal::URLRequest::requestWithURL(*pal::URL::URLWithString("lurema://ok")),
                               true};
  controller->decidePolicyForNavigationAction(*controller->webView(), action,
                                              [](pal::NavigationActionPolicy) {});
  EXPECT_FALSE(controller->window()->isVisible());
}

}  // namespace
