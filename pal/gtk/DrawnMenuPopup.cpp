/*
 * Shows a menu as a popover around one drawing area, painted from the backing surface of a pal
 * window that holds the row views. The constructor lays out the rows, popUp() creates the widgets,
 * and the GTK callbacks turn pointer and key events into a highlight, an open submenu or a click
 * sent to a row view. A submenu is another popup of this class, linked through parent_ and child_.
 * Closed submenus wait in retired_ for an idle call, and only the top popup reports its closing to
 * the closed handler.
 */
#include "pal/gtk/DrawnMenuPopup.h"

#include <algorithm>
#include <cmath>

#include "pal/ui/Application.h"
#include "pal/ui/Event.h"

namespace pal::gtk {

namespace {

// A row as narrow as this still leaves room for a short title beside an icon.
constexpr double kMinimumWidth = 80;

}  // namespace

DrawnMenuPopup::DrawnMenuPopup(Ref<Menu> menu, Hooks hooks, DrawnMenuPopup* parent)
    : menu_(std::move(menu)), hooks_(std::move(hooks)), parent_(parent) {
  build();
}

DrawnMenuPopup::~DrawnMenuPopup() {
  // closeSubmenu() queues an idle call that holds this pointer; it must not run once the popup is
  // gone.
  g_idle_remove_by_data(this);
  // Submenu popovers are parented to this popup's drawing area, so they go before the popover that
  // contains it.
  child_.reset();
  retired_.clear();
  if (window_) {
    window_->setNeedsDisplayHandler(nullptr);
  }
  // The row views belong to their items: they leave this popup's window, so that the next popup showing
  // them moves them into its own (and they return to their normal look there).
  for (const auto& row : rows_) {
    // A view that has meanwhile moved to another popup has a different superview and is left where
    // it is.
    if (row.view && row.view->superview() == content_) {
      row.view->removeFromSuperview();
    }
  }
  if (popover_) {
    // Disconnected first, so that taking the popover down cannot call popoverClosed() on a popup
    // being destroyed.
    g_signal_handlers_disconnect_by_data(popover_, this);
    gtk_widget_unparent(GTK_WIDGET(popover_));
    g_object_unref(popover_);
  }
}

// Stacks the visible items from the top down and sizes the window to fit them. An item for which
// the hook gives no view gets no row. A separator is kept as a row with a null view, which is how
// the other methods recognise it.
void DrawnMenuPopup::build() {
  double top = 0;
  double width = kMinimumWidth;
  bool lastWasSeparator = true;  // no separator at the top or two in a row
  for (const auto& item : menu_->items()) {
    if (item->isHidden()) {
      continue;
    }
    if (item->isSeparatorItem()) {
      if (!lastWasSeparator) {
        rows_.push_back({item, nullptr, top, kSeparatorHeight});
        top += kSeparatorHeight;
        lastWasSeparator = true;
      }
      continue;
    }
    Ref<View> view = hooks_.rowViewFor ? hooks_.rowViewFor(*item) : nullptr;
    if (!view) {
      continue;
    }
    const Size size = view->frame().size;
    rows_.push_back({item, view, top, size.height});
    top += size.height;
    width = std::max(width, size.width);
    lastWasSeparator = false;
  }
  // A separator at the end is dropped and its height given back; there can be only one, as the
  // loop never adds two in a row.
  if (!rows_.empty() && !rows_.back().view) {
    top -= rows_.back().height;
    rows_.pop_back();
  }
  // A menu without rows still gets a window one point high.
  window_ = Window::make({width, std::max(top, 1.0)});
  window_->setBackgroundColor(Color::whiteColor());
  content_ = window_->contentView();
  const double height = window_->contentSize().height;
  for (const auto& row : rows_) {
    if (!row.view) {
      continue;
    }
    // Row tops count down from the upper edge, view frames count up from the lower one: in a
    // window 100 high, a row at top 24 that is 20 high gets y 56.
    row.view->removeFromSuperview();
    // Every row is as wide as the popup (its right-hand parts stand at the popup's edge).
    row.view->setFrame(Rect(0, height - row.top - row.height, width, row.height));
    content_->addSubview(row.view);
  }
}

// Separators are included, so positions in this list match the row numbers used by rowRect().
std::vector<Ref<MenuItem>> DrawnMenuPopup::shownItems() const {
  std::vector<Ref<MenuItem>> items;
  for (const auto& row : rows_) {
    items.push_back(row.item);
  }
  return items;
}

// In the drawing area's coordinates, with fractions cut off. A row number out of range throws,
// from at().
GdkRectangle DrawnMenuPopup::rowRect(std::size_t row) const {
  const Row& r = rows_.at(row);
  return {0, static_cast<int>(r.top), static_cast<int>(window_->contentSize().width),
          static_cast<int>(r.height)};
}

void DrawnMenuPopup::popUp(GtkWidget* parent, GdkRectangle pointingTo, GtkPositionType side) {
  const Size size = window_->contentSize();
  area_ = gtk_drawing_area_new();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_), static_cast<int>(size.width));
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_), static_cast<int>(size.height));
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), &DrawnMenuPopup::draw, this, nullptr);
  gtk_widget_set_focusable(area_, TRUE);
  gtk_widget_set_has_tooltip(area_, TRUE);

  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "enter", G_CALLBACK(&DrawnMenuPopup::enter), this);
  g_signal_connect(motion, "motion", G_CALLBACK(&DrawnMenuPopup::motion), this);
  g_signal_connect(motion, "leave", G_CALLBACK(&DrawnMenuPopup::leave), this);
  gtk_widget_add_controller(area_, motion);
  GtkGesture* click = gtk_gesture_click_new();
  // Button 0 means any button, so a right click can choose a row as well as a left one.
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
  g_signal_connect(click, "pressed", G_CALLBACK(&DrawnMenuPopup::press), this);
  g_signal_connect(click, "released", G_CALLBACK(&DrawnMenuPopup::release), this);
  // A press on this popup while a submenu's popup holds the pointer closes that submenu and reaches no
  // one here; its release does.
  g_signal_connect(click, "unpaired-release", G_CALLBACK(&DrawnMenuPopup::unpairedRelease), this);
  gtk_widget_add_controller(area_, GTK_EVENT_CONTROLLER(click));

  popover_ = GTK_POPOVER(gtk_popover_new());
  // This reference is the popup's own, apart from the parent widget's; the destructor releases it
  // after unparenting.
  g_object_ref_sink(popover_);
  gtk_widget_add_css_class(GTK_WIDGET(popover_), "menu");
  gtk_popover_set_child(popover_, area_);
  // Keys reach the popover's focused area; taken before GTK's own handling (Escape closes one level).
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(&DrawnMenuPopup::key), this);
  gtk_widget_add_controller(GTK_WIDGET(popover_), keys);
  gtk_widget_set_parent(GTK_WIDGET(popover_), parent);
  gtk_popover_set_has_arrow(popover_, FALSE);
  // Start alignment puts the top menu's left edge at the point instead of centring the menu on it.
  // A submenu is placed beside its row and does not need this.
  if (!parent_) {
    gtk_widget_set_halign(GTK_WIDGET(popover_), GTK_ALIGN_START);
  }
  gtk_popover_set_position(popover_, side);
  gtk_popover_set_pointing_to(popover_, &pointingTo);
  g_signal_connect(popover_, "closed", G_CALLBACK(&DrawnMenuPopup::popoverClosed), this);
  // A row view that needs redrawing marks the pal window, which GTK knows nothing of; this passes
  // the request on to the drawing area.
  window_->setNeedsDisplayHandler([this] {
    if (area_) {
      gtk_widget_queue_draw(area_);
    }
  });
  gtk_popover_popup(popover_);
  gtk_widget_grab_focus(area_);
}

// closing_ is set before the popdown because popoverClosed() reads it: a submenu closed from here
// must not report to its parent as if the user had dismissed it.
void DrawnMenuPopup::close() {
  closing_ = true;
  if (child_) {
    child_->close();
  }
  if (popover_ && !closed_) {
    gtk_popover_popdown(popover_);
  }
}

void DrawnMenuPopup::draw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  auto* self = static_cast<DrawnMenuPopup*>(data);
  Window& window = *self->window_;
  // The window is rendered at scale 1 or 2 only; a widget scale of 3 uses 2.
  const double deviceScale = gtk_widget_get_scale_factor(self->area_) >= 2 ? 2 : 1;
  if (deviceScale != window.backingScaleFactor()) {
    window.setBackingScaleFactor(deviceScale);
  }
  // When nothing was redrawn and there is no surface to paint from yet, a full display is asked
  // for.
  if (!window.displayIfNeeded() && !window.backingSurface()) {
    window.display();
  }
  if (cairo_surface_t* backing = window.backingSurface()) {
    const double scale = window.backingScaleFactor();
    cairo_save(cr);
    // Brings the surface's pixels back to widget units: at scale 2, a surface 400 pixels wide
    // covers 200 units.
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_surface(cr, backing, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  // Separators: a hairline across the middle of their gap, inset like the rows' text.
  const double width = window.contentSize().width;
  cairo_set_source_rgb(cr, 0xE1 / 255.0, 0xE2 / 255.0, 0xE5 / 255.0);
  cairo_set_line_width(cr, 1);
  for (const auto& row : self->rows_) {
    if (!row.view) {
      // The half unit puts the line on one pixel row instead of across two: top 24 and height 9
      // give y 28.5, so the line fills 28 to 29.
      const double y = std::floor(row.top + row.height / 2) + 0.5;
      cairo_move_to(cr, 10, y);
      cairo_line_to(cr, width - 10, y);
      cairo_stroke(cr);
    }
  }
}

// A row includes its top edge but not its bottom one: with rows at 0 to 24 and 24 to 48, y 24 is
// row 1. Above the first row or below the last there is no row.
std::optional<std::size_t> DrawnMenuPopup::rowAt(double y) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (y >= rows_[i].top && y < rows_[i].top + rows_[i].height) {
      return i;
    }
  }
  return std::nullopt;
}

bool DrawnMenuPopup::selectable(std::size_t row) const {
  return row < rows_.size() && rows_[row].view && rows_[row].item->isEnabled();
}

// A separator, a disabled row or a row out of range counts as no row. Nothing happens when the
// highlight stays the same, so the hook hears changes only, with a null item when the highlight is
// cleared.
void DrawnMenuPopup::highlight(std::optional<std::size_t> row) {
  if (row && !selectable(*row)) {
    row.reset();
  }
  if (row == highlighted_) {
    return;
  }
  highlighted_ = row;
  if (hooks_.willHighlight) {
    hooks_.willHighlight(*menu_, row ? rows_[*row].item : nullptr);
  }
  std::optional<std::string> tip;
  if (row && hooks_.toolTipFor) {
    tip = hooks_.toolTipFor(*rows_[*row].item);
  }
  if (area_) {
    gtk_widget_set_tooltip_text(area_, tip ? tip->c_str() : nullptr);
  }
}

void DrawnMenuPopup::moveHighlight(int step) {
  const auto count = static_cast<long>(rows_.size());
  if (count == 0) {
    return;
  }
  // With no highlight the start lies just outside the list, so stepping down tries row 0 first and
  // stepping up tries the last row.
  long at = highlighted_ ? static_cast<long>(*highlighted_) : (step > 0 ? -1 : count);
  for (long tried = 0; tried < count; ++tried) {
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder: from row 0 of 5, a step of -1 gives -1, then 4. The loop makes at most count
    // tries, so it ends even when no row is selectable.
    at = ((at + step) % count + count) % count;
    if (selectable(static_cast<std::size_t>(at))) {
      highlight(static_cast<std::size_t>(at));
      return;
    }
  }
}

// Runs on each pointer move. Resting on a row whose submenu is open changes nothing, as
// openSubmenuAt() returns early for it; moving to a row without a submenu, or off the rows, closes
// the open one.
void DrawnMenuPopup::pointerMoved(double x, double y) {
  pointerInside_ = true;
  const auto row = (x >= 0 && x < window_->contentSize().width) ? rowAt(y) : std::nullopt;
  highlight(row);
  if (highlighted_ && rows_[*highlighted_].item->hasSubmenu()) {
    openSubmenuAt(*highlighted_, false);
  } else if (child_) {
    closeSubmenu();
  }
}

void DrawnMenuPopup::pointerLeft() {
  pointerInside_ = false;
  // The highlight stays on a row whose submenu is open: the pointer went over to it.
  if (!child_) {
    highlight(std::nullopt);
  }
}

void DrawnMenuPopup::pressed(double, double y) {
  pressedRow_ = rowAt(y);
}

// Goes by the row under the release point, which is why unpairedRelease() can use it without a
// press before it.
void DrawnMenuPopup::released(double x, double y) {
  pressedRow_.reset();
  if (x < 0 || x >= window_->contentSize().width) {
    return;
  }
  if (const auto row = rowAt(y); row && selectable(*row)) {
    highlight(*row);
    activate(*row, false);
  }
}

// Answers whether the key was taken. The menu's own keys are taken even when they have no effect,
// such as Right on a row without a submenu; other keys go on to GTK.
bool DrawnMenuPopup::keyPressed(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      moveHighlight(1);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      moveHighlight(-1);
      return true;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      if (highlighted_ && rows_[*highlighted_].item->hasSubmenu()) {
        openSubmenuAt(*highlighted_, true);
      }
      return true;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      if (parent_) {
        parent_->closeSubmenu();
      }
      return true;
    case GDK_KEY_Escape: {
      // Escape leaves the menu, whichever level has the keys (Left steps back one level).
      DrawnMenuPopup* top = this;
      while (top->parent_) {
        top = top->parent_;
      }
      top->close();
      return true;
    }
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
      if (highlighted_) {
        activate(*highlighted_, true);
      }
      return true;
    default:
      return false;
  }
}

void DrawnMenuPopup::activate(std::size_t row, bool fromKeyboard) {
  if (rows_[row].item->hasSubmenu()) {
    openSubmenuAt(row, fromKeyboard);
  } else {
    clickRow(row);
  }
}

// Presses and releases at the row's centre, in window coordinates that count up from the bottom:
// in a window 100 high, a row at top 24 that is 20 high is clicked at y 66.
void DrawnMenuPopup::clickRow(std::size_t row) {
  // The row view performs its item on the release itself, as it does in a menu whose rows are views (it
  // closes the menu first; a disabled row does nothing and the menu stays).
  const Row& r = rows_[row];
  const double height = window_->contentSize().height;
  const Point centre{window_->contentSize().width / 2, height - (r.top + r.height / 2)};
  window_->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, centre, 0, now()));
  window_->sendEvent(Event::mouseEvent(EventType::LeftMouseUp, centre, 0, now()));
}

void DrawnMenuPopup::openSubmenuAt(std::size_t row, bool fromKeyboard) {
  // The submenu already open for this row is kept, not rebuilt; the keyboard only moves the
  // highlight and the focus into it.
  if (child_ && childRow_ == row) {
    if (fromKeyboard) {
      child_->moveHighlight(1);
      gtk_widget_grab_focus(child_->area_);
    }
    return;
  }
  closeSubmenu();
  const Ref<Menu>& submenu = rows_[row].item->submenu();
  // The hook and the update run before the child is made, because its constructor reads the menu's
  // items once and later changes would not show.
  if (hooks_.willOpen) {
    hooks_.willOpen(*submenu);
  }
  submenu->noteWillOpen();
  pal::Application::shared()->updateMenu(*submenu);
  child_ = std::make_unique<DrawnMenuPopup>(submenu, hooks_, this);
  childRow_ = row;
  child_->popUp(area_, rowRect(row), GTK_POS_RIGHT);
  if (fromKeyboard) {
    child_->moveHighlight(1);
  }
}

void DrawnMenuPopup::closeSubmenu() {
  if (!child_) {
    return;
  }
  // The submenu may be what is calling (its Left or Escape key): it goes once the event is over.
  child_->close();
  retired_.push_back(std::move(child_));
  childRow_.reset();
  // An idle call still pending from an earlier submenu is replaced; the new one clears everything
  // in retired_.
  g_idle_remove_by_data(this);
  g_idle_add(
      +[](gpointer data) -> gboolean {
        static_cast<DrawnMenuPopup*>(data)->retired_.clear();
        return G_SOURCE_REMOVE;
      },
      this);
  if (area_) {
    gtk_widget_grab_focus(area_);
  }
}

void DrawnMenuPopup::childClosedByItself(DrawnMenuPopup* child) {
  // A child that is no longer the open one, having been replaced or retired, is ignored.
  if (child_.get() != child) {
    return;
  }
  closeSubmenu();
  // A click outside every popup closes the whole menu; one on this popup leaves it open.
  if (!pointerInside_) {
    close();
  }
}

// Event timestamps are in seconds while GLib counts microseconds: 2500000 becomes 2.5.
double DrawnMenuPopup::now() const {
  return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

void DrawnMenuPopup::enter(GtkEventControllerMotion*, double x, double y, gpointer self) {
  auto* popup = static_cast<DrawnMenuPopup*>(self);
  // The top menu opens at the pointer: its first enter is the popup appearing, not the pointer moving.
  if (popup->firstEnter_ && !popup->parent_) {
    popup->firstEnter_ = false;
    popup->pointerInside_ = true;
    // Remembered so that motion() can tell real movement from the popup appearing under a still
    // pointer.
    popup->restingPointer_ = std::make_pair(x, y);
    return;
  }
  popup->firstEnter_ = false;
  popup->pointerMoved(x, y);
}

void DrawnMenuPopup::motion(GtkEventControllerMotion*, double x, double y, gpointer self) {
  auto* popup = static_cast<DrawnMenuPopup*>(self);
  if (const auto& rest = popup->restingPointer_) {
    // Movement of less than one unit on both axes is ignored: from a rest at 10, 10, the point
    // 10.6, 10.2 does nothing, while 11, 10 ends the rest and highlights a row.
    if (std::abs(x - rest->first) < 1 && std::abs(y - rest->second) < 1) {
      return;
    }
    popup->restingPointer_.reset();
  }
  popup->pointerMoved(x, y);
}

void DrawnMenuPopup::leave(GtkEventControllerMotion*, gpointer self) {
  static_cast<DrawnMenuPopup*>(self)->pointerLeft();
}

void DrawnMenuPopup::press(GtkGestureClick*, int, double x, double y, gpointer self) {
  static_cast<DrawnMenuPopup*>(self)->pressed(x, y);
}

void DrawnMenuPopup::release(GtkGestureClick*, int, double x, double y, gpointer self) {
  static_cast<DrawnMenuPopup*>(self)->released(x, y);
}

void DrawnMenuPopup::unpairedRelease(GtkGestureClick*,
                                     double x,
                                     double y,
                                     guint,
                                     GdkEventSequence*,
                                     gpointer self) {
  static_cast<DrawnMenuPopup*>(self)->released(x, y);
}

gboolean DrawnMenuPopup::key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer self) {
  return static_cast<DrawnMenuPopup*>(self)->keyPressed(keyval) ? TRUE : FALSE;
}

// Runs once per popup, whether close() or GTK took the popover down. An open submenu is closed
// first; then a submenu tells its parent, and the top popup calls its handler.
void DrawnMenuPopup::popoverClosed(GtkPopover*, gpointer data) {
  auto* self = static_cast<DrawnMenuPopup*>(data);
  if (self->closed_) {
    return;
  }
  self->closed_ = true;
  if (self->child_) {
    self->child_->close();
  }
  if (self->parent_) {
    // closing_ is false only when the popover went away without close(), as on a click outside;
    // the parent then decides whether the whole menu closes.
    if (!self->closing_) {
      self->parent_->childClosedByItself(self);
    }
    return;
  }
  if (self->closedHandler_) {
    // Kept as the last step, since the owner lets go of the popup in response; ContextMenuPopup
    // puts that off to an idle call.
    self->closedHandler_();
  }
}

}  // namespace pal::gtk
