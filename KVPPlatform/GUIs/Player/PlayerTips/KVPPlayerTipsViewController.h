#pragma once
// KVPPlayerTipsViewController: the one-line tips of the player screen. A translucent box near the top left
// of the video shows what just changed (volume, mute, seek target, rate, picture, audio track, subtitles,
// a screenshot on the clipboard, pin on top, incognito mode, play mode) and closes 3 seconds after the
// latest tip; a load takes it away at once. It hears the player core as a monitor, the pin notification,
// the tip-request notification, the incognito preference and the manager's play mode. Messages arrive on
// any thread; the box and its label change only on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageObserver.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "KVPPlatform/GUIs/Player/PlayerWindowNotifications.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/TextField.h"
#include "pal/ui/ViewController.h"

class ZNPPlayerController;

class KVPPlayerTipsViewController : public pal::ViewController,
                                    public ZNPPlayerMonitor,
                                    public KVPPStorageObserver {
 public:
  // The layout this controller stands for; loadView builds it in code.
  static constexpr const char* kLayoutName = "KVPPlayerTipsViewController";
  // How long a tip stays, in seconds.
  static constexpr double kTipDuration = 3.0;
  static constexpr double kBoxHeight = 30;
  // Room beside the label, the change of label width that resizes the box, and the box's place: from the
  // left edge, below the top edge, and its margin to the window's width.
  static constexpr double kLabelPadding = 80;
  static constexpr double kResizeThreshold = 10;
  static constexpr double kLeftInset = 15;
  // Below the player's 40-point title bar with a 10-point gap, so a tip never runs under the title bar
  // while both show.
  static constexpr double kTopInset = 50;
  static constexpr double kWindowMargin = 20;

  // Keeps the context weakly and registers every source of tips.
  static pal::Ref<KVPPlayerTipsViewController> initWithPlayerContext(
      const std::shared_ptr<KVPPlayerContext>& context);
  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  KVPPlayerTipsViewController(PrivateTag, const std::shared_ptr<KVPPlayerContext>& context);
  // Ends every observation it started; its monitors are held weakly by the player core.
  ~KVPPlayerTipsViewController() override;

  // The box (a coloured view) holding the label.
  void loadView() override;
  // The box's looks, frame-change posting and the resize observation of every window.
  void viewDidLoad() override;

  // Shows the tip (nothing for an empty one) in the player content view and (re)starts the close timer.
  void showLabelTip(const std::string& tip);
  // Sizes the box to the label and places it at the top left of the player content view.
  void viewFrameResize();

  // "%02ld:%02ld:%02ld" of the milliseconds, each part truncated.
  static std::string timeString(double milliseconds);

  // ---- Sources ----
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receivePropertyMessage(const ZNPPlayerPropertyMessage&, const ZNPPlayerActor&) override {}
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;
  void windowFontTopDidChanged(const pal::Notification& notification);
  void showTipNotifycation(const pal::Notification& notification);
  void windowDidResize(const pal::Notification& notification);
  void observePreferenceValueKey(KVPPStorageSpace& space,
                                 const pal::Ref<KVPPStorageManager>& manager,
                                 const std::string& key,
                                 const pal::Dictionary& change) override;
  // The play mode of the observed manager changed to mode.
  void playModeDidChange(const pal::Object& manager, const pal::Value& mode);

  // The tip for an action message, or nothing; reads the values it names on the calling thread.
  std::optional<std::string> tipForActionMessage(const ZNPPlayerActionMessage& message) const;

  const pal::Ref<pal::TextField>& tipTextField() const { return tipTextField_; }
  std::shared_ptr<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }
  // Whether the box is in the player content view.
  bool isShowingTip();

  std::string className() const override { return "KVPPlayerTipsViewController"; }

 private:
  class StorageForwarder;

  void registerPlayerMonitor();
  void removeTipFromSuperview();
  void closeTimerFired(std::uint64_t generation);
  pal::Ref<ZNPPlayerController> playerController() const;

  std::weak_ptr<KVPPlayerContext> playerContext_;
  pal::Ref<pal::TextField> tipTextField_;
  // The latest close timer; an earlier one that fires finds another generation and does nothing.
  pal::RunLoop::Timer closeTimer_;
  std::uint64_t closeTimerGeneration_ = 0;
  pal::ObservationToken windowTopObservation_;
  pal::ObservationToken showTipObservation_;
  pal::ObservationToken windowResizeObservation_;
  pal::ObservationToken playModeObservation_;
  // The storage space holds its observers strongly: it holds this forwarder, which holds the controller
  // weakly, so the controller can go and take the observation with it.
  std::shared_ptr<StorageForwarder> storageForwarder_;
};
