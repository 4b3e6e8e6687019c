// The desktop host's hooks on a real GTK window: extra mouse buttons, the hidden pointer, the close button
// and context menus shown as popovers at the pointer.

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include "pal/gtk/ClipboardBridge.h"
#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/PNGCodec.h"
#include "pal/ui/WindowButton.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

// Keeps the type and button number of the middle and extra button events in the order they arrive,
// so a test can compare the whole sequence at once.
class RecordingView : public View {
 public:
  using View::View;
  void otherMouseDown(const Event& event) override { events.push_back({event.type(), event.buttonNumber()}); }
  void otherMouseUp(const Event& event) override { events.push_back({event.type(), event.buttonNumber()}); }
  void otherMouseDragged(const Event& event) override {
    events.push_back({event.type(), event.buttonNumber()});
  }
  std::vector<std::pair<EventType, int>> events;
};

class HostHooks : public testsupport::GtkDisplayTest {
 protected:
  // These settings are static and would carry over into the next test. The handler is removed
  // before the flag is cleared, so clearing it no longer reaches a host.
  ~HostHooks() override {
    ContextMenuPopup::uninstall();
    Cursor::setHiddenUntilMouseMovesHandler(nullptr);
    Cursor::setHiddenUntilMouseMoves(false);
  }

  MainLoopSource loopSource;
};

// C++ does not turn a plain zero into this enum, so the cast is spelled once here.
constexpr auto kNoModifierKeys = static_cast<GdkModifierType>(0);

TEST_F(HostHooks, MiddleAndExtraButtonsArriveAsOtherMouseEvents) {
  auto window = Window::make({200, 100});
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 200, 100));
  window->setContentView(view);
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));

  host.buttonPressed(GDK_BUTTON_MIDDLE, 10, 10, kNoModifierKeys, 1.0);
  // With the middle button held, this move is expected as a drag and not as a plain move.
  host.pointerMoved(12, 10, kNoModifierKeys, 1.1);
  // A second extra button while one is held, and a release of a button never pressed, are not delivered.
  host.buttonPressed(8, 12, 10, kNoModifierKeys, 1.2);
  host.buttonReleased(9, 12, 10, kNoModifierKeys, 1.3);
  host.buttonReleased(GDK_BUTTON_MIDDLE, 12, 10, kNoModifierKeys, 1.4);
  // The back button (8) alone is one too.
  host.buttonPressed(8, 12, 10, kNoModifierKeys, 2.0);
  host.buttonReleased(8, 12, 10, kNoModifierKeys, 2.1);

  // Seven calls go in and five events come out: the press of 8 during the hold and the release of
  // 9 leave no entry. Button 8 pressed alone is expected as number 2, the same as the middle
  // button.
  const std::vector<std::pair<EventType, int>> expected{{EventType::OtherMouseDown, 2},
                                                        {EventType::OtherMouseDragged, 2},
                                                        {EventType::OtherMouseUp, 2},
                                                        {EventType::OtherMouseDown, 2},
                                                        {EventType::OtherMouseUp, 2}};
  EXPECT_EQ(view->events, expected);
}

TEST_F(HostHooks, PointerHiddenUntilTheMouseMovesOverTheWindow) {
  // Joins the cursor's flag to the host windows; the test sets the flag through Cursor and looks
  // for the effect on the widget.
  Cursor::setHiddenUntilMouseMovesHandler([](bool hidden) { HostWindow::followHiddenPointer(hidden); });
  auto window = Window::make({200, 100});
  window->setContentView(std::make_shared<View>(Rect(0, 0, 200, 100)));
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));
  EXPECT_EQ(gtk_widget_get_cursor(host.drawingArea()), nullptr);

  Cursor::setHiddenUntilMouseMoves(true);
  // Read straight after the flag is set, without running the loop, so the host has to change the
  // cursor within that call.
  GdkCursor* blank = gtk_widget_get_cursor(host.drawingArea());
  ASSERT_NE(blank, nullptr);
  EXPECT_STREQ(gdk_cursor_get_name(blank), "none");

  host.pointerMoved(30, 30, kNoModifierKeys, 1.0);
  EXPECT_FALSE(Cursor::isHiddenUntilMouseMoves());
  EXPECT_EQ(gtk_widget_get_cursor(host.drawingArea()), nullptr);
}

TEST_F(HostHooks, HiddenCloseButtonMakesTheWindowNotDeletable) {
  auto window = Window::make({100, 100});
  HostWindow host(window);
  EXPECT_TRUE(gtk_window_get_deletable(host.gtkWindow()));
  window->setStandardButtonHidden(WindowButtonKind::Close, true);
  EXPECT_FALSE(gtk_window_get_deletable(host.gtkWindow()));
  window->setStandardButtonHidden(WindowButtonKind::Zoom, true);
  window->setStandardButtonHidden(WindowButtonKind::Close, false);
  // Zoom is still hidden here, which shows that the close button alone decides whether the window
  // is deletable.
  EXPECT_TRUE(gtk_window_get_deletable(host.gtkWindow()));
}

TEST_F(HostHooks, RightClickMenuPopsUpAtThePointerPerformsTheChosenRowAndReportsItsClose) {
  auto window = Window::make({300, 200});
  auto view = std::make_shared<View>(Rect(0, 0, 300, 200));
  window->setContentView(view);
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));

  int opened = 0;
  int closedCount = 0;
  int chosen = 0;
  // The first function makes the label of a row from its item, so the item titled "one" must show
  // as "Row one" in the model below. The next two count opens and closes.
  ContextMenuPopup::install({[](const MenuItem& item) { return "Row " + item.title(); },
                             [&](Menu&) { ++opened; },
                             [&](Menu&) { ++closedCount; },
                             nullptr,
                             {}});
  auto menu = Menu::make("context");
  auto first = MenuItem::make("one", [&](MenuItem&) { ++chosen; });
  menu->addItem(first);
  menu->addItem(MenuItem::make("two", [](MenuItem&) {}));

  Menu::popUpContextMenu(menu, Event::mouseEvent(EventType::RightMouseDown, {40, 150}, 0, 1.0), view.get());
  ContextMenuPopup* popup = ContextMenuPopup::current();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(opened, 1);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(popup->popover())); }));
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(popup->popover())), host.drawingArea());
  GdkRectangle tip{};
  ASSERT_TRUE(gtk_popover_get_pointing_to(popup->popover(), &tip));
  EXPECT_EQ(tip.x, 40);
  EXPECT_EQ(tip.y, 50) << "window y 150 counted from the bottom is 50 from the top";

  GMenuModel* model = popup->bridge().menuModel();
  ASSERT_EQ(g_menu_model_get_n_items(model), 2);
  char* label = nullptr;
  // The string comes back as a new copy that the caller frees.
  ASSERT_TRUE(g_menu_model_get_item_attribute(model, 0, G_MENU_ATTRIBUTE_LABEL, "s", &label));
  EXPECT_STREQ(label, "Row one");
  g_free(label);

  // Choosing a row as the popover does: its action through the group it was given, then the popover closes.
  const std::string action = popup->bridge().actionNameForItem(*first);
  g_action_group_activate_action(popup->bridge().actionGroup(), action.c_str(), nullptr);
  popup->close();
  EXPECT_EQ(chosen, 1);
  // Counted before the loop runs again, so close() has to report at once, while the popup itself
  // may stay current until a later turn of the loop.
  EXPECT_EQ(closedCount, 1);
  ASSERT_TRUE(iterateUntil([] { return ContextMenuPopup::current() == nullptr; }));
  EXPECT_EQ(closedCount, 1) << "the close is reported once";

  // Closed by the program (cancelled tracking): reported too.
  Menu::popUpContextMenu(menu, Event::mouseEvent(EventType::RightMouseDown, {10, 10}, 0, 2.0), view.get());
  ASSERT_NE(ContextMenuPopup::current(), nullptr);
  ContextMenuPopup::closeCurrent();
  // A close by the program counts as a close but performs no row, so chosen stays at 1 below.
  EXPECT_EQ(closedCount, 2);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(chosen, 1);

  // A menu still up when its window goes is let go with it, and its close is reported.
  Menu::popUpContextMenu(menu, Event::mouseEvent(EventType::RightMouseDown, {10, 10}, 0, 3.0), view.get());
  ASSERT_NE(ContextMenuPopup::current(), nullptr);
  ContextMenuPopup::dropFor(host.drawingArea());
  // Unlike after close(), no wait is allowed here: once dropFor returns, nothing may still refer
  // to the drawing area.
  EXPECT_EQ(ContextMenuPopup::current(), nullptr);
  EXPECT_EQ(closedCount, 3);
}

// Offers its bytes under the PNG type alone and answers nothing for another type.
class PNGWriter : public PasteboardWriting {
 public:
  explicit PNGWriter(Bytes png) : png_(std::move(png)) {}
  std::vector<std::string> writableTypes() const override { return {kPasteboardTypePNG}; }
  std::optional<Value> propertyListForType(const std::string& type) const override {
    return type == kPasteboardTypePNG ? std::optional<Value>(png_) : std::nullopt;
  }

 private:
  Bytes png_;
};

TEST_F(HostHooks, PictureWrittenToAPasteboardIsReadByAnotherProgramFromTheClipboardAsPNG) {
  // A 6 x 4 picture, half red and half blue.
  std::vector<std::uint8_t> pixels(6 * 4 * 4);
  for (int i = 0; i < 6 * 4; ++i) {
    // Four bytes make a pixel, with red at 0, blue at 2 and alpha at 3. Pixel 8 lies in column 2,
    // so byte 32 is set for red; pixel 17 lies in column 5, so byte 70 is set for blue.
    pixels[i * 4 + ((i % 6) < 3 ? 0 : 2)] = 255;
    pixels[i * 4 + 3] = 255;
  }
  auto image = Image::makeWithPixels(6, 4, 6 * 4, pixels.data(), pixels.size());
  ASSERT_TRUE(image);
  ClipboardBridge clipboard;
  auto general = Pasteboard::make("general");
  // Passes the pasteboard on to the desktop clipboard at its changes, so it has to be set before
  // the picture is written.
  general->setChangeHandler([&](Pasteboard& pasteboard) { EXPECT_TRUE(clipboard.write(pasteboard)); });
  general->clearContents();
  const PNGWriter writer(PNGCodec::encode(*image));
  general->writeObjects({&writer});

  // xclip asks this process (the clipboard's owner) for the PNG while the loop runs.
  const char* argv[] = {"xclip", "-selection", "clipboard", "-t", "image/png", "-o", nullptr};
  GPid pid = 0;
  int out = -1;
  GError* error = nullptr;
  // The child must be left unreaped, or the watch below could not collect its exit status.
  ASSERT_TRUE(
      g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                               static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                               nullptr, nullptr, &pid, nullptr, &out, nullptr, &error))
      << (error ? error->message : "");
  struct Reading {
    bool ended = false;
    int status = -1;
  } reading;
  // The callback becomes a plain C function pointer and so cannot capture; it reaches the result
  // through the data pointer.
  g_child_watch_add(
      pid,
      [](GPid child, int status, gpointer data) {
        auto* r = static_cast<Reading*>(data);
        r->ended = true;
        r->status = status;
        g_spawn_close_pid(child);
      },
      &reading);
  // Waiting has to run the main loop: xclip gets the picture from this process, so a blocking wait
  // would leave both sides waiting for each other.
  ASSERT_TRUE(iterateUntil([&] { return reading.ended; })) << "xclip did not end";
  EXPECT_TRUE(g_spawn_check_wait_status(reading.status, nullptr));
  Bytes png;
  std::uint8_t buffer[4096];
  // The output is read after xclip has ended, which works because so small a picture fits in the
  // pipe's buffer. A large one would block xclip while it writes and would have to be read during
  // the wait.
  for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) {
    png.insert(png.end(), buffer, buffer + n);
  }
  close(out);
  auto back = PNGCodec::decode(png);
  ASSERT_TRUE(back) << png.size() << " bytes that are no PNG";
  EXPECT_EQ(back->width(), 6);
  EXPECT_EQ(back->height(), 4);
  // The first pixel is in the red half and the last, column 5 of row 3, in the blue half, so
  // swapped channels or a mirrored picture would fail.
  EXPECT_GT(back->pixelAt(0, 0)[0], 200);
  EXPECT_GT(back->pixelAt(5, 3)[2], 200);
}

}  // namespace
}  // namespace pal::gtk
