/*
 * Builds the playlist page and keeps it in step with one playlist at a time. The factory makes the
 * grid controller first, because the manager, the playlist and the toolbar are all reached through
 * it. loadView then creates the views, and viewDidLoad connects them to the display mode, the
 * toolbar and the grid. After that, playlist notices go to the grid and lead to a new layout,
 * while the add buttons send one common action that ends with the player manager opening the
 * chosen files.
 */
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"

#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistClearController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistGridUpdates.h"
#include "KVPPlatform/GUIs/Playlist/DisplayMode/KVPPlaylistViewDisplaySingleLineMode.h"
#include "KVPPlatform/GUIs/Playlist/ListView/MZRPlaylistAddButtonCell.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "KVPView/View/MZRTrackingObjectContainer.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/ui/Window.h"

pal::Ref<KVPPlaylistViewController> KVPPlaylistViewController::initWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& manager) {
  // The page is owned by a shared pointer before it registers as a delegate, which a constructor
  // could not offer. Registration therefore happens here, and the destructor undoes it.
  auto page = std::make_shared<KVPPlaylistViewController>(PrivateTag{});
  page->listViewController_ = KVPPlaylistViewListViewController::initWithPlayerManager(manager);
  page->listViewController_->setPlaylistClearing(KVPPlaylistClearController::shared());
  if (auto list = manager ? manager->playlist() : nullptr) {
    list->addDelegate(page);
    page->followedPlaylist_ = list;
  }
  return page;
}

KVPPlaylistViewController::~KVPPlaylistViewController() {
  // The page unregisters from the playlist it registered with, whatever the grid shows by now. A
  // playlist that is already gone needs no call.
  if (auto list = followedPlaylist_.lock()) {
    list->removeDelegate(this);
  }
}

pal::Ref<ZNPPlayerManager> KVPPlaylistViewController::playerManager() const {
  return listViewController_ ? listViewController_->playerManager() : nullptr;
}

void KVPPlaylistViewController::setPlayerManager(const pal::Ref<ZNPPlayerManager>& manager) {
  listViewController_->setPlayerManager(manager);
  // The page follows the playlist its grid shows.
  auto list = manager ? manager->playlist() : nullptr;
  // The grid has already switched managers at this point. If both managers share a playlist, or
  // there is none on either side, the registration stays as it is; otherwise the old playlist is
  // left before the new one is joined, so the page never follows two.
  auto followed = followedPlaylist_.lock();
  if (list == followed) {
    return;
  }
  if (followed) {
    followed->removeDelegate(this);
  }
  if (list) {
    list->addDelegate(sharedFrom<KVPPlaylistViewController>());
  }
  followedPlaylist_ = list;
}

pal::Ref<ZNPPlaylist> KVPPlaylistViewController::playlist() const {
  return listViewController_ ? listViewController_->playlist() : nullptr;
}

// ---- View ----

void KVPPlaylistViewController::loadView() {
  // The page's fields for the views made here are weak. Once this method returns, the tree under
  // root keeps them alive, so each must be added to it, and the accessors can answer null.
  const pal::Size size = kWindowMinSize;
  auto root = std::make_shared<pal::View>(pal::Rect{{0, 0}, size});
  root->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);

  auto background = std::make_shared<MZRGradientView>(pal::Rect{{0, 0}, size});
  background->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  root->addSubview(background);
  backgroundColorView_ = background;

  // Starts with an empty frame; viewDidLoad sizes and places it once the image is known.
  auto logo = std::make_shared<pal::ImageView>(pal::Rect{0, 0, 0, 0});
  root->addSubview(logo);
  logoImageView_ = logo;

  // Centres the band vertically: (552 - 260) / 2 puts its origin at 146. The flexible margins
  // above and below keep it centred when the root view is resized.
  auto container = std::make_shared<KVPPlaylistContainerView>(
      pal::Rect{0, (size.height - kBandHeight) / 2, size.width, kBandHeight});
  container->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewMinYMargin | pal::ViewMaxYMargin);
  container->setDrawsBackground(false);
  // The band tells the grid's cells (tracking objects) when the pointer is over them.
  container->setDocumentView(
      std::make_shared<MZRTrackingObjectContainer>(pal::Rect{0, 0, size.width, kBandHeight}));
  root->addSubview(container);
  containerScrollView_ = container;

  auto header = std::make_shared<MZRHoverButton>(pal::Rect{30, 0, 140, kHeaderHeight});
  header->setCell(std::make_shared<MZRPlaylistAddButtonCell>());
  header->setBordered(false);
  header->setTarget(sharedFrom<KVPPlaylistViewController>());
  header->setAction("clickAddButton:");
  container->documentView()->addSubview(header);
  addButton_ = header;

  setView(root);
}

void KVPPlaylistViewController::viewDidLoad() {
  if (auto header = addButton()) {
    header->setCornerRadius(4);
    header->setFourStatusBackgroundColor({pal::Color::deviceWhite(1, 0.05), pal::Color::deviceWhite(1, 0.15),
                                          pal::Color::deviceWhite(1, 0.05),
                                          // the platform's disabled-control text colour
                                          pal::Color::deviceWhite(0, 0.25)});
  }

  if (auto logo = logoImageView()) {
    auto image = KVPBundleImage::imageNamed("logo_left_small");
    logo->setImage(image);
    const pal::Size logoSize =
        image ? pal::Size{double(image->width()), double(image->height())} : pal::Size{};
    // For a page of 980 x 552 and an image of 100 x 40, the origin is x = 980 - 100 - 12 = 868 and
    // y = 552 - 40 - 12 = 500. The flexible left and bottom margins then hold the logo at that
    // distance from the top-right corner. Without an image the size is zero.
    const pal::Rect page = view()->frame();
    logo->setFrame({page.maxX() - logoSize.width - kLogoMargin, page.maxY() - logoSize.height - kLogoMargin,
                    logoSize.width, logoSize.height});
    logo->setAutoresizingMask(pal::ViewMinXMargin | pal::ViewMinYMargin);
  }

  auto container = containerScrollView();
  // The mode's base holds the page and the container weakly, so the page can own the mode without
  // the two keeping each other alive.
  displayMode_ = std::make_unique<KVPPlaylistViewDisplaySingleLineMode>(
      std::static_pointer_cast<KVPPlaylistViewDisplayElements>(sharedFrom<KVPPlaylistViewController>()),
      container);

  if (container && container->documentView()) {
    pal::View& document = *container->documentView();
    document.addSubview(toolbar()->view());
    const pal::Ref<pal::View>& grid = listViewController_->view();
    document.addSubview(grid);
    // If the grid's view were not a scroll view, the cast would give null and the container would
    // handle wheel events as an ordinary scroll view.
    container->setInnerScrollView(std::dynamic_pointer_cast<pal::ScrollView>(grid));
  }

  if (auto add = toolbar()->addButton()) {
    add->setTarget(sharedFrom<KVPPlaylistViewController>());
    add->setAction("clickAddButton:");
  }

  if (auto background = backgroundColorView()) {
    background->setColors({pal::Color::deviceWhite(0, 0.1), pal::Color::deviceWhite(0, 0.7)});
    background->setLocations(std::vector<double>{0, 1});
    background->setAngle(90);
  }
}

void KVPPlaylistViewController::viewDidAppear() {
  if (pal::Window* window = view()->window()) {
    window->setMinSize(kWindowMinSize);
    const pal::Rect frame = window->frame();
    if (frame.size.width < kWindowMinSize.width || frame.size.height < kWindowMinSize.height) {
      window->setContentSize(kWindowMinSize);
    }
  }
  // Runs after any resize above, so that the band is placed by the window's final size.
  layoutDisplayElements();
  // The base's appearance notice: the usage reports count each appearance of the page.
  pal::ViewController::viewDidAppear();
}

void KVPPlaylistViewController::layoutDisplayElements() {
  // The page follows its playlist from the factory on, so notices can arrive before viewDidLoad
  // has made the mode. Those skip the layout.
  if (displayMode_) {
    displayMode_->layoutDisplayElements();
  }
}

// ---- Display elements ----

const pal::Ref<KVPPlaylistViewToolBarController>& KVPPlaylistViewController::toolbar() {
  if (!toolbarController_) {
    toolbarController_ = KVPPlaylistViewToolBarController::initWithPlaylist(
        playerManager(), std::dynamic_pointer_cast<pal::ScrollView>(listViewController_->view()));
  }
  return toolbarController_;
}

pal::Ref<pal::View> KVPPlaylistViewController::toolbarView() {
  const auto& bar = toolbar();
  // The hiding below is applied on each call, so a button shown in the meantime disappears again
  // the next time the bar is asked for.
  const pal::Ref<pal::View>& barView = bar->view();
  // The page offers adding through its header; the play mode belongs to the player's panel.
  if (auto add = bar->addButton()) {
    add->setHidden(true);
  }
  if (auto loop = bar->loopButton()) {
    loop->setHidden(true);
  }
  return barView;
}

pal::Ref<pal::View> KVPPlaylistViewController::headerFixView() {
  return addButton();
}

pal::Ref<pal::View> KVPPlaylistViewController::listView() {
  return listViewController_->view();
}

pal::Value KVPPlaylistViewController::valueForKey(std::string_view key) const {
  if (key == "addButton") {
    return pal::Value(addButton());
  }
  return pal::ViewController::valueForKey(key);
}

// ---- Playlist ----

void KVPPlaylistViewController::didAdd(ZNPPlaylist& playlist,
                                       const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                       const pal::IndexSet& indexes) {
  // An empty addition leaves the grid alone and so needs no layout.
  if (KVPPlaylistGridUpdates::didAdd(*listViewController_, playlist, indexes)) {
    layoutDisplayElements();
  }
}

void KVPPlaylistViewController::didRemove(ZNPPlaylist&,
                                          const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                          const pal::IndexSet& indexes) {
  // Unlike an addition, a removal is passed on without a check for empty indexes and is followed
  // by a layout in each case.
  listViewController_->removeItemsAtIndexes(indexes);
  layoutDisplayElements();
}

// ---- Adding ----

void KVPPlaylistViewController::clickAddButton() {
  // Held in a field so that the panel outlives this method; the next click replaces it.
  openPanel_ = KVPOpenPanel::mediaFileOpenPanel();
  // The page owns the panel, so a completion holding the page strongly could close an ownership
  // cycle.
  std::weak_ptr<KVPPlaylistViewController> weak = sharedFrom<KVPPlaylistViewController>();
  openPanel_->beginMediaFileOpenPanelSheetModalForWindow(
      view()->window(), [weak](const std::vector<pal::URL>& urls) {
        if (urls.empty()) {
          return;
        }
        // The URLs are copied because the reference is only good during the completion. The
        // manager is looked up on the later turn, so the files go to the one the page has by then,
        // and to none if the page is gone.
        pal::DispatchQueue::main()->async([weak, urls] {
          auto self = weak.lock();
          auto manager = self ? self->playerManager() : nullptr;
          if (manager) {
            PlayerManagerFile::openFiles(*manager, urls);
          }
        });
      });
}

bool KVPPlaylistViewController::performAction(std::string_view action, pal::Control&) {
  // The text must match the one given to setAction in loadView and viewDidLoad, colon included;
  // other actions are reported as not handled.
  if (action == "clickAddButton:") {
    clickAddButton();
    return true;
  }
  return false;
}
