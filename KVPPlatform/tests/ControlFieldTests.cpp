// The floating control bar in a window: the default place on a first run, dragging clamped to the margins
// with the anchor of the clamped bar, windows too small for the bar, resizing that keeps the anchor,
// placing that ignores the given origin, the anchor kept in the preferences from one opening (and one
// launch) to the next, hover refresh on the own window's notices only, and hiding the controls after a
// mouse-up outside the player content view.

#include <gtest/gtest.h>

#include <cmath>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlay.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"
#include "pal/ui/Window.h"

namespace {

using controltest::ControlStack;
using pal::Event;
using pal::EventType;

// Bar sizes per mode, and one play button in every mode at the bar's left end.
pal::Array fixtureLayouts() {
  auto mode = [](const char* identifier, const char* size) {
    pal::Array elements{pal::Value(pal::Dictionary{{"elementClass", pal::Value("KVPPlayerControlPlay")},
                                                   {"elementFrame", pal::Value("{{10, 10}, {20, 20}}")}})};
    return pal::Value(pal::Dictionary{{"identifier", pal::Value(identifier)},
                                      {"contentSize", pal::Value(size)},
                                      {"element", pal::Value(std::move(elements))}});
  };
  return {mode(kLayoutFullMode, "{300, 50}"), mode(kLayoutSimpleMode, "{200, 50}"),
          mode(kLayoutMiniMode, "{100, 40}")};
}

// The window's frame is its content plus a 22-point title bar.
pal::Size contentFor(pal::Size frame) {
  return {frame.width, frame.height - pal::Window::kTitlebarHeight};
}

std::string storedAnchor() {
  const pal::Value value =
      KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferencePlayerControlViewOrigin);
  return value.isString() ? value.stringValue() : std::string();
}

pal::Point centreOf(pal::Rect rect) {
  return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

class ControlField : public ::testing::Test {
 protected:
  ControlField() { stack.context->contentView = window->contentView()->sharedFrom<pal::View>(); }

  // A new bar controller whose layout uses the fixture, its view shown in the window.
  pal::Ref<KVPPlayerControlFieldViewController> open() {
    auto controller = KVPPlayerControlFieldViewController::initWithPlayerContext(stack.context);
    controller->fieldView()->layout()->setLayoutContains(fixtureLayouts());
    window->contentView()->addSubview(controller->view());
    return controller;
  }

  pal::Ref<KVPPlayerControlFieldView> bar() const { return controller->fieldView(); }

  // Presses at a spot of the bar's background (right of the button) and drags by (dx, dy) in window
  // coordinates (y up), in two steps.
  void drag(double dx, double dy) {
    const pal::Rect frame = bar()->frame();
    const pal::Point start{frame.origin.x + frame.size.width - 15, frame.origin.y + frame.size.height / 2};
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, start, 0, 1));
    window->sendEvent(
        Event::mouseEvent(EventType::LeftMouseDragged, {start.x + dx / 2, start.y + dy / 2}, 0, 2));
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseDragged, {start.x + dx, start.y + dy}, 0, 3));
  }
  void release(pal::Point at) { window->sendEvent(Event::mouseEvent(EventType::LeftMouseUp, at, 0, 4)); }

  // Each case starts as a first run, whatever an earlier case in the same process stored.
  static bool forgetStoredAnchor() {
    controltest::forgetStoredBarAnchor();
    return true;
  }

  ControlStack stack;
  bool firstRun = forgetStoredAnchor();
  pal::Ref<pal::Window> window = pal::Window::make(contentFor({800, 500}));
  pal::Ref<KVPPlayerControlFieldViewController> controller = open();
};

TEST_F(ControlField, FirstRunCentresTheBarWithItsBottomEdge100PointsUp) {
  EXPECT_EQ(bar()->frame(), (pal::Rect{250, 100, 300, 50}));
  EXPECT_EQ(bar()->anchorPoint(), (pal::Point{0.5, 125.0 / 500}));
}

TEST_F(ControlField, PaddingReadsTwentyWhileAllZero) {
  struct Case {
    pal::EdgeInsets set;
    pal::EdgeInsets read;
  };
  const Case cases[] = {
      {{}, {20, 20, 20, 20}},
      {{5, 6, 7, 8}, {5, 6, 7, 8}},
      {{0, 0, 0, 1}, {0, 0, 0, 1}},
      {{}, {20, 20, 20, 20}},
  };
  for (const Case& c : cases) {
    bar()->setPadding(c.set);
    EXPECT_EQ(bar()->padding(), c.read) << c.set.toString();
  }
}

TEST_F(ControlField, DraggingStopsTwentyPointsFromEveryEdgeAndAnchorsTheClampedBar) {
  struct Case {
    const char* name;
    double dx;
    double dy;
    pal::Point origin;
  };
  const Case cases[] = {
      {"inside", 100, 50, {350, 150}},
      {"past the left edge", -2000, 0, {20, 100}},
      {"past the right edge", 2000, 0, {800 - 300 - 20, 100}},
      {"past the top edge", 0, 2000, {250, 500 - 50 - 20}},
      {"past the bottom edge", 0, -2000, {250, 20}},
      {"past a corner", -2000, -2000, {20, 20}},
  };
  const std::string storedBefore = storedAnchor();
  for (const Case& c : cases) {
    bar()->setAnchorPoint({0.5, 0.25});
    bar()->setFrameOrigin({});
    ASSERT_EQ(bar()->frame().origin, (pal::Point{250, 100})) << c.name;
    drag(c.dx, c.dy);
    EXPECT_EQ(bar()->frame().origin, c.origin) << c.name;
    const pal::Point centre = centreOf(bar()->frame());
    EXPECT_DOUBLE_EQ(bar()->anchorPoint().x, centre.x / 800) << c.name;
    EXPECT_DOUBLE_EQ(bar()->anchorPoint().y, centre.y / 500) << c.name;
    release(centre);
  }
  EXPECT_EQ(storedAnchor(), storedBefore) << "dragging stores nothing";
}

TEST_F(ControlField, AWindowTooSmallForTheBarAndMarginsPutsItAtTheLeftAndBottomMargins) {
  struct Case {
    pal::Size windowFrame;
    pal::Point origin;
  };
  // In these windows the Mini bar is 100 x 40.
  const Case cases[] = {
      {{139, 300}, {20, 300 * 0.25 - 20}},
      {{300, 79}, {100, 20}},
      {{120, 60}, {20, 20}},
  };
  for (const Case& c : cases) {
    bar()->setAnchorPoint({0.5, 0.25});
    window->setContentSize(contentFor(c.windowFrame));
    EXPECT_EQ(bar()->frame().size, (pal::Size{100, 40})) << c.windowFrame.width;
    EXPECT_EQ(bar()->frame().origin, c.origin) << c.windowFrame.width << " x " << c.windowFrame.height;
  }
}

TEST_F(ControlField, ResizingKeepsTheCentreAtTheAnchorFractions) {
  drag(-150, 200);
  const pal::Point anchor = bar()->anchorPoint();
  struct Case {
    pal::Size windowFrame;
    pal::Size bar;
  };
  const Case cases[] = {{{1200, 800}, {300, 50}}, {{500, 300}, {200, 50}}, {{1000, 600}, {300, 50}}};
  for (const Case& c : cases) {
    window->setContentSize(contentFor(c.windowFrame));
    EXPECT_EQ(bar()->frame().size, c.bar);
    const pal::Point centre = centreOf(bar()->frame());
    EXPECT_NEAR(centre.x, c.windowFrame.width * anchor.x, 1e-9) << c.windowFrame.width;
    EXPECT_NEAR(centre.y, c.windowFrame.height * anchor.y, 1e-9) << c.windowFrame.height;
    EXPECT_EQ(bar()->anchorPoint(), anchor) << "resizing never moves the anchor";
  }
}

TEST_F(ControlField, SetFrameOriginIgnoresThePointGiven) {
  const pal::Rect placed = bar()->frame();
  for (const pal::Point point : {pal::Point{0, 0}, pal::Point{-500, 900}, pal::Point{400, 10}}) {
    bar()->setFrameOrigin(point);
    EXPECT_EQ(bar()->frame(), placed);
    bar()->setFrame({point, {300, 50}});
    EXPECT_EQ(bar()->frame(), placed);
  }
}

TEST_F(ControlField, ClosingAndReopeningTheSceneRestoresTheLastAnchorAlsoAfterARestart) {
  drag(-100, 150);
  const pal::Point anchor = bar()->anchorPoint();
  const pal::Rect placed = bar()->frame();
  controller->view()->removeFromSuperview();
  EXPECT_EQ(storedAnchor(), anchor.toString());

  controller = open();
  EXPECT_EQ(bar()->anchorPoint(), anchor);
  EXPECT_EQ(bar()->frame(), placed);

  // The next launch reads the preferences file that this one saved.
  KVPPStorageManager::shared()->synchronize();
  auto nextLaunch = KVPPStorageManager::managerWithBaseFolder(KVPPStorageManager::shared()->baseFolderPath());
  EXPECT_EQ(nextLaunch->preferenceValueForKey(KVPPreferencePlayerControlViewOrigin),
            pal::Value(anchor.toString()));
}

TEST_F(ControlField, AStoredAnchorTextIsReadAsAPointAndUnreadableTextAsZero) {
  struct Case {
    const char* text;
    pal::Point origin;
  };
  const Case cases[] = {
      {"{0.25, 0.75}", {200 - 150, 375 - 25}},
      {"{1, 1}", {800 - 300 - 20, 500 - 50 - 20}},
      {"not a point", {20, 20}},
  };
  for (const Case& c : cases) {
    controller->view()->removeFromSuperview();
    KVPPStorageManager::shared()->setPreferenceValue(pal::Value(c.text),
                                                     KVPPreferencePlayerControlViewOrigin);
    controller = open();
    EXPECT_EQ(bar()->frame().origin, c.origin) << c.text;
  }
}

TEST_F(ControlField, OnlyTheOwnWindowsResizeAndResignKeyRefreshTheButtonsHover) {
  window->makeKeyWindow();
  auto play =
      std::dynamic_pointer_cast<KVPPlayerControlPlay>(bar()->layout()->elements().at("KVPPlayerControlPlay"));
  ASSERT_TRUE(play);
  bar()->setAnchorPoint({0.5, 0.25});
  bar()->setFrameOrigin({});
  const pal::Point overButton = play->button()->convertPointToView({10, 10}, nullptr);
  window->sendEvent(Event::mouseEvent(EventType::MouseMoved, overButton, 0, 1));
  ASSERT_TRUE(play->button()->isHovered());

  auto other = pal::Window::make({300, 200});
  struct Case {
    const char* name;
    std::function<void()> notify;
  };
  const Case cases[] = {
      {"resize",
       [&] { pal::NotificationCenter::defaultCenter().post(kWindowDidResizeNotification, window); }},
      {"resign key", [&] { window->resignKeyWindow(); }},
  };
  for (const Case& c : cases) {
    bar()->setAnchorPoint({0.5, 0.25});
    bar()->setFrameOrigin({});
    window->makeKeyWindow();
    window->sendEvent(Event::mouseEvent(EventType::MouseMoved, overButton, 0, 1));
    ASSERT_TRUE(play->button()->isHovered()) << c.name;
    // The bar moves away under a still mouse: nothing has told the button yet.
    bar()->setAnchorPoint({0.8, 0.8});
    bar()->setFrameOrigin({});
    ASSERT_TRUE(play->button()->isHovered()) << c.name;

    pal::NotificationCenter::defaultCenter().post(kWindowDidResizeNotification, other);
    other->makeKeyWindow();
    other->resignKeyWindow();
    EXPECT_TRUE(play->button()->isHovered()) << c.name << ": another window's notice changes nothing";

    c.notify();
    EXPECT_FALSE(play->button()->isHovered()) << c.name;
  }
}

TEST_F(ControlField, AMouseUpOnTheBarOutsideThePlayerContentViewHidesTheControls) {
  struct Case {
    const char* name;
    pal::Rect content;
    std::vector<bool> focusChanges;
  };
  // The bar lies at {250, 100, 300, 50}; the mouse goes up at its right end.
  const Case cases[] = {
      {"inside", {0, 0, 800, 478}, {}},
      {"outside", {0, 200, 800, 278}, {false}},
  };
  for (const Case& c : cases) {
    auto content = std::make_shared<pal::View>(c.content);
    window->contentView()->addSubview(content, pal::WindowOrderingMode::Below, nullptr);
    stack.context->contentView = content;
    stack.context->focusChanges.clear();
    const pal::Point spot{535, 125};
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, spot, 0, 1));
    release(spot);
    EXPECT_EQ(stack.context->focusChanges, c.focusChanges) << c.name;
    content->removeFromSuperview();
  }
}

}  // namespace
