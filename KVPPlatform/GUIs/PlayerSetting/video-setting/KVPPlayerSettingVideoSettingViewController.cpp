/*
 * Builds a settings page as one list of rows and keeps their cells wired to a shared data source.
 * loadView makes the page view and runs awakeFromNib, which creates the items, cells, sub-pages
 * and list; viewDidLoad then places that list on the page. viewWillAppear refreshes the ratio
 * row's text and passes the appearance on to two of the cells. The expanding cells are given this
 * controller as their owner, and brotherExpandableItemViewsForItemView answers it with their
 * siblings from the list.
 */
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoSettingViewController.h"

#include <typeinfo>
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoColourSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoRatioSettingViewController.h"

#include "KVPView/View/MZRColoredView.h"

// The members that viewDidLoad and viewWillAppear dereference unchecked are filled by
// awakeFromNib, so it has to run as part of loading the view.
void KVPPlayerSettingVideoSettingViewController::loadView() {
  setView(std::make_shared<MZRColoredView>(pal::Rect(0, 0, 230, 315)));
  awakeFromNib();
}

void KVPPlayerSettingVideoSettingViewController::awakeFromNib() {
  using KVPPlayerSettingLayouts::localized;
  // Read once and handed to the three expanding cells and both sub-pages, so the data source must
  // be set before the view loads to reach them here.
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  // Weak because this page holds the cells, and a strong owner could keep both alive for good.
  // shared_from_this needs the page to be held by a shared pointer already.
  pal::Weak<MZRNavigationExpandableItemViewOwner> owner =
      std::static_pointer_cast<KVPPlayerSettingVideoSettingViewController>(shared_from_this());

  auto rateItem = std::make_shared<MZRNavigationListItem>(localized("play rate"));
  playRateSettingCellViewController_ = KVPPlayerSettingPlayRateSettingCellViewController::make();
  playRateSettingCellViewController_->setItem(rateItem);
  playRateSettingCellViewController_->setDataSource(source);
  playRateSettingCellViewController_->expandableItemView()->setOwner(owner);
  // The item carries the cell's view, which is where the sibling search later finds it.
  rateItem->setItemView(playRateSettingCellViewController_->itemView());

  auto rotateItem = std::make_shared<MZRNavigationListItem>(localized("rotate"));
  rotateSettingCellViewController_ = std::make_shared<KVPPlayerSettingPlayRotateSettingCellViewController>();
  rotateSettingCellViewController_->setItem(rotateItem);
  rotateSettingCellViewController_->setDataSource(source);
  rotateSettingCellViewController_->expandableItemView()->setOwner(owner);
  rotateItem->setItemView(rotateSettingCellViewController_->itemView());

  // Kept as a member, unlike the other items, because viewWillAppear rewrites its value text.
  ratioItem_ = std::make_shared<MZRNavigationListItem>(localized("ratio"));
  ratioSettingCellViewController_ = KVPPlayerSettingLayouts::makeCascadeItemCell();
  ratioSettingCellViewController_->setItem(ratioItem_);
  auto ratio = std::make_shared<KVPPlayerSettingVideoRatioSettingViewController>();
  ratio->setDataSource(source);
  ratioItem_->setContentViewController(ratio);
  // The chooser takes its title from the row, so the two texts stay the same.
  ratio->setTitle(*ratioItem_->title());
  ratioItem_->setItemView(ratioSettingCellViewController_->itemView());

  auto colourItem = std::make_shared<MZRNavigationListItem>(localized("colour"));
  // Like the ratio cell, this one opens a sub-page and is given no owner.
  colourSettingCellViewController_ = KVPPlayerSettingLayouts::makeCascadeItemCell();
  colourSettingCellViewController_->setItem(colourItem);
  auto colour = std::make_shared<KVPPlayerSettingVideoColourSettingViewController>();
  colour->setDataSource(source);
  colourItem->setContentViewController(colour);
  colour->setTitle(*colourItem->title());
  colourItem->setItemView(colourSettingCellViewController_->itemView());

  auto enhanceItem = std::make_shared<MZRNavigationListItem>(localized("Quality Enhance"));
  autoEnhanceCellViewController_ = KVPPlayerSettingAutoEnhanceSettingCellViewController::make();
  autoEnhanceCellViewController_->setItem(enhanceItem);
  autoEnhanceCellViewController_->setDataSource(source);
  autoEnhanceCellViewController_->expandableItemView()->setOwner(owner);
  enhanceItem->setItemView(autoEnhanceCellViewController_->itemView());

  listViewController_ =
      std::make_shared<MZRNavigationListViewController>(std::vector<pal::Ref<MZRNavigationListItem>>{
          rateItem, rotateItem, ratioItem_, colourItem, enhanceItem});
  listViewController_->setItemHighlightColor(KVPPlayerSettingLayouts::itemHighlightColor());
  addChildViewController(listViewController_);
}

void KVPPlayerSettingVideoSettingViewController::viewDidLoad() {
  // Another kind of view would simply keep its own background.
  if (auto* page = dynamic_cast<MZRColoredView*>(view().get())) {
    page->setBackgroundColor(KVPPlayerSettingLayouts::pageBackgroundColor());
  }
  const pal::Ref<pal::View>& list = listViewController_->view();
  // The list draws no background of its own, so that the page's shows through.
  listViewController_->setBackgroundColor(std::nullopt);
  // The list starts at the full page size, 230 x 315 at first, and the mask makes it follow later
  // resizing.
  list->setFrame(view()->bounds());
  list->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  view()->addSubview(list);
}

void KVPPlayerSettingVideoSettingViewController::viewWillAppear() {
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  // Read at each appearance because the chooser page can change the gravity in between; without a
  // data source the text is empty. The text is set before the item goes to the cell again.
  ratioItem_->setValueString(source ? source->currentContentGravityName() : std::string());
  ratioSettingCellViewController_->setItem(ratioItem_);
  // The cells live in the list's table rather than in a container of their own, so their appearance is
  // announced from here.
  playRateSettingCellViewController_->viewWillAppear();
  rotateSettingCellViewController_->viewWillAppear();
}

// Walks the list's items in order and collects the expandable cells other than the asking one,
// filtered by class. Before the list is built the result is empty.
std::vector<pal::Ref<MZRNavigationExpandableItemView>>
KVPPlayerSettingVideoSettingViewController::brotherExpandableItemViewsForItemView(
    MZRNavigationExpandableItemView& view) {
  std::vector<pal::Ref<MZRNavigationExpandableItemView>> brothers;
  if (!listViewController_) {
    return brothers;
  }
  for (const pal::Ref<MZRNavigationListItem>& item : listViewController_->listItems()) {
    // The cast gives null for a row whose view is missing or not expandable, and such a row is
    // skipped.
    auto cell = std::dynamic_pointer_cast<MZRNavigationExpandableItemView>(item->itemView());
    if (!cell || cell.get() == &view) {
      continue;
    }
    // Of the asking view's class or a subclass of it: every cell is a kind of the base cell class; for any
    // other class the cell must be of that very class.
    if (typeid(view) == typeid(MZRNavigationExpandableItemView) || typeid(*cell) == typeid(view)) {
      // Classes are compared exactly at run time. With two cells of the base class and one of a
      // subclass, a base cell gets the other two, while the subclass cell gets none.
      brothers.push_back(cell);
    }
  }
  return brothers;
}
