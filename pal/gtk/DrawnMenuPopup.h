#pragma once
// pal::gtk::DrawnMenuPopup: a context menu whose rows are the program's own views. The rows of a pal::Menu
// (one view per item, stacked top to bottom at the views' heights, as wide as the widest) are laid into a
// headless pal::Window that a GtkPopover paints, so a row looks exactly as its view draws itself: icon,
// highlight, ticks, greyed titles. The popup hands the views the pointer and the keys: the row under the
// pointer (or the one the arrow keys reach) is highlighted through the program's hook, a click or Return
// gives the row view a press and release (the row performs its item itself), a row with a submenu opens it
// beside the row in a popup of its own (by hovering, a click, Return or the Right key), Left closes
// a submenu, and Escape (at any level) or a click outside closes the menu. Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pal/ui/Menu.h"
#include "pal/ui/View.h"
#include "pal/ui/Window.h"

namespace pal::gtk {

class DrawnMenuPopup {
 public:
  struct Hooks {
    // The view drawing the item's row; an item without one is left out of the popup.
    std::function<Ref<View>(const MenuItem& item)> rowViewFor;
    // Before a submenu opens (the top menu was told by whoever opened it): its delegate refreshes its rows.
    std::function<void(Menu& menu)> willOpen;
    // The row about to be highlighted (null: none); the program restyles its rows here.
    std::function<void(Menu& menu, const Ref<MenuItem>& item)> willHighlight;
    // The tool tip of a row (a title cut short shows in full), or none.
    std::function<std::optional<std::string>(const MenuItem& item)> toolTipFor;
  };

  // The height of a separator row, with its line in the middle.
  static constexpr double kSeparatorHeight = 9;

  DrawnMenuPopup(Ref<Menu> menu, Hooks hooks, DrawnMenuPopup* parent = nullptr);
  ~DrawnMenuPopup();
  DrawnMenuPopup(const DrawnMenuPopup&) = delete;
  DrawnMenuPopup& operator=(const DrawnMenuPopup&) = delete;

  // Shows the rows in a popover over the widget, pointing at the rectangle (widget coordinates, top-left
  // origin) from the side given.
  void popUp(GtkWidget* parent, GdkRectangle pointingTo, GtkPositionType side);
  // Closes this popup and the submenus opened from it; the top popup's closing is what its owner hears.
  void close();
  // Told once when the popover has closed, however it closed (not for a submenu closed by its parent).
  void setClosedHandler(std::function<void()> handler) { closedHandler_ = std::move(handler); }

  const Ref<Menu>& menu() const { return menu_; }
  GtkPopover* popover() const { return popover_; }
  GtkWidget* area() const { return area_; }
  // The headless window the rows are laid into (content size = the popup's rows).
  Window& window() const { return *window_; }
  // The row shown for each item, in order (separators included).
  std::vector<Ref<MenuItem>> shownItems() const;
  std::optional<std::size_t> highlightedRow() const { return highlighted_; }
  // The submenu popup open now, or null.
  DrawnMenuPopup* openSubmenu() const { return child_.get(); }
  // The row's rectangle in the popup (top-left origin).
  GdkRectangle rowRect(std::size_t row) const;

  // Input entry points (what the GTK controllers call, and what a test drives): area coordinates, top-left
  // origin.
  void pointerMoved(double x, double y);
  void pointerLeft();
  void pressed(double x, double y);
  void released(double x, double y);
  // Answers whether the key was taken.
  bool keyPressed(guint keyval);

 private:
  struct Row {
    Ref<MenuItem> item;
    Ref<View> view;  // null for a separator
    double top = 0;
    double height = 0;
  };

  void build();
  std::optional<std::size_t> rowAt(double y) const;
  bool selectable(std::size_t row) const;
  void highlight(std::optional<std::size_t> row);
  void moveHighlight(int step);
  void activate(std::size_t row, bool fromKeyboard);
  void openSubmenuAt(std::size_t row, bool fromKeyboard);
  void closeSubmenu();
  // A submenu closed without being asked (a click outside it).
  void childClosedByItself(DrawnMenuPopup* child);
  void clickRow(std::size_t row);
  double now() const;
  static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
  static void enter(GtkEventControllerMotion*, double x, double y, gpointer self);
  static void motion(GtkEventControllerMotion*, double x, double y, gpointer self);
  static void leave(GtkEventControllerMotion*, gpointer self);
  static void press(GtkGestureClick*, int count, double x, double y, gpointer self);
  static void release(GtkGestureClick*, int count, double x, double y, gpointer self);
  static void unpairedRelease(GtkGestureClick*,
                              double x,
                              double y,
                              guint button,
                              GdkEventSequence*,
                              gpointer self);
  static gboolean key(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType, gpointer self);
  static void popoverClosed(GtkPopover*, gpointer self);

  Ref<Menu> menu_;
  Hooks hooks_;
  DrawnMenuPopup* parent_;
  Ref<Window> window_;
  View* content_ = nullptr;  // the window's content view
  std::vector<Row> rows_;
  GtkPopover* popover_ = nullptr;  // one reference held
  GtkWidget* area_ = nullptr;
  std::optional<std::size_t> highlighted_;
  std::optional<std::size_t> pressedRow_;
  std::optional<std::size_t> childRow_;
  std::unique_ptr<DrawnMenuPopup> child_;
  std::vector<std::unique_ptr<DrawnMenuPopup>> retired_;  // closed submenus, let go on the next idle turn
  bool pointerInside_ = false;
  // A menu opened at the pointer appears under a pointer that has not moved: no row is highlighted until
  // it moves. Where the pointer rested when the popup appeared under it, until it moves.
  bool firstEnter_ = true;
  std::optional<std::pair<double, double>> restingPointer_;
  bool closing_ = false;  // closed by this side (no click outside)
  bool closed_ = false;
  std::function<void()> closedHandler_;
};

}  // namespace pal::gtk
