// Traffic-light view: which buttons the window's style gets and where they sit, the group hover state
// along a scripted mouse path and its redraws, the buttons' actions on the window, sheets and key changes,
// and installing and uninstalling as the view enters and leaves windows.

#include <gtest/gtest.h>

#include <vector>

#include "KVPView/Trafficlight/MZRTrafficlightView.h"
#include "pal/ui/Window.h"

namespace {

using pal::Event;
using pal::EventType;
using pal::Rect;

// A 60 x 20 traffic light at the top left of a 200 x 100 window.
class TrafficLightTest : public ::testing::Test {
 protected:
  void SetUp() override { makeWindow(pal::Window::make({200, 100})->styleMask()); }

  void makeWindow(unsigned styleMask) {
    window = pal::Window::make({200, 100});
    window->setStyleMask(styleMask);
    view = std::make_shared<MZRTrafficlightView>(Rect{0, 80, 60, 20});
    window->contentView()->addSubview(view);
  }
  void move(double x, double y) {
    window->sendEvent(Event::mouseEvent(EventType::MouseMoved, {x, y}, 0, time += 0.1));
  }
  void click(double x, double y) {
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {x, y}, 0, time += 0.1));
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseUp, {x, y}, 0, time += 0.1));
  }
  std::vector<pal::Ref<pal::WindowButton>> buttons() const {
    std::vector<pal::Ref<pal::WindowButton>> all;
    for (const auto& b : {view->closeButton(), view->minimizeButton(), view->zoomButton()}) {
      if (b) {
        all.push_back(b);
      }
    }
    return all;
  }
  bool allNeedDisplay() const {
    for (const auto& b : buttons()) {
      if (!b->needsDisplay()) {
        return false;
      }
    }
    return !buttons().empty();
  }

  pal::Ref<pal::Window> window;
  pal::Ref<MZRTrafficlightView> view;
  double time = 0;
};

TEST_F(TrafficLightTest, ButtonsFollowTheStyleAndSpreadAcrossTheArea) {
  struct Case {
    unsigned style;
    std::vector<double> xs;  // close, minimise, zoom (absent ones left out)
    bool hasMinimize;
    bool hasZoom;
  };
  const unsigned base = pal::WindowStyleMaskTitled | pal::WindowStyleMaskClosable;
  const Case cases[] = {
      {base | pal::WindowStyleMaskMiniaturizable | pal::WindowStyleMaskResizable, {0, 23, 46}, true, true},
      {base | pal::WindowStyleMaskMiniaturizable, {0, 23}, true, false},
      {base | pal::WindowStyleMaskResizable, {0, 46}, false, true},
      {base, {0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    makeWindow(c.style);
    ASSERT_NE(view->closeButton(), nullptr);
    EXPECT_EQ(view->minimizeButton() != nullptr, c.hasMinimize);
    EXPECT_EQ(view->zoomButton() != nullptr, c.hasZoom);
    std::vector<double> xs;
    for (const auto& b : buttons()) {
      xs.push_back(b->frame().minX());
      EXPECT_EQ(b->frame().size, pal::WindowButton::kSize);
      EXPECT_EQ(b->frame().minY(), 2);  // (20 - 16) / 2
      EXPECT_EQ(b->superview(), view.get());
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(view->buttonArea()->rect(), (Rect{0, 0, 60, 20}));
    EXPECT_EQ(view->buttonArea()->options(), 129u);
  }
}

TEST_F(TrafficLightTest, AWindowThatCannotCloseGetsADisabledCloseButton) {
  makeWindow(pal::WindowStyleMaskTitled);
  ASSERT_NE(view->closeButton(), nullptr);
  EXPECT_FALSE(view->closeButton()->isEnabled());
}

TEST_F(TrafficLightTest, HoverOverTheGroupShowsSymbolsAndRedraws) {
  window->display();
  ASSERT_FALSE(allNeedDisplay());
  const auto closePixel = [&] {
    const pal::Ref<pal::Image> image = window->backingImage();
    return image->pixelAt(7, 10);  // the close button's centre: 7 from the left, 10 from the top
  };
  const auto plain = closePixel();

  move(30, 90);  // between the buttons, inside the area
  for (const auto& b : buttons()) {
    EXPECT_TRUE(b->isMouseInGroup());
  }
  EXPECT_TRUE(allNeedDisplay());
  window->displayIfNeeded();
  const auto hovered = closePixel();
  EXPECT_NE(hovered, plain);  // the symbol crosses the centre

  move(100, 50);  // out of the area
  EXPECT_FALSE(view->closeButton()->isMouseInGroup());
  EXPECT_TRUE(allNeedDisplay());
  window->displayIfNeeded();
  EXPECT_EQ(closePixel(), plain);
}

TEST_F(TrafficLightTest, ButtonsPerformTheirActionsOnTheWindow) {
  click(30, 90);  // minimise: 23..37
  EXPECT_TRUE(window->isMiniaturized());
  click(50, 90);  // zoom: 46..60
  EXPECT_TRUE(window->isZoomed());
  EXPECT_TRUE(window->isVisible());
  click(7, 90);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(TrafficLightTest, SheetsDisableClosingOnlyForTheirOwnWindow) {
  auto other = pal::Window::make({100, 100});
  auto sheet = pal::Window::make({50, 50});
  ASSERT_TRUE(other->beginSheet(sheet));
  EXPECT_TRUE(view->closeButton()->isEnabled());
  other->endSheet(sheet);

  ASSERT_TRUE(window->beginSheet(sheet));
  EXPECT_FALSE(view->closeButton()->isEnabled());
  click(7, 90);
  EXPECT_TRUE(window->isVisible());
  window->endSheet(sheet);
  EXPECT_TRUE(view->closeButton()->isEnabled());
}

TEST_F(TrafficLightTest, KeyChangesOfItsWindowRedrawTheButtons) {
  auto other = pal::Window::make({100, 100});
  window->display();
  other->makeKeyWindow();
  EXPECT_FALSE(allNeedDisplay());
  window->makeKeyWindow();
  EXPECT_TRUE(allNeedDisplay());
  window->display();
  window->resignKeyWindow();
  EXPECT_TRUE(allNeedDisplay());
}

TEST_F(TrafficLightTest, LeavingTheWindowUninstallsAndAnotherWindowInstallsAfresh) {
  const pal::Ref<pal::WindowButton> oldClose = view->closeButton();
  view->removeFromSuperview();
  EXPECT_TRUE(buttons().empty());
  EXPECT_EQ(oldClose->superview(), nullptr);
  EXPECT_TRUE(view->subviews().empty());
  EXPECT_EQ(view->trackingAreas().size(), 1u);  // the hover area stays until the next install

  // Notifications no longer reach it.
  auto sheet = pal::Window::make({50, 50});
  window->beginSheet(sheet);
  EXPECT_TRUE(oldClose->isEnabled());
  window->endSheet(sheet);

  auto second = pal::Window::make({300, 100});
  second->setStyleMask(pal::WindowStyleMaskTitled | pal::WindowStyleMaskClosable);
  second->contentView()->addSubview(view);
  EXPECT_EQ(buttons().size(), 1u);
  EXPECT_EQ(view->subviews().size(), 1u);
  EXPECT_EQ(view->trackingAreas().size(), 1u);
  EXPECT_EQ(view->closeButton()->target(), second);
}

}  // namespace

// The buttons the window hides (the player hides them with its controls) leave the view, and come back
// when the window shows them again; a new install starts with the window's state.
TEST_F(TrafficLightTest, ButtonsFollowTheWindowsHiddenState) {
  window->setStandardButtonHidden(pal::WindowButtonKind::Close, true);
  window->setStandardButtonHidden(pal::WindowButtonKind::Zoom, true);
  EXPECT_TRUE(view->closeButton()->isHidden());
  EXPECT_FALSE(view->minimizeButton()->isHidden());
  EXPECT_TRUE(view->zoomButton()->isHidden());

  view->installTrafficlight(view->bounds());
  EXPECT_TRUE(view->closeButton()->isHidden());
  EXPECT_TRUE(view->zoomButton()->isHidden());

  window->setStandardButtonHidden(pal::WindowButtonKind::Close, false);
  window->setStandardButtonHidden(pal::WindowButtonKind::Zoom, false);
  for (const auto& button : buttons()) {
    EXPECT_FALSE(button->isHidden());
  }
  // Another window's buttons are no concern of this view.
  auto other = pal::Window::make({100, 100});
  other->setStandardButtonHidden(pal::WindowButtonKind::Close, true);
  EXPECT_FALSE(view->closeButton()->isHidden());
}

// The space between the buttons is the window's title area; the buttons themselves are not.
TEST_F(TrafficLightTest, TheGapsBetweenTheButtonsAreTheTitleArea) {
  EXPECT_TRUE(view->mouseDownCanMoveWindow());
  for (const auto& button : buttons()) {
    EXPECT_FALSE(button->mouseDownCanMoveWindow());
  }
}
