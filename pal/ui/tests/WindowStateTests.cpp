// Window state: key, main and sheet notifications (once per change, the window as object), the frame
// and content rectangle of each style with and without a toolbar, the standard buttons enabled by style,
// and the window actions reached by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/ToolbarView.h"
#include "pal/ui/Window.h"
#include "pal/ui/WindowButton.h"
#include "pal/ui/tests/QuietWindowHost.h"

namespace {

TEST(WindowState, KeyMainAndSheetChangesAreAnnouncedOnce) {
  auto window = pal::Window::make({100, 100});
  auto sheet = pal::Window::make({50, 50});
  std::vector<std::string> heard;
  pal::ObservationToken token = pal::NotificationCenter::defaultCenter().addObserver(
      "", window, [&](const pal::Notification& n) { heard.push_back(n.name); });

  window->makeKeyWindow();
  window->makeKeyWindow();
  window->makeMainWindow();
  window->resignMainWindow();
  window->resignKeyWindow();
  window->resignKeyWindow();
  EXPECT_TRUE(window->beginSheet(sheet));
  EXPECT_FALSE(window->beginSheet(pal::Window::make({10, 10})));  // one sheet at a time
  EXPECT_EQ(window->attachedSheet(), sheet);
  window->endSheet(pal::Window::make({10, 10}));  // not its sheet
  window->endSheet(sheet);
  EXPECT_EQ(window->attachedSheet(), nullptr);

  EXPECT_EQ(heard, (std::vector<std::string>{
                       pal::kWindowDidBecomeKeyNotification, pal::kWindowDidBecomeMainNotification,
                       pal::kWindowDidResignMainNotification, pal::kWindowDidResignKeyNotification,
                       pal::kWindowWillBeginSheetNotification, pal::kWindowDidEndSheetNotification}));
}

TEST(WindowState, FrameAndContentRectByStyleAndToolbar) {
  struct Case {
    unsigned style;
    double toolbar;
    bool toolbarVisible;
    double frameHeight;
    double contentHeight;
  };
  const unsigned titled = pal::WindowStyleMaskTitled;
  const Case cases[] = {
      {titled, 0, true, 122, 100},
      {titled, 30, true, 152, 130},
      {titled, 30, false, 122, 100},
      {pal::WindowStyleMaskBorderless, 30, true, 130, 130},
      {titled | pal::WindowStyleMaskFullSizeContentView, 0, true, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    auto window = pal::Window::make({80, 100});
    window->setStyleMask(c.style);
    window->setToolbarHeight(c.toolbar);
    window->setToolbarVisible(c.toolbarVisible);
    EXPECT_EQ(window->frame(), (pal::Rect{0, 0, 80, c.frameHeight}));
    EXPECT_EQ(pal::Window::contentRectForFrameRect(window->frame(), c.style).height(), c.contentHeight);
  }
}

TEST(WindowState, StandardButtonsAndNamedActions) {
  const unsigned closable = pal::WindowStyleMaskTitled | pal::WindowStyleMaskClosable;
  EXPECT_TRUE(pal::Window::standardWindowButton(pal::WindowButtonKind::Close, closable)->isEnabled());
  EXPECT_FALSE(pal::Window::standardWindowButton(pal::WindowButtonKind::Zoom, closable)->isEnabled());
  EXPECT_FALSE(pal::Window::standardWindowButton(pal::WindowButtonKind::Miniaturize, closable)->isEnabled());
  EXPECT_TRUE(pal::Window::standardWindowButton(pal::WindowButtonKind::Zoom, pal::WindowStyleMaskResizable)
                  ->isEnabled());

  auto window = pal::Window::make({100, 100});
  auto button = pal::Window::standardWindowButton(pal::WindowButtonKind::Zoom, window->styleMask());
  button->setTarget(window->shared_from_this());
  button->setAction("performZoom:");
  EXPECT_TRUE(button->sendAction());
  EXPECT_TRUE(window->isZoomed());
  EXPECT_TRUE(button->sendAction());
  EXPECT_FALSE(window->isZoomed());
  button->setAction("performSomethingElse:");
  EXPECT_FALSE(button->sendAction());
}

}  // namespace

namespace {

TEST(WindowState, StandardButtonsHideOneByOneAndTheHostHearsEachChange) {
  auto window = pal::Window::make({100, 100});
  int changes = 0;
  window->setStandardButtonsHandler([&] { ++changes; });
  window->setStandardButtonHidden(pal::WindowButtonKind::Zoom, true);
  window->setStandardButtonHidden(pal::WindowButtonKind::Zoom, true);
  EXPECT_TRUE(window->isStandardButtonHidden(pal::WindowButtonKind::Zoom));
  EXPECT_FALSE(window->isStandardButtonHidden(pal::WindowButtonKind::Close));
  EXPECT_FALSE(window->isStandardButtonHidden(pal::WindowButtonKind::Miniaturize));
  EXPECT_EQ(changes, 1) << "an unchanged state is not announced";
  window->setStandardButtonHidden(pal::WindowButtonKind::Zoom, false);
  EXPECT_EQ(changes, 2);
}

TEST(WindowState, APointerHiddenUntilTheMouseMovesComesBackWithTheFirstMove) {
  auto window = pal::Window::make({100, 100});
  std::vector<bool> heard;
  pal::Cursor::setHiddenUntilMouseMovesHandler([&](bool hidden) { heard.push_back(hidden); });
  pal::Cursor::setHiddenUntilMouseMoves(true);
  EXPECT_TRUE(pal::Cursor::isHiddenUntilMouseMoves());
  window->sendEvent(pal::Event::keyEvent(pal::EventType::KeyDown, {10, 10}, 0, 1, "a", "a", false, 0));
  EXPECT_TRUE(pal::Cursor::isHiddenUntilMouseMoves()) << "only a move brings it back";
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::MouseMoved, {10, 10}, 0, 2));
  EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  pal::Cursor::setHiddenUntilMouseMovesHandler(nullptr);
}

class TwoItemDelegate : public pal::ToolbarDelegate {
 public:
  pal::Ref<pal::ToolbarItem> itemForItemIdentifier(pal::Toolbar&,
                                                   const std::string& identifier,
                                                   bool) override {
    auto item = std::make_shared<pal::ToolbarItem>(identifier);
    item->setLabel(identifier);
    return item;
  }
  std::vector<std::string> toolbarDefaultItemIdentifiers(pal::Toolbar&) override { return {"One", "Two"}; }
  std::vector<std::string> toolbarAllowedItemIdentifiers(pal::Toolbar&) override { return {"One", "Two"}; }
  std::vector<std::string> toolbarSelectableItemIdentifiers(pal::Toolbar&) override { return {"One", "Two"}; }
};

}  // namespace

TEST(WindowState, BackgroundColourFillsTheContentBehindTheViews) {
  auto window = pal::Window::make({20, 10});
  window->display();
  EXPECT_EQ(window->backingImage()->pixelAt(5, 5)[3], 0) << "clear unless a colour is set";
  window->setBackgroundColor(pal::Color::redColor());
  EXPECT_TRUE(window->displayIfNeeded()) << "a new colour asks for a redraw";
  const auto pixel = window->backingImage()->pixelAt(5, 5);
  EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(ToolbarView, DrawsTheItemsCentredAndAClickSelectsOne) {
  auto delegate = std::make_shared<TwoItemDelegate>();
  auto toolbar = std::make_shared<pal::Toolbar>("bar");
  toolbar->setDelegate(delegate);
  toolbar->reloadItems();
  auto window = pal::Window::make({300, 56});
  auto band = std::make_shared<pal::ToolbarView>(pal::Rect{0, 0, 300, 56});
  band->setToolbar(toolbar);
  window->contentView()->addSubview(band);
  const auto one = band->rectForItem("One");
  const auto two = band->rectForItem("Two");
  ASSERT_TRUE(one && two);
  EXPECT_DOUBLE_EQ(one->maxX(), 150);  // two items of 72 points centred on the middle
  EXPECT_DOUBLE_EQ(two->minX(), 150);
  EXPECT_FALSE(band->rectForItem("Three"));
  // The labels are drawn inside the items' rectangles.
  window->display();
  auto inkIn = [&](pal::Rect rect) {
    const auto image = window->backingImage();
    for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) {
      for (int y = 0; y < 56; ++y) {
        if (image->pixelAt(x, y)[3] > 0) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_TRUE(inkIn(*one));
  EXPECT_TRUE(inkIn(*two));
  EXPECT_FALSE(inkIn(pal::Rect{0, 0, 70, 56}));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, {two->midX(), 28}, 0, 1));
  EXPECT_EQ(toolbar->selectedItemIdentifier(), std::optional<std::string>("Two"));
}

namespace {

// What the desktop is asked to do with the window: moves handed over and zooms.
class MoveRecordingHost : public paltest::QuietWindowHost {
 public:
  void zoom(pal::Window&) override { ++zooms; }
  void beginWindowMove(pal::Window&) override { ++moves; }
  int zooms = 0;
  int moves = 0;
};

// A view that counts the mouse events it gets; `title` makes it the window's title area.
class PressCountingView : public pal::View {
 public:
  PressCountingView(pal::Rect frame, bool title) : pal::View(frame), title_(title) {}
  bool mouseDownCanMoveWindow() const override { return title_; }
  void mouseDown(const pal::Event&) override { ++events; }
  void mouseDragged(const pal::Event&) override { ++events; }
  void mouseUp(const pal::Event&) override { ++events; }
  int events = 0;

 private:
  bool title_;
};

}  // namespace

// A drag that starts on the title area hands the move to the desktop once it has gone a few points (once
// per press); a double click there zooms the window; the title area gets no mouse events of its own, and
// the views below it get theirs as before.
TEST(WindowState, ADragOnTheTitleAreaMovesTheWindowThroughTheDesktopAndADoubleClickZoomsIt) {
  auto host = std::make_shared<MoveRecordingHost>();
  pal::Window::setHost(host);
  std::shared_ptr<void> uninstall(nullptr, [](void*) { pal::Window::setHost(nullptr); });
  auto window = pal::Window::make({200, 100});
  auto title = std::make_shared<PressCountingView>(pal::Rect{0, 80, 200, 20}, true);
  auto body = std::make_shared<PressCountingView>(pal::Rect{0, 0, 200, 80}, false);
  window->contentView()->addSubview(title);
  window->contentView()->addSubview(body);
  double time = 0;
  auto send = [&](pal::EventType type, double x, double y, int clicks = 1) {
    window->sendEvent(pal::Event::mouseEvent(type, {x, y}, 0, time += 0.1, clicks));
  };

  send(pal::EventType::LeftMouseDown, 50, 90);
  send(pal::EventType::LeftMouseDragged, 52, 91);  // within the threshold: still a press
  EXPECT_EQ(host->moves, 0);
  send(pal::EventType::LeftMouseDragged, 60, 90);
  send(pal::EventType::LeftMouseDragged, 80, 90);
  EXPECT_EQ(host->moves, 1);
  send(pal::EventType::LeftMouseUp, 80, 90);
  EXPECT_EQ(title->events, 0);
  EXPECT_EQ(host->zooms, 0);

  send(pal::EventType::LeftMouseDown, 50, 90);
  send(pal::EventType::LeftMouseUp, 50, 90);
  send(pal::EventType::LeftMouseDown, 50, 90, 2);
  send(pal::EventType::LeftMouseUp, 50, 90, 2);
  EXPECT_EQ(host->zooms, 1);
  EXPECT_TRUE(window->isZoomed());
  EXPECT_EQ(host->moves, 1) << "a click is no move";

  send(pal::EventType::LeftMouseDown, 50, 40);
  send(pal::EventType::LeftMouseDragged, 90, 40);
  send(pal::EventType::LeftMouseUp, 90, 40);
  EXPECT_EQ(body->events, 3);
  EXPECT_EQ(host->moves, 1);
  EXPECT_EQ(title->events, 0);
}

// A window movable by its background hands a drag to the desktop when the press came through the view
// tree untaken (a plain view, or no view at all); a view that takes the press keeps it, and a window that
// is not movable so moves only by its title area.
TEST(WindowState, ADragOnTheBackgroundMovesAWindowMovableByItsBackground) {
  struct Case {
    const char* where;
    bool movable;
    double x;
    int moves;
    int takerEvents;
  };
  // The window: a plain view at the left, a view that takes presses in the middle, nothing at the right.
  const Case cases[] = {
      {"plain view", true, 20, 1, 0},
      {"no view", true, 180, 1, 0},
      {"taking view", true, 100, 0, 5},
      {"plain view, not movable", false, 20, 0, 0},
      {"no view, not movable", false, 180, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto host = std::make_shared<MoveRecordingHost>();
    pal::Window::setHost(host);
    std::shared_ptr<void> uninstall(nullptr, [](void*) { pal::Window::setHost(nullptr); });
    auto window = pal::Window::make({200, 100});
    window->setMovableByWindowBackground(c.movable);
    window->contentView()->addSubview(std::make_shared<pal::View>(pal::Rect{0, 0, 60, 100}));
    auto taker = std::make_shared<PressCountingView>(pal::Rect{60, 0, 80, 100}, false);
    window->contentView()->addSubview(taker);
    double time = 0;
    auto send = [&](pal::EventType type, double x) {
      window->sendEvent(pal::Event::mouseEvent(type, {x, 50}, 0, time += 0.1, 1));
    };
    send(pal::EventType::LeftMouseDown, c.x);
    send(pal::EventType::LeftMouseDragged, c.x + 1);  // within the threshold: still a press
    EXPECT_EQ(host->moves, 0);
    send(pal::EventType::LeftMouseDragged, c.x + 10);
    send(pal::EventType::LeftMouseDragged, c.x + 15);
    send(pal::EventType::LeftMouseUp, c.x + 15);
    EXPECT_EQ(host->moves, c.moves);
    EXPECT_EQ(taker->events, c.takerEvents);
    // The next press starts afresh: a click on the taking view is its own.
    send(pal::EventType::LeftMouseDown, 100);
    send(pal::EventType::LeftMouseUp, 100);
    EXPECT_EQ(taker->events, c.takerEvents + 2);
  }
}

// The level is kept by the window and handed to the host once per change.
TEST(WindowState, TheLevelReachesTheHostOncePerChange) {
  auto window = pal::Window::make({100, 100});
  std::vector<int> heard;
  window->setLevelHandler([&](int level) { heard.push_back(level); });
  EXPECT_EQ(window->level(), 0);
  window->setLevel(3);
  window->setLevel(3);
  window->setLevel(0);
  EXPECT_EQ(window->level(), 0);
  EXPECT_EQ(heard, (std::vector<int>{3, 0}));
}
