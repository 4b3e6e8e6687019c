#pragma once
// KVPPlaylistViewToolBarController: the playlist toolbar: an add button, a play-mode (loop) button and
// previous-page and next-page buttons that page the grid's scroll view. The playlist page shows only the
// page buttons, the player's playlist panel all four. Main thread only.

#include <cstdint>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPPlatform/GUIs/Playlist/ToolBar/KVPPlaylistToolBarButton.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Control.h"
#include "pal/ui/ScrollView.h"
#include "pal/ui/ViewController.h"

class KVPPlaylistViewToolBarController : public pal::ViewController, public pal::ActionTarget {
 public:
  // resizeWithButtons bits.
  enum ButtonMask : unsigned {
    AddButtonMask = 1u << 0,
    LoopButtonMask = 1u << 1,
    LeftScrollButtonMask = 1u << 2,
    RightScrollButtonMask = 1u << 3,
  };
  static constexpr double kButtonGap = 15;
  static constexpr double kButtonSize = 24;
  static constexpr char kPlayModeReportParentName[] = "播放顺序";

  // Despite its name the first argument is the player manager (play mode and playlist); the second is the
  // scroll view the page buttons page, whose scrolling and resizing re-evaluate those buttons.
  static pal::Ref<KVPPlaylistViewToolBarController> initWithPlaylist(
      const pal::Ref<ZNPPlayerManager>& playerManager,
      const pal::Ref<pal::ScrollView>& playlistScrollView);

  // Shows the buttons whose bits are set, from x 0 in the order add, loop, previous, next, 15 points
  // apart; the view takes their width.
  void resizeWithButtons(unsigned mask);
  // The loop button's look, tool tip and report name for play modes 1 to 3; other modes keep the look.
  void updateLoopButtonImage();
  // Previous page while the grid is scrolled away from its start, next page while more lies to the right.
  void enableLeftRightScrollButton();

  // Opens the media open panel as a sheet on the toolbar's window; confirmed files are appended to the
  // playlist without playing.
  void clickAddButton();
  // Play mode 1 -> 2 -> 3 -> 1; other modes stay.
  void clickLoopButton();
  void clickLeftScrollButton();
  void clickRightScrollButton();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear() override;
  void viewWillDisappear() override;
  bool performAction(std::string_view action, pal::Control& sender) override;

  pal::Ref<KVPPlaylistToolBarButton> addButton() const { return addButton_.lock(); }
  pal::Ref<KVPPlaylistToolBarButton> loopButton() const { return loopButton_.lock(); }
  pal::Ref<KVPPlaylistToolBarButton> leftScrollButton() const { return leftScrollButton_.lock(); }
  pal::Ref<KVPPlaylistToolBarButton> rightScrollButton() const { return rightScrollButton_.lock(); }
  pal::Ref<pal::ScrollView> scrollView() const { return scrollView_.lock(); }
  pal::Ref<ZNPPlayerManager> playerManager() const { return playerManager_.lock(); }
  pal::Ref<ZNPPlaylist> playlist() const;
  // The open panel while its sheet is up (and after a cancel, until the next add).
  const pal::Ref<KVPOpenPanel>& openPanel() const { return openPanel_; }

  std::string className() const override { return "KVPPlaylistViewToolBarController"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  explicit KVPPlaylistViewToolBarController(PrivateTag) {}

 private:
  void scrollDocumentTo(double x);

  pal::Weak<ZNPPlayerManager> playerManager_;
  pal::Weak<pal::ScrollView> scrollView_;
  pal::Weak<KVPPlaylistToolBarButton> addButton_;
  pal::Weak<KVPPlaylistToolBarButton> loopButton_;
  pal::Weak<KVPPlaylistToolBarButton> leftScrollButton_;
  pal::Weak<KVPPlaylistToolBarButton> rightScrollButton_;
  pal::Ref<KVPOpenPanel> openPanel_;
  pal::ObservationToken scrollObservation_;
  pal::ObservationToken resizeObservation_;
  pal::ObservationToken playModeObservation_;
};
