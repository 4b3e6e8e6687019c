/*
 * Connects the playlist grid with the player: it answers the grid's questions from the current
 * manager's playlist and turns double-clicks, play buttons, drops and menu choices into calls on
 * the playlist or the player controller. Cells get their playing and selected marks when they are
 * made, and existing ones are updated when the selection changes or the player loads or unloads
 * media. The playlist can change between a click and its handling, so the menu actions read the
 * list and the selection when they run and pass over indexes past the end. Whatever is bound to
 * one manager, the drop helper and the loader monitor, is replaced together with it.
 */
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewListViewController.h"

#include <cstdlib>
#include <filesystem>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPMenuItemAppearance.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistItemView.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewContextMenuItemView.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/MainThread.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "pal/ui/PasteboardItem.h"
#include "pal/ui/ScrollView.h"

namespace {

// One context menu row: the key its title is localized with, and the image name to which "_normal"
// or "_hover" is added.
struct MenuEntry {
  const char* titleKey;
  const char* imageBase;
};

// By tag.
constexpr MenuEntry kMenuEntries[] = {
    {"Play", "ico_Popout_play"},
    {"delete", "ico_Popout_cancel"},
    {"show in finder", "ico_Popout_folder_open"},
    {"clear", "ico_Popout_delete"},
};

// No value for a null entry and for one without a media item, so callers need a single check.
std::optional<std::string> mediaPath(const pal::Ref<ZNPPlayerItem>& item) {
  if (!item || !item->mediaItem()) {
    return std::nullopt;
  }
  return item->mediaItem()->filePath();
}

// The integer at the start of the text as the platform's integerValue reads it: optional blanks and sign,
// then digits; anything else is 0.
long long integerValue(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

pal::Ref<KVPPlaylistViewListViewController> KVPPlaylistViewListViewController::initWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& playerManager) {
  // Loading the view and following the manager both call sharedFrom(), which needs an object
  // already owned by a shared pointer; that is why this work is done here and not in the
  // constructor.
  auto controller = std::make_shared<KVPPlaylistViewListViewController>(PrivateTag{});
  // The manager first: loading the view fills the grid from its playlist (made after, a grid for a
  // playlist that already held entries stayed empty until the playlist changed).
  controller->playerManager_ = playerManager;
  controller->view();
  controller->followPlayerManager(playerManager);
  // The desktop's file manager shows a file unless a caller gives another way.
  controller->revealer_ = [](const std::string& path, const std::string&) {
    KVPDesktop::current()->revealFile(path);
  };
  return controller;
}

KVPPlaylistViewListViewController::~KVPPlaylistViewListViewController() {
  // The controller's monitor list is told about this object by address, so the entry has to go
  // before the object does.
  stopFollowingPlayerManager();
}

void KVPPlaylistViewListViewController::followPlayerManager(const pal::Ref<ZNPPlayerManager>& manager) {
  // Without a manager the helper is bound to no playlist, and its performDragOperation() then
  // answers false.
  draggingHelper_ =
      KVPPlaylistLocalFileDraggingHelper::initWithPlaylist(manager ? manager->playlist() : nullptr);
  if (manager && manager->playerController()) {
    manager->playerController()->addMonitor(sharedFrom<KVPPlaylistViewListViewController>(),
                                            ZNPPlayerMediaLoaderComponentKey);
    // Remembered separately so that the monitor is later taken off the very controller it was put
    // on, whatever the manager returns by then.
    monitoredController_ = manager->playerController();
  }
}

void KVPPlaylistViewListViewController::stopFollowingPlayerManager() {
  if (auto controller = monitoredController_.lock()) {
    // Passes the plain pointer because this also runs in the destructor, where a shared reference
    // to the object can no longer be made.
    controller->removeMonitor(this, ZNPPlayerMediaLoaderComponentKey);
  }
  monitoredController_.reset();
}

void KVPPlaylistViewListViewController::setPlayerManager(const pal::Ref<ZNPPlayerManager>& playerManager) {
  if (playerManager == playerManager_.lock()) {
    return;
  }
  // The helper and the loader monitor move with the manager: left behind, drops would go to the old
  // playlist and the now-playing marks would follow the old player.
  stopFollowingPlayerManager();
  playerManager_ = playerManager;
  followPlayerManager(playerManager);
  // Comes after playerManager_ is replaced, since the grid asks this object for its count and
  // cells, and the answers come from the manager's playlist.
  if (auto matrix = matrixView()) {
    matrix->reloadData();
  }
}

pal::Ref<ZNPPlaylist> KVPPlaylistViewListViewController::playlist() const {
  auto manager = playerManager();
  return manager ? manager->playlist() : nullptr;
}

// This method and the two after it change only the grid's cells, not the playlist, and do nothing
// while there is no grid.
void KVPPlaylistViewListViewController::addItems(std::size_t count) {
  if (auto matrix = matrixView()) {
    matrix->addCells(count);
  }
}

void KVPPlaylistViewListViewController::insertCells(std::size_t count, std::size_t index) {
  if (auto matrix = matrixView()) {
    matrix->insertCells(count, index);
  }
}

void KVPPlaylistViewListViewController::removeItemsAtIndexes(const pal::IndexSet& indexes) {
  if (auto matrix = matrixView()) {
    matrix->removeCellsAtIndexes(indexes);
  }
}

// ---- View ----

void KVPPlaylistViewListViewController::loadView() {
  auto scroll = std::make_shared<pal::ScrollView>(pal::Rect{0, 0, 480, kCellSize.height});
  scroll->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  // The grid lies on the page's dark gradient: its clip view must not paint the default white behind it.
  scroll->setDrawsBackground(false);
  auto matrix = MZRMatrixView::make(pal::Rect{{0, 0}, scroll->frame().size});
  auto self = sharedFrom<KVPPlaylistViewListViewController>();
  matrix->setDataSource(self);
  matrix->setDelegate(self);

  contextMenu_ = pal::Menu::make();
  contextMenu_->addItem(makeMenuItem(PlayTag, &KVPPlaylistViewListViewController::clickPlayMenuItem));
  contextMenu_->addItem(makeMenuItem(DeleteTag, &KVPPlaylistViewListViewController::clickDeleteMenuItem));
  contextMenu_->addItem(
      makeMenuItem(ShowInFinderTag, &KVPPlaylistViewListViewController::clickShowInFinderMenuItem));
  contextMenu_->addItem(makeMenuItem(ClearTag, &KVPPlaylistViewListViewController::clickClearMenuItem));
  KVPMenuAdditions::setDelegate(contextMenu_, self);
  // The menu belongs to the grid as a whole. Its items start with bare keys as titles and get
  // their text, images and rows when the menu opens.
  matrix->setMenu(contextMenu_);

  matrix->setCellViewSize(kCellSize);
  matrix->setCellViewSpacing(kCellSpacing);
  scroll->setDocumentView(matrix);
  matrixView_ = matrix;
  // Reloading follows the rest of the grid's setup because it needs the data source for the
  // entries and the cell size and spacing for their places.
  matrix->reloadData();
  setView(scroll);
}

void KVPPlaylistViewListViewController::viewDidLoad() {
  // File names come from drags outside the application; the second type carries an entry's index
  // when the grid's own cells are dragged.
  registeredDraggedTypes_ = {pal::kPasteboardTypeFileNames, KVPPlaylistItemPasteboardType};
}

// The handler holds the controller weakly: the controller owns the menu and the menu its items, so
// a strong capture would close a cycle. The tag doubles as the index into kMenuEntries, and the
// order of the table has to match it.
pal::Ref<pal::MenuItem> KVPPlaylistViewListViewController::makeMenuItem(
    MenuTag tag,
    void (KVPPlaylistViewListViewController::*action)(pal::MenuItem&)) {
  std::weak_ptr<KVPPlaylistViewListViewController> weak = sharedFrom<KVPPlaylistViewListViewController>();
  auto item = pal::MenuItem::make(
      kMenuEntries[tag].titleKey,
      [weak, action](pal::MenuItem& sender) {
        if (auto self = weak.lock()) {
          ((*self).*action)(sender);
        }
      },
      tag);
  item->setTarget(sharedFrom<KVPPlaylistViewListViewController>());
  return item;
}

// ---- Matrix view ----

bool KVPPlaylistViewListViewController::respondsTo(MZRMatrixViewDataSource::Operation operation) const {
  // The grid is told that nobody answers whether a single cell can be dropped on; drops are judged
  // in validateDrop() instead.
  return operation != MZRMatrixViewDataSource::Operation::IsCellAtIndexCanDropOn;
}

bool KVPPlaylistViewListViewController::respondsTo(MZRMatrixViewDelegate::Operation) const {
  return true;
}

std::size_t KVPPlaylistViewListViewController::numberOfItemsInMatrixView(MZRMatrixView&) {
  auto list = playlist();
  return list ? list->count() : 0;
}

// Supplies the cell for one index, recycled if the grid has one to spare. The view model is made
// anew each time, so a recycled cell carries no marks over from its last entry; the marks are
// worked out from the player and the grid's selection. An index without an entry gives null.
pal::Ref<pal::View> KVPPlaylistViewListViewController::viewAtIndex(MZRMatrixView& matrixView,
                                                                   std::size_t index) {
  auto list = playlist();
  auto entry = list ? list->playerItemAtIndex(index) : nullptr;
  if (!entry) {
    return nullptr;
  }
  auto cell =
      std::dynamic_pointer_cast<KVPPlaylistItemView>(matrixView.makeViewWithIdentifier(kCellIdentifier));
  // The size is only a starting value; the grid was given the real cell size in loadView().
  if (!cell) {
    cell = std::make_shared<KVPPlaylistItemView>(pal::Rect{0, 0, 50, 50});
    cell->setIdentifier(kCellIdentifier);
  }
  auto model = KVPPlaylistItemViewModel::initWithPlayerItem(entry);
  cell->setViewModel(model);
  auto manager = playerManager();
  const auto current = manager ? manager->playerController()->currentPlayerItem() : nullptr;
  // Compares the objects themselves, so another entry for the same file isn't marked. A null
  // current item never matches, as the entry was checked above.
  model->setIsPlaying(current == entry);
  const auto& selection = matrixView.selectedCellIndexs();
  model->setIsSelected(selection && selection->containsIndex(index));
  cell->setTarget(sharedFrom<KVPPlaylistViewListViewController>());
  // The name has to be the one performAction() compares with, or the play button does nothing.
  cell->setAction("clickPlayButton:");
  return cell;
}

template <class Body>
void KVPPlaylistViewListViewController::forEachExistingCell(Body body) {
  auto matrix = matrixView();
  auto list = playlist();
  if (!matrix || !list) {
    return;
  }
  // The count is read once, so the body must not add or remove entries.
  const std::size_t count = list->count();
  for (std::size_t index = 0; index < count; ++index) {
    // An index without a cell is passed over; its marks are set in viewAtIndex() when a cell is
    // made for it.
    auto cell = std::dynamic_pointer_cast<KVPPlaylistItemView>(matrix->cellViewAtIndex(index, false));
    if (cell && cell->viewModel()) {
      body(index, *cell->viewModel());
    }
  }
}

void KVPPlaylistViewListViewController::selectionDidChange(MZRMatrixView&,
                                                           const std::optional<pal::IndexSet>& indexes) {
  forEachExistingCell([&](std::size_t index, KVPPlaylistItemViewModel& model) {
    model.setIsSelected(indexes && indexes->containsIndex(index));
  });
}

// Takes the entry from the cell's model and not from the index, so what plays is what the cell
// shows even if the list has shifted.
void KVPPlaylistViewListViewController::didDoubleClickAtIndex(MZRMatrixView&, std::size_t, pal::View* view) {
  auto* cell = dynamic_cast<KVPPlaylistItemView*>(view);
  if (cell && cell->viewModel()) {
    loadEntry(cell->viewModel()->playerItem());
  }
}

void KVPPlaylistViewListViewController::loadEntry(const pal::Ref<ZNPPlayerItem>& item) {
  if (auto manager = playerManager()) {
    manager->playerController()->loadPlayerItem(item);
  }
}

pal::Ref<pal::PasteboardWriting> KVPPlaylistViewListViewController::pasteboardWriterForCell(
    MZRMatrixView&,
    std::size_t index) {
  auto list = playlist();
  if (!list || index >= list->allItems().size()) {
    return nullptr;
  }
  auto item = pal::PasteboardItem::make();
  // The index travels as decimal text, "3" for the fourth entry, and acceptReorder() turns it back
  // into a number. It describes the list at the start of the drag, which is why it is checked
  // again at the drop.
  item->setString(std::to_string(index), KVPPlaylistItemPasteboardType);
  return item;
}

unsigned KVPPlaylistViewListViewController::validateDrop(MZRMatrixView& matrixView,
                                                         pal::DraggingInfo& info,
                                                         std::size_t,
                                                         pal::TableViewDropOperation) {
  // A drag is the grid's own when its source is this very view; it then moves an entry. Other
  // drags are judged by the file helper.
  if (info.draggingSource().get() == &matrixView) {
    return pal::DragOperationMove;
  }
  return draggingHelper_ ? draggingHelper_->draggingUpdated(info) : pal::DragOperationNone;
}

bool KVPPlaylistViewListViewController::acceptDrop(MZRMatrixView& matrixView,
                                                   pal::DraggingInfo& info,
                                                   std::size_t cell,
                                                   pal::TableViewDropOperation) {
  // The same test as in validateDrop(), so that a drag announced as a move isn't handled as a file
  // drop.
  if (info.draggingSource().get() == &matrixView) {
    return acceptReorder(matrixView, info, cell);
  }
  return draggingHelper_ && draggingHelper_->performDragOperation(info, cell);
}

// Moves one entry: the first pasteboard item that names a valid source other than the drop
// position is used, and the loop ends there. With five entries and a drop at 1, the items "7", "1"
// and "3" give a move of entry 3, because 7 is past the end and 1 is already in place. A move the
// playlist refuses makes the whole drop fail, and the grid is then left as it was.
bool KVPPlaylistViewListViewController::acceptReorder(MZRMatrixView& matrixView,
                                                      pal::DraggingInfo& info,
                                                      std::size_t dropIndex) {
  auto list = playlist();
  const auto& pasteboard = info.draggingPasteboard();
  if (!list || !pasteboard) {
    return false;
  }
  const std::size_t count = list->count();
  for (const auto& item : pasteboard->pasteboardItems()) {
    const auto text = item->stringForType(KVPPlaylistItemPasteboardType);
    if (!text) {
      continue;
    }
    const long long source = integerValue(*text);
    // An index that is not an entry of the list now is no source of a move.
    if (source < 0 || static_cast<unsigned long long>(source) >= count) {
      continue;
    }
    if (static_cast<std::size_t>(source) == dropIndex) {
      continue;
    }
    if (!list->movePlayerItemsAtIndexes(pal::IndexSet(static_cast<std::size_t>(source)), dropIndex)) {
      return false;
    }
    matrixView.reloadData();
    return true;
  }
  return false;
}

// ---- Now playing ----

void KVPPlaylistViewListViewController::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                             const ZNPPlayerActor&) {
  if (message.aspect() != 0) {
    return;
  }
  const bool loading = message.actionType() == ZNPPlayerLoadMediaActionType;
  const bool unloading = message.actionType() == ZNPPlayerUnloadMediaActionType;
  if (!loading && !unloading) {
    return;
  }
  // Cells and their models belong to the main thread, so only the kind of action is captured and
  // the refresh is handed over.
  pal::MainThread::run(
      sharedFrom<KVPPlaylistViewListViewController>(),
      [unloading](KVPPlaylistViewListViewController& self) { self.refreshPlayingMarks(unloading); });
}

// Recomputes the mark of each existing cell instead of moving it from one to another, so a missed
// message can't leave two marks behind. While unloading, the controller isn't asked for its
// current item at all and the marks are all cleared.
void KVPPlaylistViewListViewController::refreshPlayingMarks(bool unloading) {
  auto manager = playerManager();
  const auto current = manager && !unloading ? manager->playerController()->currentPlayerItem() : nullptr;
  forEachExistingCell([&](std::size_t, KVPPlaylistItemViewModel& model) {
    model.setIsPlaying(!unloading && current && current == model.playerItem());
  });
}

// ---- Context menu ----

void KVPPlaylistViewListViewController::menuWillOpen(pal::Menu& menu) {
  // Menus other than the context menu are left untouched.
  if (&menu != contextMenu_.get()) {
    return;
  }
  for (const auto& item : menu.items()) {
    validateMenuItem(item);
  }
}

// Brings one item up to date just before it is shown and answers whether it is to be visible. An
// item of another menu isn't changed, and the answer for it is its own enabled state. For the
// context menu the title, image, hidden flag and enabled state are set first, because the row
// built afterwards copies the title and enabled state only once.
bool KVPPlaylistViewListViewController::validateMenuItem(const pal::Ref<pal::MenuItem>& item) {
  if (!item) {
    return false;
  }
  if (item->menu() != contextMenu_.get()) {
    return item->isEnabled();
  }
  const int tag = item->tag();
  // Guards the table access below: a tag outside the range has no entry in kMenuEntries.
  const bool known = tag >= PlayTag && tag <= ClearTag;
  if (known) {
    const MenuEntry& entry = kMenuEntries[tag];
    item->setTitle(localized(entry.titleKey));
    KVPMenuItemAppearance::setImage(item,
                                    KVPBundleImage::imageNamed(std::string(entry.imageBase) + "_normal"));
    const auto selection = selectedIndexes();
    const bool nothingSelected = !selection || selection->isEmpty();
    // Clearing concerns the whole playlist and needs no selection; the other three act on selected
    // entries. With nothing selected, only the clear item is left in the menu.
    KVPMenuItemAppearance::setHidden(item, tag != ClearTag && nothingSelected);
    if (tag == ShowInFinderTag) {
      item->setEnabled(anyValidListItemSelected());
    }
  }
  const bool hidden = KVPMenuItemAppearance::isHidden(*item);
  if (!hidden) {
    auto view = KVPPlaylistViewContextMenuItemView::initWithMenuItem(*item);
    if (known) {
      const std::string base = kMenuEntries[tag].imageBase;
      view->setImage(KVPBundleImage::imageNamed(base + "_normal"));
      view->setHighlightImage(KVPBundleImage::imageNamed(base + "_hover"));
    }
    KVPMenuAdditions::setView(item, view);
  } else {
    // A hidden item gives up its row, which would otherwise keep the title and state of an earlier
    // opening.
    KVPMenuAdditions::setView(item, nullptr);
  }
  return !hidden;
}

void KVPPlaylistViewListViewController::willHighlightItem(pal::Menu& menu,
                                                          const pal::Ref<pal::MenuItem>& item) {
  for (const auto& each : menu.items()) {
    if (auto view =
            std::dynamic_pointer_cast<KVPPlaylistViewContextMenuItemView>(KVPMenuAdditions::view(*each))) {
      // A null item matches none of the entries, so the highlight is taken off each row.
      view->updateHighlightState(each == item);
    }
  }
}

// One selected entry whose file exists is enough, so a mixed selection still enables the item.
bool KVPPlaylistViewListViewController::anyValidListItemSelected() {
  auto list = playlist();
  const auto selection = selectedIndexes();
  if (!list || !selection) {
    return false;
  }
  const auto items = list->allItems();
  for (std::size_t index : *selection) {
    // The selection belongs to the grid and may name an index the list no longer has.
    if (index >= items.size()) {
      continue;
    }
    const auto path = mediaPath(items[index]);
    if (path && pal::FileUtils::fileExists(*path)) {
      return true;
    }
  }
  return false;
}

// No value when there is no grid or the grid reports no selection. A selection can also be present
// but empty, so callers that need an index must allow for both.
std::optional<pal::IndexSet> KVPPlaylistViewListViewController::selectedIndexes() const {
  auto matrix = matrixView();
  return matrix ? matrix->selectedCellIndexs() : std::nullopt;
}

void KVPPlaylistViewListViewController::clickPlayMenuItem(pal::MenuItem&) {
  std::weak_ptr<KVPPlaylistViewListViewController> weak = sharedFrom<KVPPlaylistViewListViewController>();
  // The work is put off until the menu's action has returned. The list and the selection are read
  // only then, and a controller that has gone by that time means nothing happens.
  pal::DispatchQueue::main()->async([weak] {
    auto self = weak.lock();
    auto list = self ? self->playlist() : nullptr;
    const auto selection = self ? self->selectedIndexes() : std::nullopt;
    if (!list || !selection) {
      return;
    }
    const auto items = list->allItems();
    for (std::size_t index : *selection) {
      if (index < items.size()) {
        self->loadEntry(items[index]);
        // The player holds one entry at a time, so the first selected index that still names an
        // entry is loaded and the rest are ignored.
        return;
      }
    }
  });
}

// Removes the selected entries in two steps. If the current entry is among them, the player is
// first made to unload it, so that it doesn't go on with an entry the list no longer has. Then the
// selection is read and checked against the list a second time, and only what it names at that
// point is removed. With five entries and 1 and 7 selected, only 1 passes the check.
void KVPPlaylistViewListViewController::clickDeleteMenuItem(pal::MenuItem&) {
  std::weak_ptr<KVPPlaylistViewListViewController> weak = sharedFrom<KVPPlaylistViewListViewController>();
  pal::DispatchQueue::main()->async([weak] {
    auto self = weak.lock();
    auto manager = self ? self->playerManager() : nullptr;
    auto list = self ? self->playlist() : nullptr;
    auto selection = self ? self->selectedIndexes() : std::nullopt;
    if (!manager || !list || !selection || selection->isEmpty()) {
      return;
    }
    // Only indexes that still name entries: the list may have shrunk since the menu was opened.
    const std::size_t count = list->count();
    pal::IndexSet valid;
    for (std::size_t index : *selection) {
      if (index < count) {
        valid.addIndex(index);
      }
    }
    if (valid.isEmpty()) {
      return;
    }
    const auto current = manager->playerController()->currentPlayerItem();
    if (const auto doomed = list->playerItemsAtIndexes(valid)) {
      for (const auto& item : *doomed) {
        // Without a current entry there is nothing to unload, and one match is enough because a
        // single entry is current.
        if (current && item == current) {
          manager->playerController()->loadPlayerItem(nullptr);
          break;
        }
      }
    }
    // Read again: unloading may have changed what is selected or listed.
    selection = self->selectedIndexes();
    const std::size_t countNow = list->count();
    pal::IndexSet remove;
    // value_or() returns a set of its own, which the loop keeps alive; a selection that has gone
    // meanwhile counts as empty.
    for (std::size_t index : selection.value_or(pal::IndexSet())) {
      if (index < countNow) {
        remove.addIndex(index);
      }
    }
    // The unloading may have left nothing to remove, and the playlist isn't called then.
    if (!remove.isEmpty()) {
      list->removePlayerItemsAtIndexes(remove);
    }
  });
}

// Makes one call for each selected entry that has a file path, and passes over entries without
// one. Unlike the other menu actions it runs at once, so the selection is the one at the click.
void KVPPlaylistViewListViewController::clickShowInFinderMenuItem(pal::MenuItem&) {
  auto list = playlist();
  const auto selection = selectedIndexes();
  if (!list || !selection) {
    return;
  }
  const auto items = list->allItems();
  for (std::size_t index : *selection) {
    if (index >= items.size()) {
      continue;
    }
    const auto path = mediaPath(items[index]);
    if (!path) {
      continue;
    }
    // The revealer can be replaced by a caller and may be empty; calling an empty one would throw,
    // so the path is logged instead.
    if (revealer_) {
      revealer_(*path, "");
    } else {
      MZR_LOG_WARN("no file manager to show '" + *path + "' in");
    }
  }
}

// Removes nothing itself: the confirmation and the clearing are left to the object held in
// clearing_. That reference is weak, and once its object has gone the playlist stays as it is and
// only a warning is logged.
void KVPPlaylistViewListViewController::clickClearMenuItem(pal::MenuItem&) {
  std::weak_ptr<KVPPlaylistViewListViewController> weak = sharedFrom<KVPPlaylistViewListViewController>();
  pal::DispatchQueue::main()->async([weak] {
    auto self = weak.lock();
    auto list = self ? self->playlist() : nullptr;
    if (!list) {
      return;
    }
    auto clearing = self->clearing_.lock();
    if (!clearing) {
      MZR_LOG_WARN("the playlist grid has nothing to clear the playlist with");
      return;
    }
    const auto& view = self->view();
    // A null window is passed on when the view isn't in one.
    clearing->removeAllPlayerItemsWithConfirmSheetForWindow(*list, view ? view->window() : nullptr);
  });
}

// Loads the entry of the cell the button sits in. Both the controller and the button are held
// weakly until the main queue gets to the work, and the cell is looked up only then, so a button
// that is no longer inside a cell loads nothing.
void KVPPlaylistViewListViewController::clickPlayButton(pal::Control& sender) {
  std::weak_ptr<KVPPlaylistViewListViewController> weak = sharedFrom<KVPPlaylistViewListViewController>();
  std::weak_ptr<pal::Control> button = std::static_pointer_cast<pal::Control>(sender.shared_from_this());
  pal::DispatchQueue::main()->async([weak, button] {
    auto self = weak.lock();
    auto sender = button.lock();
    if (!self || !sender) {
      return;
    }
    auto* cell = KVPPlaylistItemViewButton::enclosingPlaylistItemView(*sender);
    if (cell && cell->viewModel()) {
      self->loadEntry(cell->viewModel()->playerItem());
    }
  });
}

// Maps the action name set on the cells to its method. The answer false tells the caller that the
// name isn't handled here.
bool KVPPlaylistViewListViewController::performAction(std::string_view action, pal::Control& sender) {
  if (action == "clickPlayButton:") {
    clickPlayButton(sender);
    return true;
  }
  return false;
}
