#pragma once
// KVPPlayerPlaylistViewController: the playlist panel the player scene presents over the video: the grid
// on a dark translucent gradient with the full toolbar in its top-right corner (page buttons only while
// the grid is wider than the panel), a dismiss area that closes it on a click and a background menu that
// clears the playlist. It follows the playlist while hidden too, and keeps the window at least
// 550 x 322 while it is shown. Main thread only.

#include <optional>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuDelegate.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlayerPlaylistDismissControl.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistClearing.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewListViewController.h"
#include "KVPPlatform/GUIs/Playlist/ToolBar/KVPPlaylistViewToolBarController.h"
#include "KVPView/View/MZRGradientView.h"
#include "pal/ui/Control.h"
#include "pal/ui/Menu.h"
#include "pal/ui/ViewController.h"

class KVPPlayerPlaylistViewController : public pal::ViewController,
                                        public ZNPPlaylistDelegate,
                                        public KVPMenuDelegate,
                                        public pal::ActionTarget {
 public:
  static constexpr pal::Size kWindowMinSize{550, 322};
  static constexpr double kSideMargin = 30;
  static constexpr double kGridBottom = 7;
  static constexpr double kToolbarTop = 8;
  static constexpr double kContainerHeight = 220;

  // Makes the grid with the manager and follows the manager's playlist until released.
  static pal::Ref<KVPPlayerPlaylistViewController> initWithPlayerManager(
      const pal::Ref<ZNPPlayerManager>& manager);
  ~KVPPlayerPlaylistViewController() override;

  pal::Ref<ZNPPlayerManager> playerManager() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear() override;
  void viewDidAppear() override;
  void viewWillDisappear() override;

  // The grid at the container's left, as wide as it is while it fits (add and loop buttons), otherwise the
  // container less the margins (all four buttons); the toolbar in the top-right corner.
  void layoutDisplayElements();

  void didAdd(ZNPPlaylist& playlist,
              const std::vector<pal::Ref<ZNPPlayerItem>>& items,
              const pal::IndexSet& indexes) override;
  void didRemove(ZNPPlaylist& playlist,
                 const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                 const pal::IndexSet& indexes) override;
  void didMove(ZNPPlaylist&, const pal::IndexSet&, std::int64_t) override {}

  // Background menu: the "clear" row; items of other menus keep their own state.
  bool validateMenuItem(const pal::Ref<pal::MenuItem>& item);
  void menuWillOpen(pal::Menu& menu) override;
  void willHighlightItem(pal::Menu& menu, const pal::Ref<pal::MenuItem>& item) override;
  // Asks the shell's clearing to confirm and clear, at once.
  void clickClearMenuItem();
  // Asks the presenting parent to dismiss the panel when it presents it.
  void clickDismissButton();
  bool performAction(std::string_view action, pal::Control& sender) override;

  // The shell's confirmed clearing (held weakly); also handed to the grid for its own "clear" item.
  void setPlaylistClearing(const std::shared_ptr<KVPPlaylistClearing>& clearing);

  pal::Ref<KVPPlayerPlaylistDismissControl> dismissButton() const { return dismissButton_.lock(); }
  const pal::Ref<KVPPlaylistViewListViewController>& listViewController() const {
    return listViewController_;
  }
  const pal::Ref<KVPPlaylistViewToolBarController>& toolBarController() const { return toolBarController_; }
  pal::Ref<MZRGradientView> backgroundView() const { return backgroundView_.lock(); }
  pal::Ref<pal::View> containerView() const { return containerView_.lock(); }
  const std::optional<pal::Size>& windowMinSizeMemo() const { return windowMinSizeMemo_; }

  std::string className() const override { return "KVPPlayerPlaylistViewController"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  explicit KVPPlayerPlaylistViewController(PrivateTag) {}

 private:
  pal::Weak<KVPPlayerPlaylistDismissControl> dismissButton_;
  pal::Ref<KVPPlaylistViewListViewController> listViewController_;
  pal::Ref<KVPPlaylistViewToolBarController> toolBarController_;
  pal::Weak<MZRGradientView> backgroundView_;
  pal::Weak<pal::View> containerView_;
  std::optional<pal::Size> windowMinSizeMemo_;
  pal::Weak<ZNPPlaylist> followedPlaylist_;
  std::weak_ptr<KVPPlaylistClearing> clearing_;
  std::uint64_t containerFrameObserver_ = 0;
};
