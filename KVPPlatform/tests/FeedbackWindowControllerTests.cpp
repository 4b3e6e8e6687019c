// The feedback window without a web engine: its own setup and its navigation policy.

#include <gtest/gtest.h>

#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"
#include "KVPPlatform/tests/TestDesktop.h"

namespace {

// The window goes only where the feedback service's pages are: the origin of the page it was asked for and
// the blank page; a web page elsewhere that the user asked for goes to the desktop's browser, and files,
// the program's own scheme and other schemes go nowhere. Only the exact success scheme shows the sheet.
TEST(FeedbackWindowController, NavigationStaysOnTheServicesOriginAndOnlyTheExactSuccessSchemeShowsTheSheet) {
  using Route = KVPBrowserWindowController::Route;
  InstalledTestDesktop desktop;
  auto& messages = desktop->alerts;
  auto& opened = desktop->openedURLs;
  auto controller = KVPBrowserWindowController::init();
  controller->window();
  controller->loadRequest(pal::URLRequest::requestWithURL(
      *pal::URL::URLWithString("https://feedback.example/pc/submit?appId=1")));
  struct Case {
    const char* address;
    bool userInitiated;
    Route route;
  };
  const Case cases[] = {
      {"lurema://anything", false, Route::Success},
      {"lurema:done", true, Route::Success},
      {"LUREMA://anything", true, Route::Refuse},
      {"luremax://anything", true, Route::Refuse},
      {"https://feedback.example/pc/thanks", false, Route::Load},
      {"https://FEEDBACK.example:443/other", true, Route::Load},
      {"about:blank", false, Route::Load},
      {"http://feedback.example/pc/submit", true, Route::OpenInBrowser},  // not the page's scheme
      {"https://feedback.example:8443/", true, Route::OpenInBrowser},     // nor its port
      {"https://elsewhere.example/lurema", true, Route::OpenInBrowser},
      {"https://elsewhere.example/", false, Route::Refuse},  // a script's or a frame's, not the user's
      {"file:///etc/passwd", true, Route::Refuse},
      {"kivoplayer://open?file=/etc/passwd", true, Route::Refuse},
      {"javascript:alert(1)", true, Route::Refuse},
      {"data:text/html,hello", true, Route::Refuse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    messages.clear();
    opened.clear();
    const auto url = pal::URL::URLWithString(c.address);
    ASSERT_TRUE(url);
    EXPECT_EQ(KVPBrowserWindowController::routeFor(*url, controller->requestedURL(), c.userInitiated),
              c.route);
    std::vector<pal::NavigationActionPolicy> answers;
    pal::NavigationAction action{pal::URLRequest::requestWithURL(*url), true, c.userInitiated};
    controller->decidePolicyForNavigationAction(
        *controller->webView(), action,
        [&](pal::NavigationActionPolicy policy) { answers.push_back(policy); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0] == pal::NavigationActionPolicy::Allow, c.route == Route::Load);
    EXPECT_EQ(messages.size(), c.route == Route::Success ? 1u : 0u);
    EXPECT_EQ(opened, c.route == Route::OpenInBrowser ? std::vector<std::string>{c.address}
                                                      : std::vector<std::string>{});
  }
  // Before any page was asked for, no web page is the service's.
  EXPECT_EQ(KVPBrowserWindowController::routeFor(*pal::URL::URLWithString("https://feedback.example/"),
                                                 std::nullopt, false),
            Route::Refuse);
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

TEST(FeedbackWindowController, OnAHeadlessDesktopTheSuccessClosesTheWindow) {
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
