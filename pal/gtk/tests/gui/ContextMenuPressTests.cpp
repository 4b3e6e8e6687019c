// A context menu opened by a right press takes that press: the window's later pointer motion is plain
// movement again (it brings a hidden pointer back and is no drag of the button the menu took).

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/TrackingArea.h"

namespace pal::gtk {
namespace {

class MenuView : public View {
 public:
  MenuView(Rect frame, Ref<Menu> menu) : View(frame), menu_(std::move(menu)) {}
  void rightMouseDown(const Event& event) override { Menu::popUpContextMenu(menu_, event, this); }
  void rightMouseDragged(const Event&) override { ++drags; }
  void mouseMoved(const Event&) override { ++moves; }
  int drags = 0;
  int moves = 0;

 private:
  Ref<Menu> menu_;
};

class ContextMenuPress : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "no display (run under xvfb-run)"; }
  ~ContextMenuPress() override {
    ContextMenuPopup::uninstall();
    Cursor::setHiddenUntilMouseMoves(false);
  }

  template <class Done>
  bool iterateUntil(Done done) {
    const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < end) {
      g_main_context_iteration(nullptr, FALSE);
    }
    return done();
  }

  MainLoopSource loopSource;
};

constexpr auto kNoModifiers = static_cast<GdkModifierType>(0);

TEST_F(ContextMenuPress, MotionAfterTheMenuTookTheRightPressIsMovementAgain) {
  auto menu = Menu::make("context");
  menu->addItem(MenuItem::make("one", [](MenuItem&) {}));
  auto window = Window::make({300, 200});
  auto view = std::make_shared<MenuView>(Rect(0, 0, 300, 200), menu);
  window->setContentView(view);
  view->addTrackingArea(
      TrackingArea::make({}, TrackingMouseMoved | TrackingActiveAlways | TrackingInVisibleRect, view));
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));
  ContextMenuPopup::install({});

  host.buttonPressed(GDK_BUTTON_SECONDARY, 40, 50, kNoModifiers, 1.0);
  ASSERT_NE(ContextMenuPopup::current(), nullptr);
  // The popover holds the pointer, so the release never reaches the window; the menu closes.
  ContextMenuPopup::closeCurrent();
  Cursor::setHiddenUntilMouseMoves(true);
  host.pointerMoved(60, 70, kNoModifiers, 2.0);
  EXPECT_EQ(view->drags, 0);
  EXPECT_EQ(view->moves, 1) << "the view's tracking area hears the move, as no drag is under way";
  EXPECT_FALSE(Cursor::isHiddenUntilMouseMoves()) << "a move, which shows the pointer again";

  // A later right press and drag is a drag again.
  ContextMenuPopup::uninstall();
  host.buttonPressed(GDK_BUTTON_SECONDARY, 40, 50, kNoModifiers, 3.0);
  host.pointerMoved(45, 55, GDK_BUTTON3_MASK, 3.1);
  EXPECT_EQ(view->drags, 1);
  host.buttonReleased(GDK_BUTTON_SECONDARY, 45, 55, GDK_BUTTON3_MASK, 3.2);
}

}  // namespace
}  // namespace pal::gtk
