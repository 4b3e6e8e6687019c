#pragma once
// KVPPlaylistViewListViewController: the playlist grid shared by the playlist page and the player's
// playlist panel. It answers the matrix view from the player manager's current playlist (keeping no copy),
// gives each visible entry a cell with a fresh view model, marks the selected and the playing entry, plays
// on double click or the cell's play button, reorders entries by drag, inserts dropped media files and
// offers a context menu (play, delete, show in the file manager, clear). Main thread only, except that
// the player core may deliver its load and unload notices on the engine's thread.

#include <functional>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuDelegate.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistClearing.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistLocalFileDraggingHelper.h"
#include "KVPView/MatrixView/MZRMatrixView.h"
#include "pal/ui/Control.h"
#include "pal/ui/Menu.h"
#include "pal/ui/ViewController.h"

class KVPPlaylistItemView;

// The pasteboard type of a cell dragged inside the grid; its value is the entry's index as decimal text.
inline constexpr char KVPPlaylistItemPasteboardType[] = "com.wexmoor.kivoplayermac.playlist.item";

class KVPPlaylistViewListViewController : public pal::ViewController,
                                          public MZRMatrixViewDataSource,
                                          public MZRMatrixViewDelegate,
                                          public ZNPPlayerMonitor,
                                          public KVPMenuDelegate,
                                          public pal::ActionTarget {
 public:
  static constexpr pal::Size kCellSize{154, 165};
  static constexpr pal::Size kCellSpacing{6, 0};
  static constexpr char kCellIdentifier[] = "cell";
  // Context-menu tags.
  enum MenuTag { PlayTag = 0, DeleteTag = 1, ShowInFinderTag = 2, ClearTag = 3 };

  // Makes the view, keeps the manager, makes the dragging helper for its current playlist and follows the
  // manager's media loader.
  static pal::Ref<KVPPlaylistViewListViewController> initWithPlayerManager(
      const pal::Ref<ZNPPlayerManager>& playerManager);
  ~KVPPlaylistViewListViewController() override;

  pal::Ref<ZNPPlayerManager> playerManager() const { return playerManager_.lock(); }
  // Another manager replaces the stored one: the dragging helper follows its playlist, the loader of its
  // controller is followed in place of the old one, and the grid reloads.
  void setPlayerManager(const pal::Ref<ZNPPlayerManager>& playerManager);
  // The manager's current playlist.
  pal::Ref<ZNPPlaylist> playlist() const;

  // After the playlist appended count entries, inserted count entries at index, or removed the indexes.
  void addItems(std::size_t count);
  void insertCells(std::size_t count, std::size_t index);
  void removeItemsAtIndexes(const pal::IndexSet& indexes);

  MZRMatrixView* matrixView() const { return matrixView_.lock().get(); }
  void setMatrixView(const pal::Ref<MZRMatrixView>& matrixView) { matrixView_ = matrixView; }
  const pal::Ref<KVPPlaylistLocalFileDraggingHelper>& draggingHelper() const { return draggingHelper_; }
  void setDraggingHelper(pal::Ref<KVPPlaylistLocalFileDraggingHelper> helper) {
    draggingHelper_ = std::move(helper);
  }
  // The drag types the grid takes (set when the view has loaded).
  const std::vector<std::string>& registeredDraggedTypes() const { return registeredDraggedTypes_; }
  // The grid's context menu.
  const pal::Ref<pal::Menu>& contextMenu() const { return contextMenu_; }

  // The shell's confirmed clearing, used by the "clear" item; held weakly.
  void setPlaylistClearing(const std::shared_ptr<KVPPlaylistClearing>& clearing) { clearing_ = clearing; }
  // Shows a file in the desktop's file manager (path, root path); "show in finder" calls it.
  using FileRevealer = std::function<void(const std::string& path, const std::string& rootPath)>;
  void setFileRevealer(FileRevealer revealer) { revealer_ = std::move(revealer); }

  // View loading: a scroll view holding the matrix view, the context menu; viewDidLoad registers the drag
  // types.
  void loadView() override;
  void viewDidLoad() override;

  // Matrix view.
  std::size_t numberOfItemsInMatrixView(MZRMatrixView& matrixView) override;
  pal::Ref<pal::View> viewAtIndex(MZRMatrixView& matrixView, std::size_t index) override;
  void selectionDidChange(MZRMatrixView& matrixView, const std::optional<pal::IndexSet>& indexes) override;
  void didDoubleClickAtIndex(MZRMatrixView& matrixView, std::size_t index, pal::View* view) override;
  pal::Ref<pal::PasteboardWriting> pasteboardWriterForCell(MZRMatrixView& matrixView,
                                                           std::size_t index) override;
  unsigned validateDrop(MZRMatrixView& matrixView,
                        pal::DraggingInfo& info,
                        std::size_t proposedCell,
                        pal::TableViewDropOperation operation) override;
  bool acceptDrop(MZRMatrixView& matrixView,
                  pal::DraggingInfo& info,
                  std::size_t cell,
                  pal::TableViewDropOperation operation) override;
  // Every drop position is between cells.
  bool respondsTo(MZRMatrixViewDataSource::Operation operation) const override;
  bool respondsTo(MZRMatrixViewDelegate::Operation operation) const override;

  // Player monitor: the will-notices of load and unload move the now-playing marks.
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;

  // Context menu: titles, images, hidden and enabled states and row views by tag; true for a shown item.
  bool validateMenuItem(const pal::Ref<pal::MenuItem>& item);
  void willHighlightItem(pal::Menu& menu, const pal::Ref<pal::MenuItem>& item) override;
  // Validates every item of the grid's menu as it opens (the menu model has no validation pass of its own).
  void menuWillOpen(pal::Menu& menu) override;
  void clickPlayMenuItem(pal::MenuItem& sender);
  void clickDeleteMenuItem(pal::MenuItem& sender);
  void clickShowInFinderMenuItem(pal::MenuItem& sender);
  void clickClearMenuItem(pal::MenuItem& sender);
  // A cell's play button (the sender) was clicked.
  void clickPlayButton(pal::Control& sender);
  // Whether a selected entry's media file exists.
  bool anyValidListItemSelected();

  bool performAction(std::string_view action, pal::Control& sender) override;
  std::string className() const override { return "KVPPlaylistViewListViewController"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  explicit KVPPlaylistViewListViewController(PrivateTag) {}

 private:
  void followPlayerManager(const pal::Ref<ZNPPlayerManager>& manager);
  void stopFollowingPlayerManager();
  void refreshPlayingMarks(bool unloading);
  // The cells on screen, by index, without making any.
  template <class Body>
  void forEachExistingCell(Body body);
  void loadEntry(const pal::Ref<ZNPPlayerItem>& item);
  std::optional<pal::IndexSet> selectedIndexes() const;
  pal::Ref<pal::MenuItem> makeMenuItem(MenuTag tag,
                                       void (KVPPlaylistViewListViewController::*action)(pal::MenuItem&));
  bool acceptReorder(MZRMatrixView& matrixView, pal::DraggingInfo& info, std::size_t dropIndex);

  pal::Weak<ZNPPlayerManager> playerManager_;
  // The controller whose loader this grid follows (kept so that it is left even after a manager change).
  pal::Weak<ZNPPlayerController> monitoredController_;
  pal::Weak<MZRMatrixView> matrixView_;
  pal::Ref<KVPPlaylistLocalFileDraggingHelper> draggingHelper_;
  pal::Ref<pal::Menu> contextMenu_;
  std::vector<std::string> registeredDraggedTypes_;
  std::weak_ptr<KVPPlaylistClearing> clearing_;
  FileRevealer revealer_;
};
