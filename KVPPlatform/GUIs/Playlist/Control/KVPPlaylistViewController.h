#pragma once
// KVPPlaylistViewController: the playlist page, the main window's content while the playlist has entries
// and nothing is loaded. Over a dark gradient it shows a logo in the top-right corner and one band holding
// a large add button (the header) and the playlist grid, laid out by a single-line display mode; it follows
// the playlist and opens chosen files through the player manager. It keeps no manager of its own: the
// grid's is the page's. Main thread only.

#include <memory>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistContainerView.h"
#include "KVPPlatform/GUIs/Playlist/DisplayMode/KVPPlaylistViewDisplayElements.h"
#include "KVPPlatform/GUIs/Playlist/DisplayMode/KVPPlaylistViewDisplayMode.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewListViewController.h"
#include "KVPPlatform/GUIs/Playlist/ToolBar/KVPPlaylistViewToolBarController.h"
#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/View/MZRGradientView.h"
#include "pal/ui/Control.h"
#include "pal/ui/ImageView.h"
#include "pal/ui/ViewController.h"

class KVPPlaylistViewController : public pal::ViewController,
                                  public KVPPlaylistViewDisplayElements,
                                  public ZNPPlaylistDelegate,
                                  public pal::ActionTarget {
 public:
  static constexpr pal::Size kWindowMinSize{980, 552};
  static constexpr double kLogoMargin = 12;
  // Tall enough for the grid (165, centred 6 points above the band's middle), the 15-point gap and the
  // 24-point page buttons above it: at 230 the band's clip cut the buttons in half.
  static constexpr double kBandHeight = 260;
  static constexpr double kHeaderHeight = 165;

  // Makes the grid with the manager and follows the manager's playlist; the view loads on first use.
  static pal::Ref<KVPPlaylistViewController> initWithPlayerManager(const pal::Ref<ZNPPlayerManager>& manager);
  ~KVPPlaylistViewController() override;

  pal::Ref<ZNPPlayerManager> playerManager() const;
  void setPlayerManager(const pal::Ref<ZNPPlayerManager>& manager);
  pal::Ref<ZNPPlaylist> playlist() const;

  // Builds the header, logo, band and background; viewDidLoad and viewDidAppear stay overridable.
  void loadView() override;
  void viewDidLoad() override;
  // Keeps the window at least 980 x 552 and lays the band out.
  void viewDidAppear() override;

  // The grid follows the playlist; the band is laid out again.
  void didAdd(ZNPPlaylist& playlist,
              const std::vector<pal::Ref<ZNPPlayerItem>>& items,
              const pal::IndexSet& indexes) override;
  void didRemove(ZNPPlaylist& playlist,
                 const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                 const pal::IndexSet& indexes) override;
  // The grid reloads itself after a move.
  void didMove(ZNPPlaylist&, const pal::IndexSet&, std::int64_t) override {}

  // The header's and the toolbar add button's action: the media open panel as a sheet on the page's
  // window; confirmed files are opened (and the first played) on a later turn of the main queue.
  void clickAddButton();
  bool performAction(std::string_view action, pal::Control& sender) override;

  // The toolbar, made on first request over the grid's scroll view.
  const pal::Ref<KVPPlaylistViewToolBarController>& toolbar();
  // Display elements: the toolbar's view with its add and loop buttons hidden, the header, the grid.
  pal::Ref<pal::View> toolbarView() override;
  pal::Ref<pal::View> headerFixView() override;
  pal::Ref<pal::View> listView() override;

  pal::Ref<MZRHoverButton> addButton() const { return addButton_.lock(); }
  pal::Ref<pal::ImageView> logoImageView() const { return logoImageView_.lock(); }
  pal::Ref<MZRGradientView> backgroundColorView() const { return backgroundColorView_.lock(); }
  pal::Ref<KVPPlaylistContainerView> containerScrollView() const { return containerScrollView_.lock(); }
  KVPPlaylistViewDisplayMode* displayMode() const { return displayMode_.get(); }
  const pal::Ref<KVPPlaylistViewListViewController>& listViewController() const {
    return listViewController_;
  }
  // The open panel of the last add while it may still answer.
  const pal::Ref<KVPOpenPanel>& openPanel() const { return openPanel_; }

  // "addButton" answers the header, for the usage-report hooks that read it by key.
  pal::Value valueForKey(std::string_view key) const override;
  std::string className() const override { return "KVPPlaylistViewController"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  explicit KVPPlaylistViewController(PrivateTag) {}

 private:
  void layoutDisplayElements();

  pal::Weak<MZRHoverButton> addButton_;
  pal::Weak<pal::ImageView> logoImageView_;
  pal::Weak<MZRGradientView> backgroundColorView_;
  pal::Weak<KVPPlaylistContainerView> containerScrollView_;
  std::unique_ptr<KVPPlaylistViewDisplayMode> displayMode_;
  pal::Ref<KVPPlaylistViewToolBarController> toolbarController_;
  pal::Ref<KVPPlaylistViewListViewController> listViewController_;
  pal::Weak<ZNPPlaylist> followedPlaylist_;
  pal::Ref<KVPOpenPanel> openPanel_;
};
