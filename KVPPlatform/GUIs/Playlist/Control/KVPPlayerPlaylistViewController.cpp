/*
 * Runs a playlist panel laid over a window. The factory makes the grid controller, hands on the
 * clearing object and registers the panel as the playlist's delegate, so grid updates arrive
 * whether or not the view is loaded. loadView builds the background, dismiss area and bottom band;
 * viewDidLoad puts the grid and toolbar into the band. Band resizing, playlist changes and
 * appearance all lead to layoutDisplayElements. Clearing and dismissing are passed on to the
 * clearing object and the presenting parent.
 */
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlayerPlaylistViewController.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistClearController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistGridUpdates.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPViewControllerPresenting.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewContextMenuItemView.h"
#include "KVPView/View/MZRTrackingObjectContainer.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Window.h"

namespace {

constexpr char kClearTitleKey[] = "clear";

}  // namespace

pal::Ref<KVPPlayerPlaylistViewController> KVPPlayerPlaylistViewController::initWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& manager) {
  auto panel = std::make_shared<KVPPlayerPlaylistViewController>(PrivateTag{});
  panel->listViewController_ = KVPPlaylistViewListViewController::initWithPlayerManager(manager);
  // Has to follow the creation of the grid controller, which setPlaylistClearing dereferences.
  panel->setPlaylistClearing(KVPPlaylistClearController::shared());
  // Without a manager or playlist the panel is still made but follows nothing.
  if (auto list = manager ? manager->playlist() : nullptr) {
    list->addDelegate(panel);
    panel->followedPlaylist_ = list;
  }
  return panel;
}

// Both links are weak, so a playlist or band that has already gone is skipped. A zero token means
// that no frame observer was registered, because the view never loaded.
KVPPlayerPlaylistViewController::~KVPPlayerPlaylistViewController() {
  if (auto list = followedPlaylist_.lock()) {
    list->removeDelegate(this);
  }
  if (auto container = containerView_.lock(); container && containerFrameObserver_) {
    container->removeFrameObserver(containerFrameObserver_);
  }
}

pal::Ref<ZNPPlayerManager> KVPPlayerPlaylistViewController::playerManager() const {
  return listViewController_ ? listViewController_->playerManager() : nullptr;
}

void KVPPlayerPlaylistViewController::setPlaylistClearing(
    const std::shared_ptr<KVPPlaylistClearing>& clearing) {
  clearing_ = clearing;
  listViewController_->setPlaylistClearing(clearing);
}

// ---- View ----

void KVPPlayerPlaylistViewController::loadView() {
  const pal::Size size{980, 552};
  auto root = std::make_shared<pal::View>(pal::Rect{{0, 0}, size});
  root->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  auto self = sharedFrom<KVPPlayerPlaylistViewController>();

  auto background = std::make_shared<MZRGradientView>(pal::Rect{{0, 0}, size});
  background->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  auto menu = pal::Menu::make();
  // Weak because the panel's view holds the menu, and a strong capture would close a cycle.
  std::weak_ptr<KVPPlayerPlaylistViewController> weak = self;
  auto clear = pal::MenuItem::make(kClearTitleKey, [weak](pal::MenuItem&) {
    if (auto panel = weak.lock()) {
      panel->clickClearMenuItem();
    }
  });
  clear->setTarget(self);
  menu->addItem(clear);
  // Brings menuWillOpen and willHighlightItem to this panel.
  KVPMenuAdditions::setDelegate(menu, self);
  background->setMenu(menu);
  root->addSubview(background);
  // The root view owns its subviews and the panel keeps only weak references, so the accessors
  // return null before loading and after the view tree is gone.
  backgroundView_ = background;

  // The area above the band closes the panel.
  auto dismiss = std::make_shared<KVPPlayerPlaylistDismissControl>(
      pal::Rect{0, kContainerHeight, size.width, size.height - kContainerHeight});
  // At the first size the area runs from y 220 to 552, so it is 332 points high, and it takes up
  // any growth of the root.
  dismiss->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  dismiss->setTarget(self);
  // The string must match the one performAction compares with.
  dismiss->setAction("clickDismissButton:");
  root->addSubview(dismiss);
  dismissButton_ = dismiss;

  // The band tells the grid's cells (tracking objects) when the pointer is over them.
  auto container =
      std::make_shared<MZRTrackingObjectContainer>(pal::Rect{0, 0, size.width, kContainerHeight});
  // Only the width and the space above are flexible, so the band stays 220 high at the bottom.
  container->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewMaxYMargin);
  root->addSubview(container);
  containerView_ = container;

  setView(root);
}

void KVPPlayerPlaylistViewController::viewDidLoad() {
  auto container = containerView();
  if (container) {
    std::weak_ptr<KVPPlayerPlaylistViewController> weak = sharedFrom<KVPPlayerPlaylistViewController>();
    container->setPostsFrameChangedNotifications(true);
    // The token is kept for the destructor, which removes the observer.
    containerFrameObserver_ = container->addFrameObserver([weak](pal::View&) {
      if (auto self = weak.lock()) {
        self->layoutDisplayElements();
      }
    });
  }

  if (auto background = backgroundView()) {
    background->setAngle(270);
    // Black at 80 and 20 percent opacity.
    background->setColors({pal::Color::deviceWhite(0, 0.8), pal::Color::deviceWhite(0, 0.2)});
  }

  const pal::Ref<pal::View>& grid = listViewController_->view();
  // The toolbar is given the grid as a scroll view, so the grid's view is loaded first.
  toolBarController_ = KVPPlaylistViewToolBarController::initWithPlaylist(
      playerManager(), std::dynamic_pointer_cast<pal::ScrollView>(grid));
  if (container) {
    container->addSubview(toolBarController_->view());
    container->addSubview(grid, pal::WindowOrderingMode::Above, nullptr);
  }
}

void KVPPlayerPlaylistViewController::viewWillAppear() {
  layoutDisplayElements();
}

void KVPPlayerPlaylistViewController::viewDidAppear() {
  if (pal::Window* window = view()->window()) {
    // Remembered before the minimum is raised; afterwards it would read back the panel's own 550 x
    // 322.
    windowMinSizeMemo_ = window->minSize();
    window->setMinSize(kWindowMinSize);
  }
}

void KVPPlayerPlaylistViewController::viewWillDisappear() {
  pal::Window* window = view()->window();
  // Only what this panel raised is put back.
  if (window && windowMinSizeMemo_) {
    window->setMinSize(*windowMinSizeMemo_);
    // Emptied so that a second disappearance cannot write an outdated minimum.
    windowMinSizeMemo_.reset();
  }
}

void KVPPlayerPlaylistViewController::layoutDisplayElements() {
  auto container = containerView();
  // Playlist changes can arrive before the view loads, and the band's observer is registered
  // before the toolbar exists; both cases end here.
  if (!container || !toolBarController_) {
    return;
  }
  const pal::Ref<pal::View>& gridView = listViewController_->view();
  auto* grid = dynamic_cast<pal::ScrollView*>(gridView.get());
  const double containerWidth = container->frame().size.width;
  // The width of the content inside the scroll view, not of its visible part; 0 without a document
  // view.
  const double gridWidth = grid && grid->documentView() ? grid->documentView()->frame().size.width : 0;
  const double gridHeight = gridView->frame().size.height;
  using Mask = KVPPlaylistViewToolBarController::ButtonMask;
  // In a 980 wide band, content 900 wide fits, since 980 > 960, and the grid is 900 wide. At
  // exactly 920 the test fails: the grid is still 920 wide, but the buttons are those of the other
  // branch.
  if (containerWidth > gridWidth + 2 * kSideMargin) {
    gridView->setFrame({kSideMargin, kGridBottom, gridWidth, gridHeight});
    toolBarController_->resizeWithButtons(Mask::AddButtonMask | Mask::LoopButtonMask);
  } else {
    // Content 1200 wide in a 980 wide band gets a grid 920 wide, and the rest is reached by
    // scrolling.
    gridView->setFrame({kSideMargin, kGridBottom, containerWidth - 2 * kSideMargin, gridHeight});
    toolBarController_->resizeWithButtons(0xFF);
  }
  // In the container's own coordinates: 30 points from its right edge, 8 from its top.
  const pal::Ref<pal::View>& bar = toolBarController_->view();
  const pal::Rect bounds = container->bounds();
  // Placed after resizeWithButtons, because the bar's size enters the sum. In a 980 x 220 band, a
  // bar of 120 x 24 goes to x 980 - 120 - 30 = 830 and y 220 - 24 - 8 = 188.
  bar->setFrameOrigin({bounds.maxX() - bar->frame().size.width - kSideMargin,
                       bounds.maxY() - bar->frame().size.height - kToolbarTop});
}

// ---- Playlist ----

void KVPPlayerPlaylistViewController::didAdd(ZNPPlaylist& playlist,
                                             const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                             const pal::IndexSet& indexes) {
  // The layout is redone only when the helper returns true.
  if (KVPPlaylistGridUpdates::didAdd(*listViewController_, playlist, indexes)) {
    layoutDisplayElements();
  }
}

void KVPPlayerPlaylistViewController::didRemove(ZNPPlaylist&,
                                                const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                                const pal::IndexSet& indexes) {
  listViewController_->removeItemsAtIndexes(indexes);
  // Less content can make the grid fit again, which changes its width and the toolbar's buttons.
  layoutDisplayElements();
}

// ---- Background menu ----

bool KVPPlayerPlaylistViewController::validateMenuItem(const pal::Ref<pal::MenuItem>& item) {
  // Prepares the clear item for display as well as answering whether it is enabled. A null item is
  // refused, and an item outside the background menu, or one asked about after the background is
  // gone, reports its own state untouched.
  if (!item) {
    return false;
  }
  auto background = backgroundView();
  if (!background || !background->menu() || item->menu() != background->menu().get()) {
    return item->isEnabled();
  }
  // loadView gave the item the bare key as its title; the localized text replaces it before the
  // row is made from the item.
  item->setTitle(pal::Bundle::mainBundle()->localizedString(kClearTitleKey, "", ""));
  auto row = KVPPlaylistViewContextMenuItemView::initWithMenuItem(*item);
  row->setImage(KVPBundleImage::imageNamed("ico_Popout_delete_normal"));
  row->setHighlightImage(KVPBundleImage::imageNamed("ico_Popout_delete_hover"));
  KVPMenuAdditions::setView(item, row);
  return true;
}

void KVPPlayerPlaylistViewController::menuWillOpen(pal::Menu& menu) {
  for (const auto& item : menu.items()) {
    // Called for the title and row it sets up; the answer is not used.
    validateMenuItem(item);
  }
}

void KVPPlayerPlaylistViewController::willHighlightItem(pal::Menu& menu,
                                                        const pal::Ref<pal::MenuItem>& item) {
  // Every row is told, not just the new one, so that the previous row loses its highlight. Items
  // without such a row are skipped.
  for (const auto& each : menu.items()) {
    if (auto row =
            std::dynamic_pointer_cast<KVPPlaylistViewContextMenuItemView>(KVPMenuAdditions::view(*each))) {
      row->updateHighlightState(each == item);
    }
  }
}

void KVPPlayerPlaylistViewController::clickClearMenuItem() {
  auto list = listViewController_->playlist();
  // Held weakly, so the clearing object may be gone by the time of the click; that is logged,
  // while a missing playlist ends quietly.
  auto clearing = clearing_.lock();
  if (!list) {
    return;
  }
  if (!clearing) {
    MZR_LOG_WARN("the playlist panel has nothing to clear the playlist with");
    return;
  }
  clearing->removeAllPlayerItemsWithConfirmSheetForWindow(*list, view()->window());
}

// ---- Closing ----

void KVPPlayerPlaylistViewController::clickDismissButton() {
  // The parent is known only as a view controller, so the cast finds out whether it can present.
  // Without a parent, or with one that cannot, the click does nothing.
  auto* presenter = dynamic_cast<KVPViewControllerPresenting*>(parentViewController());
  if (!presenter) {
    return;
  }
  // This strong reference keeps the panel alive through the dismissal, even if the presenter drops
  // its own.
  auto self = sharedFrom<KVPPlayerPlaylistViewController>();
  for (const auto& presented : presenter->presentedViewControllers()) {
    if (presented == self) {
      presenter->dismissViewController(self);
      // Leaves the loop at once, as the dismissal may change the presenter's list.
      return;
    }
  }
}

// Returns false for an unknown action, so the caller can tell that it was not handled here.
bool KVPPlayerPlaylistViewController::performAction(std::string_view action, pal::Control&) {
  if (action == "clickDismissButton:") {
    clickDismissButton();
    return true;
  }
  return false;
}
