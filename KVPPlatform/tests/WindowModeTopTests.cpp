// Pin on top: the flag kept with each window, levels 3 and 0 outside full screen, the level left alone in
// full screen, the notification every time, and the full-screen toggle that drops a window to the normal
// level while the platform switches and floats a pinned window again once it is out.

#include <gtest/gtest.h>

#include <vector>

#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/WindowNotifications.h"
#include "pal/ui/tests/QuietWindowHost.h"

namespace {

constexpr int kNormal = KVPScreenWindow::kNormalWindowLevel;
constexpr int kFloating = KVPScreenWindow::kFloatingWindowLevel;

// Records what the platform's toggle saw and the notifications of the window top and full screen.
class WindowTopTest : public ::testing::Test {
 protected:
  WindowTopTest() {
    desktop->fullScreenToggle = [this](pal::Window& window, const pal::Ref<pal::Object>& sender) {
      levelsSeenByPlatform.push_back(WindowTop::windowLevel(window));
      senders.push_back(sender);
      WindowTop::headlessToggleFullScreen(window, sender);
    };
    for (const char* name :
         {WindowTop::KVPPlayerNotifyDidChangeWindowTop, pal::kWindowWillEnterFullScreenNotification,
          pal::kWindowDidEnterFullScreenNotification, pal::kWindowWillExitFullScreenNotification,
          pal::kWindowDidExitFullScreenNotification}) {
      tokens_.push_back(pal::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const pal::Notification& n) {
            posted.push_back({n.name, n.object, n.userInfo});
          }));
    }
  }

  struct Posted {
    std::string name;
    pal::Ref<pal::Object> object;
    pal::Dictionary userInfo;
  };
  std::vector<std::string> postedNames() const {
    std::vector<std::string> names;
    for (const auto& p : posted) {
      names.push_back(p.name);
    }
    return names;
  }

  InstalledTestDesktop desktop;
  pal::Ref<KVPScreenWindow> window = KVPScreenWindow::make({640, 360});
  std::vector<int> levelsSeenByPlatform;
  std::vector<pal::Ref<pal::Object>> senders;
  std::vector<Posted> posted;

 private:
  std::vector<pal::ObservationToken> tokens_;
};

TEST_F(WindowTopTest, PinningOutsideFullScreenSetsTheLevelAtOnceAndAnnouncesIt) {
  EXPECT_FALSE(WindowTop::fontTop(*window)) << "never pinned reads false";
  struct Step {
    bool top;
    int level;
  };
  for (const Step step :
       {Step{true, kFloating}, Step{true, kFloating}, Step{false, kNormal}, Step{false, kNormal}}) {
    posted.clear();
    WindowTop::setFontTop(*window, step.top);
    EXPECT_EQ(WindowTop::fontTop(*window), step.top);
    EXPECT_EQ(window->level(), step.level);
    ASSERT_EQ(posted.size(), 1u) << "posted on every set, the same value included";
    EXPECT_EQ(posted[0].name, WindowTop::KVPPlayerNotifyDidChangeWindowTop);
    EXPECT_EQ(posted[0].object, window);
  }
}

// A desktop that can keep no window above the others (no window manager, a Wayland compositor): a pin is
// refused, the window stays at the normal level and the notice says why; unpinning still goes through.
TEST_F(WindowTopTest, APinTheDesktopCannotHonourIsRefusedAndSaysSo) {
  class NoAboveHost : public paltest::QuietWindowHost {
   public:
    bool canKeepWindowAbove(const pal::Window&) override { return false; }
  };
  pal::Window::setHost(std::make_shared<NoAboveHost>());
  std::shared_ptr<void> uninstall(nullptr, [](void*) { pal::Window::setHost(nullptr); });
  WindowTop::setFontTop(*window, true);
  EXPECT_FALSE(WindowTop::fontTop(*window));
  EXPECT_EQ(window->level(), kNormal);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].name, WindowTop::KVPPlayerNotifyDidChangeWindowTop);
  ASSERT_TRUE(posted[0].userInfo.contains(WindowTop::kWindowTopUnavailableKey));
  EXPECT_TRUE(posted[0].userInfo.at(WindowTop::kWindowTopUnavailableKey).boolValue());

  posted.clear();
  WindowTop::setFontTop(*window, false);
  EXPECT_FALSE(WindowTop::fontTop(*window));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_TRUE(posted[0].userInfo.empty());
}

TEST_F(WindowTopTest, TheFlagBelongsToEachWindow) {
  auto other = KVPScreenWindow::make({300, 200});
  WindowTop::setFontTop(*window, true);
  EXPECT_FALSE(WindowTop::fontTop(*other));
  EXPECT_EQ(other->level(), kNormal);
}

TEST_F(WindowTopTest, PinningInFullScreenKeepsTheLevelUntilFullScreenIsLeft) {
  WindowTop::toggleFullScreen(*window, nullptr);
  ASSERT_TRUE(WindowTop::isFullScreen(*window));
  posted.clear();
  WindowTop::setFontTop(*window, true);
  EXPECT_TRUE(WindowTop::fontTop(*window));
  EXPECT_EQ(window->level(), kNormal);
  EXPECT_EQ(postedNames(), std::vector<std::string>{WindowTop::KVPPlayerNotifyDidChangeWindowTop});

  WindowTop::toggleFullScreen(*window, nullptr);
  EXPECT_FALSE(WindowTop::isFullScreen(*window));
  EXPECT_EQ(window->level(), kFloating);
}

TEST_F(WindowTopTest, TheToggleRunsThePlatformsAtTheNormalLevelAndFloatsAPinnedWindowAfterwards) {
  struct Case {
    bool pinned;
    int levelInFullScreen;
    int levelAfterLeaving;
  };
  for (const Case c : {Case{true, kNormal, kFloating}, Case{false, kNormal, kNormal}}) {
    levelsSeenByPlatform.clear();
    WindowTop::setFontTop(*window, c.pinned);
    WindowTop::toggleFullScreen(*window, nullptr);
    EXPECT_TRUE(WindowTop::isFullScreen(*window));
    EXPECT_EQ(window->level(), c.levelInFullScreen);
    WindowTop::toggleFullScreen(*window, nullptr);
    EXPECT_FALSE(WindowTop::isFullScreen(*window));
    EXPECT_EQ(window->level(), c.levelAfterLeaving);
    EXPECT_EQ(levelsSeenByPlatform, (std::vector<int>{kNormal, kNormal})) << "pinned " << c.pinned;
  }
}

TEST_F(WindowTopTest, ThePlatformsToggleGetsTheSenderAndTheHeadlessOneAnnouncesTheTransition) {
  auto sender = std::make_shared<pal::Object>();
  WindowTop::toggleFullScreen(*window, sender);
  WindowTop::toggleFullScreen(*window, nullptr);
  EXPECT_EQ(senders, (std::vector<pal::Ref<pal::Object>>{sender, nullptr}));
  EXPECT_EQ(postedNames(),
            (std::vector<std::string>{
                pal::kWindowWillEnterFullScreenNotification, pal::kWindowDidEnterFullScreenNotification,
                pal::kWindowWillExitFullScreenNotification, pal::kWindowDidExitFullScreenNotification}));
  for (const auto& p : posted) {
    EXPECT_EQ(p.object, window) << p.name;
  }
}

TEST_F(WindowTopTest, APlatformThatStaysInTransitionLeavesThePinnedWindowAtTheNormalLevel) {
  // The style mask is looked at once, right after the platform's toggle returns: a platform that clears
  // the full-screen flag only later leaves the level to whoever pins next.
  desktop->fullScreenToggle = [](pal::Window&, const pal::Ref<pal::Object>&) {};
  window->setStyleMask(window->styleMask() | WindowTop::kWindowStyleMaskFullScreen);
  WindowTop::setFontTop(*window, true);
  WindowTop::toggleFullScreen(*window, nullptr);
  EXPECT_EQ(window->level(), kNormal);
}

// The level is every window's (the desktop keeps any pinned window above), not only a placed one's.
TEST_F(WindowTopTest, AWindowWithoutAPlaceOnScreenIsPinnedAsWell) {
  auto plain = pal::Window::make({200, 100});
  WindowTop::setFontTop(*plain, true);
  EXPECT_TRUE(WindowTop::fontTop(*plain));
  EXPECT_EQ(WindowTop::windowLevel(*plain), kFloating);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].object, plain);
  WindowTop::toggleFullScreen(*plain, nullptr);
  EXPECT_TRUE(WindowTop::isFullScreen(*plain));
}

TEST_F(WindowTopTest, AHostThatFinishesLaterStillLeavesAPinnedWindowFloating) {
  // Like the desktop host: the toggle announces the transition at once and asks the desktop, which
  // answers with the did-notice later.
  auto& center = pal::NotificationCenter::defaultCenter();
  std::vector<bool> wasFullScreen;
  desktop->fullScreenToggle = [&](pal::Window& w, const pal::Ref<pal::Object>&) {
    const bool entering = !WindowTop::isFullScreen(w);
    wasFullScreen.push_back(!entering);
    center.post(
        entering ? pal::kWindowWillEnterFullScreenNotification : pal::kWindowWillExitFullScreenNotification,
        w.sharedFrom<pal::Object>());
  };
  WindowTop::followFullScreenNotices();
  WindowTop::setFontTop(*window, true);

  WindowTop::toggleFullScreen(*window, nullptr);
  EXPECT_TRUE(WindowTop::isFullScreen(*window)) << "from the will-notice on";
  EXPECT_EQ(window->level(), kNormal);
  center.post(pal::kWindowDidEnterFullScreenNotification, window);
  EXPECT_EQ(window->level(), kNormal);

  WindowTop::toggleFullScreen(*window, nullptr);
  EXPECT_TRUE(WindowTop::isFullScreen(*window)) << "until the desktop has finished";
  EXPECT_EQ(window->level(), kNormal);
  center.post(pal::kWindowDidExitFullScreenNotification, window);
  EXPECT_FALSE(WindowTop::isFullScreen(*window));
  EXPECT_EQ(window->level(), kFloating);
  EXPECT_EQ(wasFullScreen, (std::vector<bool>{false, true}));

  // An unpinned window leaves full screen at the normal level.
  auto other = KVPScreenWindow::make({300, 200});
  center.post(pal::kWindowWillEnterFullScreenNotification, other);
  center.post(pal::kWindowDidExitFullScreenNotification, other);
  EXPECT_FALSE(WindowTop::isFullScreen(*other));
  EXPECT_EQ(other->level(), kNormal);
}

}  // namespace
