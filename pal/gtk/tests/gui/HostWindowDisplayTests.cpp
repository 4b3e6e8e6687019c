#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "pal/foundation/NotificationCenter.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/WindowNotifications.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

class RedView : public View {
 public:
  using View::View;
  void drawRect(Rect) override {
    GraphicsContext::current()->setFillColor(Color::redColor());
    GraphicsContext::current()->fillRect(bounds());
  }
  void mouseDown(const Event& event) override {
    ++presses;
    lastPress = event.locationInWindow();
    lastClickCount = event.clickCount();
  }
  void mouseUp(const Event& event) override { releaseCounts.push_back(event.clickCount()); }
  std::vector<int> releaseCounts;
  int presses = 0;
  Point lastPress;
  int lastClickCount = 0;
};

class HostWindowDisplay : public testsupport::GtkDisplayTest {
 protected:
  MainLoopSource loopSource;
};

// The centre pixel of the backing bitmap, as R, G, B bytes.
std::array<int, 3> centrePixel(Window& window) {
  cairo_surface_t* surface = window.backingSurface();
  cairo_surface_flush(surface);
  const int x = cairo_image_surface_get_width(surface) / 2;
  const int y = cairo_image_surface_get_height(surface) / 2;
  const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
  return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
          static_cast<int>(argb & 0xff)};
}

TEST_F(HostWindowDisplay, ShownWindowDrawsTheViewTreeAndFollowsResizes) {
  auto window = Window::make({200, 120});
  auto red = std::make_shared<RedView>(Rect(0, 0, 200, 120));
  red->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
  window->setContentView(red);
  HostWindow host(window);
  host.setTitle("Drawing");
  EXPECT_EQ(host.title(), "Drawing");
  host.show();

  ASSERT_TRUE(
      iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()) && !window->viewsNeedDisplay(); }));
  ASSERT_TRUE(iterateUntil([&] {
    return centrePixel(*window) == (std::array<int, 3>{255, 0, 0});
  })) << "the red view reached the backing bitmap the area paints";

  gtk_window_set_default_size(host.gtkWindow(), 320, 240);
  ASSERT_TRUE(iterateUntil([&] {
    return window->contentSize() == Size{320, 240};
  })) << "content size "
      << window->contentSize().width << "x" << window->contentSize().height;
  EXPECT_EQ(red->frame().size, (Size{320, 240}));
}

TEST_F(HostWindowDisplay, PressInWidgetCoordinatesReachesTheViewAtTheFlippedPoint) {
  auto window = Window::make({200, 100});
  auto red = std::make_shared<RedView>(Rect(0, 0, 200, 100));
  window->setContentView(red);
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));

  host.pointerMoved(20, 30, static_cast<GdkModifierType>(0), 1.0);
  host.buttonPressed(GDK_BUTTON_PRIMARY, 20, 30, static_cast<GdkModifierType>(0), 1.0);
  host.buttonReleased(GDK_BUTTON_PRIMARY, 20, 30, static_cast<GdkModifierType>(0), 1.05);
  host.buttonPressed(GDK_BUTTON_PRIMARY, 21, 30, static_cast<GdkModifierType>(0), 1.1);
  EXPECT_EQ(red->presses, 2);
  EXPECT_EQ(red->lastPress, (Point{21, 70}));
  EXPECT_EQ(red->lastClickCount, 2);
  host.buttonReleased(GDK_BUTTON_PRIMARY, 21, 30, static_cast<GdkModifierType>(0), 1.15);
  EXPECT_EQ(red->releaseCounts, (std::vector<int>{1, 2})) << "each release carries its press's count";
}

TEST_F(HostWindowDisplay, CloseRequestPostsWillCloseAndHidesTheWindow) {
  auto window = Window::make({100, 100});
  HostWindow host(window);
  host.show();
  int willClose = 0;
  auto token = NotificationCenter::defaultCenter().addObserver(kWindowWillCloseNotification, window,
                                                               [&](const Notification&) { ++willClose; });
  gtk_window_close(host.gtkWindow());
  EXPECT_EQ(willClose, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(host.gtkWindow())));
  EXPECT_EQ(HostWindow::hostFor(window.get()), &host);
}

// Where the content lies on the desktop is asked the moment a window comes (a key pressed as it appeared
// opens a window centred over it), before GTK has laid it out: the content has the window's content size
// at the bottom of the window (not a 0 x 0 rectangle at its corner), where the layout then puts it, below
// the menu bar.
TEST_F(HostWindowDisplay, TheContentHasItsPlaceOnTheDesktopBeforeTheFirstLayout) {
  auto window = Window::make({300, 200});
  HostWindow host(window);
  host.setMenuBar(gtk_label_new("Menu"));
  host.show();
  ASSERT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(host.gtkWindow())));
  ASSERT_EQ(gtk_widget_get_width(host.drawingArea()), 0) << "already laid out: the case is not met";
  const std::optional<GdkRectangle> early = host.contentOnDesktop();
  ASSERT_TRUE(early);
  EXPECT_EQ(early->width, 300);
  EXPECT_EQ(early->height, 200);

  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_height(host.drawingArea()) > 0; }));
  const std::optional<GdkRectangle> laidOut = host.contentOnDesktop();
  ASSERT_TRUE(laidOut);
  EXPECT_EQ(laidOut->x, early->x);
  EXPECT_EQ(laidOut->width, 300);
  EXPECT_GT(laidOut->y, early->y) << "the content lies below the menu bar";
  EXPECT_EQ(laidOut->y + laidOut->height, early->y + early->height);
}

// A panel drawing its whole frame itself (no title bar to see) is shown borderless: its content takes the
// window's whole size. GTK kept the frame of the window it decorated itself, 5 px on each side inside the
// same window size, and the content drew 10 px smaller than the program had made it.
TEST_F(HostWindowDisplay, ABorderlessPanelShowsItsContentAtTheWholeSizeItWasGiven) {
  auto window = Window::make({150, 108});
  window->setStyleMask(WindowStyleMaskTitled | WindowStyleMaskFullSizeContentView);
  HostWindow host(window);
  host.becomeBorderless();
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_height(host.drawingArea()) > 0; }));
  EXPECT_EQ(gtk_widget_get_width(host.drawingArea()), 150);
  EXPECT_EQ(gtk_widget_get_height(host.drawingArea()), 108);
  EXPECT_EQ(window->contentSize(), (Size{150, 108}));
  EXPECT_EQ(host.sizeAroundContent(), (Size{0, 0}));
}

}  // namespace
}  // namespace pal::gtk
