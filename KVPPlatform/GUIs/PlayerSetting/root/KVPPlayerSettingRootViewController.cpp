/*
 * Builds the three-row root list in code and swaps the panel window between that list and a page.
 * The matrix view asks this controller for rows, and each row names it as target, so a click
 * arrives through performAction and reaches clickCascadeItem. That puts the page on a new
 * navigation stack above a placeholder and shows the stack in the panel. When the bar asks to pop
 * back to the placeholder, shouldPopItem refuses and puts this controller back into the window.
 * The data source has to be set before loadView, which hands it on to the pages.
 */
#include "KVPPlatform/GUIs/PlayerSetting/root/KVPPlayerSettingRootViewController.h"

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/root/KVPCascadeItemView.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoSettingViewController.h"
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingWindow.h"
#include "KVPView/View/MZRTrackingObjectContainer.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/ui/ScrollView.h"

namespace {

// The same size as KVPCascadeItemView::defaultFrame(); three such rows give a root height of 108,
// so the list fits without scrolling.
constexpr pal::Size kRowSize{150, 36};
constexpr double kRootHeight = 3 * 36;

}  // namespace

pal::Ref<KVPPlayerSettingRootViewController> KVPPlayerSettingRootViewController::initWithDataSource(
    pal::Ref<KVPPlayerSettingDataSource> dataSource) {
  auto controller = std::make_shared<KVPPlayerSettingRootViewController>();
  controller->setDataSource(std::move(dataSource));
  return controller;
}

void KVPPlayerSettingRootViewController::loadView() {
  const pal::Rect frame(0, 0, kRowSize.width, kRootHeight);
  auto root = std::make_shared<MZRTrackingObjectContainer>(frame);
  // The matrix view shows the cells in its scroll view's visible part, so it lives in one.
  auto scroll = std::make_shared<pal::ScrollView>(frame);
  scroll->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  scroll->setDrawsBackground(false);
  auto matrix = MZRMatrixView::make(frame);
  matrix->setAutoresizingMask(pal::ViewWidthSizable);
  scroll->setDocumentView(matrix);
  root->addSubview(scroll);
  listView_ = matrix;
  // shared_from_this needs a controller already owned by a shared pointer, as initWithDataSource
  // makes it.
  auto self = std::static_pointer_cast<KVPPlayerSettingRootViewController>(shared_from_this());
  matrix->setDataSource(self);
  matrix->setDelegate(self);
  setView(root);
  // Runs last because it reloads the matrix view, which needs listView_ and its data source in
  // place.
  awakeFromNib();
}

void KVPPlayerSettingRootViewController::awakeFromNib() {
  using KVPPlayerSettingLayouts::localized;
  // Read once and given to all three pages; a data source set on this controller later does not
  // reach them from here.
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();

  auto scene = std::make_shared<KVPPlayerSettingVideoSettingViewController>();
  scene->setDataSource(source);
  scene->setTitle(localized("scene"));
  auto audio = std::make_shared<KVPPlayerSettingAudioSettingViewController>();
  audio->setDataSource(source);
  audio->setTitle(localized("audio"));
  auto subtitle = std::make_shared<KVPPlayerSettingSubtitleSettingViewController>();
  subtitle->setDataSource(source);
  subtitle->setTitle(localized("subtitle"));

  // The items own the pages, so a page is built once and shown again at each later click on its
  // row.
  listItems_ = {
      KVPCascadeItem::cascadeItemWithTitle(scene->title(),
                                           KVPBundleImage::imageNamed("ico_settings_photo_hover"), scene),
      KVPCascadeItem::cascadeItemWithTitle(audio->title(),
                                           KVPBundleImage::imageNamed("ico_settings_voice_hover"), audio),
      KVPCascadeItem::cascadeItemWithTitle(
          subtitle->title(), KVPBundleImage::imageNamed("ico_settings_subtitle_hover"), subtitle),
  };
  if (MZRMatrixView* matrix = listView()) {
    matrix->setLayoutDirection(0);
    matrix->setCellViewSize(kRowSize);
    matrix->setCellViewSpacing({0, 0});
    // Must follow the filling of listItems_, from which the row count and the rows are taken.
    matrix->reloadData();
  }
}

void KVPPlayerSettingRootViewController::viewDidLoad() {
  // Taken from the freshly loaded view, before a navigation stack can replace it in the panel;
  // shouldPopItem restores this size.
  rootViewSize_ = view()->frame().size;
}

std::size_t KVPPlayerSettingRootViewController::numberOfItemsInMatrixView(MZRMatrixView& /*matrixView*/) {
  return listItems_.size();
}

pal::Ref<pal::View> KVPPlayerSettingRootViewController::viewAtIndex(MZRMatrixView& matrixView,
                                                                    std::size_t index) {
  if (index >= listItems_.size()) {
    return nullptr;
  }
  // Null when the matrix view has no row to reuse, or one of another type; both cases lead to a
  // new row.
  auto row = std::dynamic_pointer_cast<KVPCascadeItemView>(
      matrixView.makeViewWithIdentifier(kListItemViewIdentifier));
  if (row) {
    row->setCascadeItem(listItems_[index]);
  } else {
    row = std::make_shared<KVPCascadeItemView>(listItems_[index]);
    row->setIdentifier(kListItemViewIdentifier);
  }
  // Set on reused and new rows alike, so a row's click reaches this controller whatever its past.
  row->setTarget(shared_from_this());
  row->setAction(kClickAction);
  return row;
}

void KVPPlayerSettingRootViewController::clickCascadeItem(KVPCascadeItemView& sender) {
  const pal::Ref<KVPCascadeItem>& item = sender.cascadeItem();
  if (!item || !item->contentViewController()) {
    return;
  }
  // The placeholder fills the bottom of the stack, so the opened page is its second item and the
  // bar has something to go back to. It is never meant to be seen, as shouldPopItem steps in
  // first.
  auto placeholder = std::make_shared<pal::ViewController>();
  placeholder->setTitle(sender.title());
  auto navigation = MZRNavigationController::makeWithRootViewController(placeholder);
  navigation->view()->setFrameSize(kNavigationViewSize);
  const pal::Ref<MZRNavigationBar>& bar = navigation->navigationBar();
  bar->setDelegate(std::static_pointer_cast<KVPPlayerSettingRootViewController>(shared_from_this()));
  const pal::Ref<pal::Button>& back = bar->backButton();
  back->setImage(KVPBundleImage::imageNamed("ico_settings_Back_normal"));
  back->setAlternateImage(KVPBundleImage::imageNamed("ico_settings_Back_highlight"));
  back->setFrame({15, 10, 20, 20});
  navigation->pushViewController(item->contentViewController(), false);
  // Kept so that shouldPopItem can tell this stack's bar from another; the next click on a row
  // replaces it.
  currentNavigationController_ = navigation;
  if (auto* panel = dynamic_cast<KVPPlayerSettingWindow*>(view()->window())) {
    panel->setContentViewController(navigation);
  }
}

// Two items mean placeholder and page, so this pop would uncover the placeholder. With three, for
// example after the subtitle chooser was opened from its page, the pop goes ahead and leaves two.
bool KVPPlayerSettingRootViewController::shouldPopItem(MZRNavigationBar& bar, MZRNavigationItem& /*item*/) {
  if (!currentNavigationController_ || currentNavigationController_->navigationBar().get() != &bar ||
      bar.items().size() != 2) {
    return true;
  }
  pal::Weak<KVPPlayerSettingRootViewController> weakSelf =
      std::static_pointer_cast<KVPPlayerSettingRootViewController>(shared_from_this());
  pal::Weak<MZRNavigationController> weakNavigation = currentNavigationController_;
  // Deferred so that the bar finishes this call before the window's content changes under it. The
  // weak references keep neither controller alive, and the swap is dropped if one has gone.
  pal::DispatchQueue::main()->async([weakSelf, weakNavigation] {
    auto self = weakSelf.lock();
    auto navigation = weakNavigation.lock();
    if (!self || !navigation) {
      return;
    }
    self->view()->setFrameSize(self->rootViewSize_);
    // The panel is looked up through the navigation view, because the root view is out of the
    // window while a page is shown.
    if (auto* panel = dynamic_cast<KVPPlayerSettingWindow*>(navigation->view()->window())) {
      panel->setContentViewController(self);
    }
  });
  return false;
}

bool KVPPlayerSettingRootViewController::performAction(std::string_view action, pal::Control& sender) {
  if (action != kClickAction) {
    return false;
  }
  // The action counts as handled even when the sender is not a cascade row; nothing opens then.
  if (auto* row = dynamic_cast<KVPCascadeItemView*>(&sender)) {
    clickCascadeItem(*row);
  }
  return true;
}
