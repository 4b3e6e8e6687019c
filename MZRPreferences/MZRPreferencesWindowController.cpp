/*
 * Builds the preferences window on first use and switches its content between pages named by
 * identifier. A selection by the program enters through selectPreferenceSetWithIdentifier, a click
 * through performToolbarAction and toolbarItemDidClick; both end in layoutPreferenceContentView,
 * which swaps the view and resizes the window. The delegate supplies toolbar items and page views,
 * and an item's target and action are replaced by the controller's before the toolbar gets it. A
 * shared pointer must own the controller before the window loads, since loading hands the
 * controller itself to the toolbar.
 */
#include "MZRPreferences/MZRPreferencesWindowController.h"

#include <algorithm>

#include "pal/foundation/Exception.h"
#include "pal/ui/Application.h"

MZRPreferencesWindowController::MZRPreferencesWindowController(std::string title,
                                                               std::vector<std::string> identifiers)
    : title_(std::move(title)) {
  for (std::string& identifier : identifiers) {
    toolbarItemIdentifiers_.push_back(std::move(identifier));
  }
}

const pal::Ref<MZRPreferencesWindow>& MZRPreferencesWindowController::window() {
  // loadWindow sets window_ first, so a call back into window() from the later steps returns it
  // instead of loading again. The items are reloaded before windowDidLoad, so that the first
  // selection finds its item, whose label serves as the title when the title is empty.
  if (!window_) {
    loadWindow();
    awakeFromNib();
    toolbar_->reloadItems();
    windowDidLoad();
  }
  return window_;
}

// The layout: a titled window with a toolbar whose delegate is this controller, and a placeholder view.
void MZRPreferencesWindowController::loadWindow() {
  window_ =
      MZRPreferencesWindow::make(kPlaceholderSize, pal::WindowStyleMaskTitled | pal::WindowStyleMaskClosable |
                                                       pal::WindowStyleMaskMiniaturizable);
  window_->setToolbarHeight(kToolbarHeight);
  // Stored in toolbar_ before the delegate is set, because checkToolbar throws for a toolbar other
  // than the one held there.
  toolbar_ = std::make_shared<pal::Toolbar>(kWindowLayoutName);
  toolbar_->setDelegate(sharedFrom<MZRPreferencesWindowController>());
  window_->setToolbar(toolbar_);
  placeholderView_ = std::make_shared<pal::View>(pal::Rect(pal::Point{}, kPlaceholderSize));
}

void MZRPreferencesWindowController::awakeFromNib() {
  window_->setTitle(title_);
}

void MZRPreferencesWindowController::windowDidLoad() {
  // With no pages listed yet nothing is selected; the first page added later is selected by a caller.
  if (!toolbarItemIdentifiers_.empty()) {
    selectPreferenceSetAtIndex(0);
  }
}

void MZRPreferencesWindowController::showWindow(const pal::Ref<pal::Object>&) {
  const pal::Ref<MZRPreferencesWindow>& window = this->window();
  // A window coming on screen opens over the window the user works in; a shown one stays where it is.
  if (!window->isOnScreen()) {
    const pal::Ref<pal::Window> main = pal::Application::shared()->mainWindow();
    // The preferences window cannot be its own reference: when it is the main window itself, null
    // is passed and it is centred on the screen.
    window->centerOverWindow(main && main != window ? main.get() : nullptr);
  }
  window->orderFront();
  window->makeKeyWindow();
}

bool MZRPreferencesWindowController::isListed(const std::string& identifier) const {
  return std::find(toolbarItemIdentifiers_.begin(), toolbarItemIdentifiers_.end(), identifier) !=
         toolbarItemIdentifiers_.end();
}

void MZRPreferencesWindowController::insertToolbarItem(const std::string& identifier, std::size_t index) {
  if (identifier.empty() || isListed(identifier)) {
    return;
  }
  index = std::min(index, toolbarItemIdentifiers_.size());
  // The list changes before the toolbar does, so a delegate call made during the insertion already
  // sees the new identifier. Before loading there is no toolbar to update, and the list alone
  // carries the page until then.
  toolbarItemIdentifiers_.insert(toolbarItemIdentifiers_.begin() + static_cast<std::ptrdiff_t>(index),
                                 identifier);
  if (window_) {
    toolbar_->insertItemWithItemIdentifier(identifier, index);
    toolbar_->validateVisibleItems();
  }
}

void MZRPreferencesWindowController::addToolbarItem(const std::string& identifier) {
  insertToolbarItem(identifier, toolbarItemIdentifiers_.size());
}

void MZRPreferencesWindowController::selectPreferenceSetAtIndex(std::size_t index) {
  if (index < toolbarItemIdentifiers_.size()) {
    selectPreferenceSetWithIdentifier(toolbarItemIdentifiers_[index]);
  }
}

void MZRPreferencesWindowController::selectPreferenceSetWithIdentifier(const std::string& identifier) {
  if (identifier.empty() || !isListed(identifier)) {
    return;
  }
  // Called for its effect: toolbar_ must exist for the next line. When this loads the window,
  // windowDidLoad first selects page 0, and the page asked for then replaces it.
  window();
  toolbar_->setSelectedItemIdentifier(identifier);
  layoutPreferenceContentView(preferenceContentViewForIdentifier(identifier));
}

pal::Ref<pal::ToolbarItem> MZRPreferencesWindowController::toolbarItemForIdentifier(
    const std::string& identifier) {
  auto delegate = this->delegate();
  if (identifier.empty() || !delegate) {
    return nullptr;
  }
  pal::Ref<pal::ToolbarItem> item = delegate->toolbarItemForIdentifier(*this, identifier);
  if (item) {
    redirectToolbarItemContextIfNeeded(item);
  }
  return item;
}

void MZRPreferencesWindowController::redirectToolbarItemContextIfNeeded(
    const pal::Ref<pal::ToolbarItem>& item) {
  if (!item) {
    return;
  }
  // An item that already points here must not be captured again: its context would name the
  // controller as the old target, and a click would then call toolbarItemDidClick from within
  // itself without end.
  if (item->target() == shared_from_this() && item->action() == kToolbarItemDidClickAction) {
    return;
  }
  // Saved before the two setters overwrite the target and action. The key is the identifier, so a
  // new item for the same page replaces the earlier context.
  redirectionContexts_[item->itemIdentifier()] = MZRPreferenceToolBarItemContext::make(item);
  item->setTarget(shared_from_this());
  item->setAction(kToolbarItemDidClickAction);
}

pal::Ref<pal::View> MZRPreferencesWindowController::preferenceContentViewForIdentifier(
    const std::string& identifier) {
  if (auto delegate = this->delegate()) {
    if (pal::Ref<pal::View> view = delegate->contentViewForIdentifier(*this, identifier)) {
      return view;
    }
  }
  return placeholderView_;
}

bool MZRPreferencesWindowController::selectableForIdentifier(const std::string& identifier) {
  auto delegate = this->delegate();
  return delegate && !identifier.empty() && delegate->selectableForIdentifier(*this, identifier);
}

void MZRPreferencesWindowController::layoutPreferenceContentView(const pal::Ref<pal::View>& view) {
  const pal::Ref<MZRPreferencesWindow>& window = this->window();
  pal::Rect bounds = view ? view->bounds() : pal::Rect();
  pal::Rect windowFrame = window->screenFrame();
  pal::Rect frame = window->frameRectForContentRect(bounds);
  frame.origin.x += windowFrame.origin.x;
  // Keeps the top edge in place while the height changes. A window at y 200 and 198 high has its
  // top at 398; a new frame 378 high gets y = 398 - 378 = 20, so its top is again 398. The view's
  // own y cancels out.
  frame.origin.y += windowFrame.maxY() - frame.maxY();
  if (view) {
    window->setContentView(view);
  }
  // Animation is asked for only on screen; the layout done while loading a hidden window takes
  // effect without it.
  window->setFrame(frame, true, window->isOnScreen());
  if (view) {
    enterKeyViewLoop(*view);
  }
}

namespace {

// The first view of the tree, in depth-first order, that takes key events.
pal::View* firstKeyView(pal::View& view) {
  // A subview is tested before its own children, and those before its next sibling. The view
  // passed in is not tested itself.
  for (const pal::Ref<pal::View>& subview : view.subviews()) {
    if (subview->acceptsFirstResponder()) {
      return subview.get();
    }
    if (pal::View* found = firstKeyView(*subview)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

// The headless window keeps no key-view loop; the loop's next view after the page is its first view that
// takes key events, which gets the focus when the window itself has it.
void MZRPreferencesWindowController::enterKeyViewLoop(pal::View& pageView) {
  // Focus held by something other than the window is left where it is.
  if (window_->firstResponder() != window_.get()) {
    return;
  }
  if (pal::View* next = firstKeyView(pageView)) {
    window_->makeFirstResponder(next);
  }
}

void MZRPreferencesWindowController::toolbarItemDidClick(const pal::Ref<pal::Object>& sender) {
  auto item = std::dynamic_pointer_cast<pal::ToolbarItem>(sender);
  // A null sender fails this cast too, and the message then shows it as (null).
  if (!item) {
    throw pal::InternalInconsistencyException(
        "Invalid sender '" + (sender ? sender->description() : "(null)") + "' to '-toolbarItemDidClick:'.");
  }
  auto context = redirectionContexts_.find(item->itemIdentifier());
  if (context != redirectionContexts_.end() && context->second) {
    // The item's own action runs before the page is laid out, so its handler can still prepare the
    // page's view. The answer is ignored: the page is shown even when the old target is gone.
    context->second->invokeWithSender(item);
  }
  layoutPreferenceContentView(preferenceContentViewForIdentifier(item->itemIdentifier()));
}

bool MZRPreferencesWindowController::performToolbarAction(std::string_view action,
                                                          const pal::Ref<pal::Object>& sender) {
  if (action != kToolbarItemDidClickAction) {
    return false;
  }
  toolbarItemDidClick(sender);
  return true;
}

void MZRPreferencesWindowController::checkToolbar(const pal::Toolbar& toolbar) const {
  // Compared by address, so another toolbar with the same items is rejected as well.
  if (&toolbar != toolbar_.get()) {
    throw pal::InvalidArgumentException("toolbar '" + toolbar.description() + "' is NOT connected to '" +
                                        description() + "'.");
  }
}

pal::Ref<pal::ToolbarItem> MZRPreferencesWindowController::itemForItemIdentifier(
    pal::Toolbar& toolbar,
    const std::string& identifier,
    bool) {
  checkToolbar(toolbar);
  return toolbarItemForIdentifier(identifier);
}

std::vector<std::string> MZRPreferencesWindowController::toolbarDefaultItemIdentifiers(
    pal::Toolbar& toolbar) {
  checkToolbar(toolbar);
  return toolbarItemIdentifiers_;
}

std::vector<std::string> MZRPreferencesWindowController::toolbarAllowedItemIdentifiers(
    pal::Toolbar& toolbar) {
  checkToolbar(toolbar);
  return toolbarItemIdentifiers_;
}

std::vector<std::string> MZRPreferencesWindowController::toolbarSelectableItemIdentifiers(
    pal::Toolbar& toolbar) {
  checkToolbar(toolbar);
  std::vector<std::string> selectable;
  // Keeps the order of the page list; without a delegate the result is empty.
  for (const std::string& identifier : toolbarItemIdentifiers_) {
    if (selectableForIdentifier(identifier)) {
      selectable.push_back(identifier);
    }
  }
  return selectable;
}
