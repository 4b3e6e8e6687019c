// Window state: key, main and sheet notifications (once per change, the window as object), the frame
// and content rectangle of each style with and without a toolbar, the standard buttons enabled by style,
// and the window actions reached by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Window.h"
#include "pal/ui/WindowButton.h"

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
