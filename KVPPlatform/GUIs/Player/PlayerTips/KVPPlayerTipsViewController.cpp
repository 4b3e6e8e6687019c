/*
 * Turns player messages, notifications and preference changes into one line of text and shows it
 * in a box over the player content view. The sources all end in showLabelTip, which moves to the
 * main thread, attaches the box if it has no superview, sets the text, lays it out and starts a
 * close timer. Closing only detaches the box, so having a superview is what marks it as shown, and
 * the same box serves the next tip. The context is held weakly, and the manager, controller and
 * content view are looked up through it at each use and may be null.
 */
#include "KVPPlatform/GUIs/Player/PlayerTips/KVPPlayerTipsViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderControlView.h"
#include "KVPPlatform/GUIs/Player/PlayerTips/KVPPlayerTipItem.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "KVPView/View/MZRColoredView.h"
#include "pal/dispatch/MainThread.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Image.h"

namespace {

// A localized label followed by a number in a printf format ("%0.0f%%", "%0.1fX").
std::string labelWithNumber(const char* labelKey, const char* numberFormat, double number) {
  char text[64];
  // The format must hold exactly one conversion that takes a double: 75.4 with "%0.0f%%" gives
  // "75%", and 1.5 with "%0.1fX" gives "1.5X". Longer output is cut to the buffer.
  std::snprintf(text, sizeof text, numberFormat, number);
  return localized(labelKey) + text;
}

}  // namespace

class KVPPlayerTipsViewController::StorageForwarder : public KVPPStorageObserver {
 public:
  explicit StorageForwarder(pal::Weak<KVPPlayerTipsViewController> owner) : owner_(std::move(owner)) {}
  void observePreferenceValueKey(KVPPStorageSpace& space,
                                 const pal::Ref<KVPPStorageManager>& manager,
                                 const std::string& key,
                                 const pal::Dictionary& change) override {
    // The locked reference keeps the controller alive until the call returns.
    if (const auto owner = owner_.lock()) {
      owner->observePreferenceValueKey(space, manager, key, change);
    }
  }

 private:
  pal::Weak<KVPPlayerTipsViewController> owner_;
};

pal::Ref<KVPPlayerTipsViewController> KVPPlayerTipsViewController::initWithPlayerContext(
    const std::shared_ptr<KVPPlayerContext>& context) {
  auto controller = std::make_shared<KVPPlayerTipsViewController>(PrivateTag{}, context);
  // The view is loaded before any source is registered, because a tip may arrive right after
  // registration and showLabelTip uses tipTextField_ without a null check. Both steps also take a
  // shared reference to the controller, so they run after make_shared and not in the constructor.
  controller->view();
  controller->registerPlayerMonitor();
  return controller;
}

KVPPlayerTipsViewController::KVPPlayerTipsViewController(PrivateTag,
                                                         const std::shared_ptr<KVPPlayerContext>& context)
    : playerContext_(context) {}

KVPPlayerTipsViewController::~KVPPlayerTipsViewController() {
  closeTimer_.cancel();
  // The forwarder is created only in registerPlayerMonitor, so it is null for a controller that
  // never got that far.
  if (storageForwarder_) {
    KVPPStorageManager::shared()->removeStorageObserver(storageForwarder_, KVPPreferenceIncognitoState);
  }
}

void KVPPlayerTipsViewController::loadView() {
  // These sizes are starting values. viewFrameResize fits the label at each tip and changes the
  // box's width when needed, but it carries the box's height through, so kBoxHeight lasts.
  auto box = std::make_shared<MZRColoredView>(pal::Rect{0, 0, 200, kBoxHeight});
  tipTextField_ = std::make_shared<pal::TextField>(pal::Rect{0, 0, 200, 17});
  tipTextField_->setTextColor(pal::Color::whiteColor());
  tipTextField_->setFont(pal::Font::systemFont(13));
  tipTextField_->setAlignment(pal::TextAlignment::Center);
  box->addSubview(tipTextField_);
  setView(box);
}

void KVPPlayerTipsViewController::viewDidLoad() {
  if (auto* box = dynamic_cast<MZRColoredView*>(view().get())) {
    box->setBackgroundColor(pal::Color::deviceWhite(0, 0.35));
    box->setCornerRadius(4);
  }
  view()->setPostsFrameChangedNotifications(true);
  pal::Weak<KVPPlayerTipsViewController> weakSelf = sharedFrom<KVPPlayerTipsViewController>();
  // The box has no window yet at this point and gets one only when a tip is shown, so the
  // observation cannot be tied to one window; windowDidResize does the filtering.
  windowResizeObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      kWindowDidResizeNotification, nullptr, [weakSelf](const pal::Notification& notification) {
        if (const auto self = weakSelf.lock()) {
          self->windowDidResize(notification);
        }
      });
}

void KVPPlayerTipsViewController::registerPlayerMonitor() {
  const pal::Ref<KVPPlayerTipsViewController> self = sharedFrom<KVPPlayerTipsViewController>();
  // Monitors are added only in this call, so the context must already lead to a controller for
  // player messages to give tips. The other sources are registered regardless.
  if (const auto controller = playerController()) {
    for (const char* key :
         {ZNPPlayerMediaLoaderComponentKey, ZNPPlayerVolumeComponentKey, ZNPPlayerSubtitleComponentKey,
          ZNPPlayerPictureComponentKey, ZNPPlayerTimeComponentKey, ZNPPlayerRateComponentKey,
          ZNPPlayerAudioComponentKey, ZNPPlayerScreenshotComponentKey}) {
      controller->addMonitor(self, key);
    }
  }
  // The handlers capture this weak reference because their tokens are members: a strong capture
  // could let the controller keep itself alive through its own observations.
  pal::Weak<KVPPlayerTipsViewController> weakSelf = self;
  auto& center = pal::NotificationCenter::defaultCenter();
  windowTopObservation_ = center.addObserver(WindowTop::KVPPlayerNotifyDidChangeWindowTop, nullptr,
                                             [weakSelf](const pal::Notification& notification) {
                                               if (const auto strong = weakSelf.lock()) {
                                                 strong->windowFontTopDidChanged(notification);
                                               }
                                             });
  showTipObservation_ = center.addObserver(KVPPlayerNotificationShowTip, nullptr,
                                           [weakSelf](const pal::Notification& notification) {
                                             if (const auto strong = weakSelf.lock()) {
                                               strong->showTipNotifycation(notification);
                                             }
                                           });
  storageForwarder_ = std::make_shared<StorageForwarder>(weakSelf);
  KVPPStorageManager::shared()->addStorageObserver(storageForwarder_, KVPPreferenceIncognitoState);
  if (const auto context = playerContext()) {
    if (const auto manager = context->playerManager()) {
      playModeObservation_ = manager->addObserver(
          "playMode", pal::KeyValueObservingOptionNew,
          [weakSelf](pal::Object& object, const std::string&, const pal::KeyValueChange& change) {
            if (const auto strong = weakSelf.lock()) {
              strong->playModeDidChange(object, change.newValue);
            }
          });
    }
  }
}

pal::Ref<ZNPPlayerController> KVPPlayerTipsViewController::playerController() const {
  const auto context = playerContext();
  const auto manager = context ? context->playerManager() : nullptr;
  return manager ? manager->playerController() : nullptr;
}

bool KVPPlayerTipsViewController::isShowingTip() {
  const auto context = playerContext();
  const auto content = context ? context->playerContentView() : nullptr;
  // Compares with the content view the context has now, so a box sitting in some other view does
  // not count as showing.
  return content && view()->superview() == content.get();
}

void KVPPlayerTipsViewController::showLabelTip(const std::string& tip) {
  if (tip.empty()) {
    return;
  }
  // The text is captured by copy, so the caller's string need not outlive the call.
  pal::MainThread::run(sharedFrom<KVPPlayerTipsViewController>(), [tip](KVPPlayerTipsViewController& self) {
    const pal::Ref<pal::View>& box = self.view();
    // A box that is already up stays in place, and a second tip only changes its text and restarts
    // the time. Without a content view the tip is dropped before the timer or its generation is
    // touched.
    if (!box->superview()) {
      const auto context = self.playerContext();
      const auto content = context ? context->playerContentView() : nullptr;
      if (!content) {
        return;
      }
      content->addSubview(box);
    }
    // The order matters: viewFrameResize measures the text set here, and it needs the box to be
    // attached already to find the window that limits its width.
    self.tipTextField_->setStringValue(tip);
    self.viewFrameResize();
    // A new tip restarts the time; the earlier timer is left to run out on its own.
    const std::uint64_t generation = ++self.closeTimerGeneration_;
    pal::Weak<KVPPlayerTipsViewController> weakSelf = self.sharedFrom<KVPPlayerTipsViewController>();
    self.closeTimer_ = pal::RunLoop::main().scheduleTimer(
        std::chrono::duration_cast<pal::Clock::Duration>(std::chrono::duration<double>(kTipDuration)),
        [weakSelf, generation](pal::RunLoop::Timer&) {
          if (const auto strong = weakSelf.lock()) {
            strong->closeTimerFired(generation);
          }
        });
  });
}

void KVPPlayerTipsViewController::closeTimerFired(std::uint64_t generation) {
  // With a tip at 0 s (generation 1) and another at 2 s (generation 2), the first timer fires at 3
  // s, finds 2 and leaves the box; the second removes it at 5 s.
  if (generation == closeTimerGeneration_) {
    view()->removeFromSuperview();
  }
}

// Leaves the timer and its generation alone. If the timer fires later it finds the box already
// detached, and if a new tip came in between, the generation no longer matches and that tip stays.
void KVPPlayerTipsViewController::removeTipFromSuperview() {
  pal::MainThread::run(sharedFrom<KVPPlayerTipsViewController>(),
                       [](KVPPlayerTipsViewController& self) { self.view()->removeFromSuperview(); });
}

void KVPPlayerTipsViewController::viewFrameResize() {
  const pal::Ref<pal::View>& box = view();
  const pal::Size fitted = tipTextField_->intrinsicContentSize();
  tipTextField_->setFrameSize(fitted);
  const double labelWidth = fitted.width;
  const pal::Window* window = box->window();
  const double windowWidth = window ? window->frame().size.width : 0;
  const double boxWidth = box->frame().size.width;
  // A label 120 wide wants a box of 200: a box of 205 is within the threshold and stays, one of
  // 240 is resized. Small changes in text width therefore do not move the box's edge. A box wider
  // than its window is resized even when the label has not changed.
  if (std::fabs(labelWidth + kLabelPadding - boxWidth) > kResizeThreshold ||
      (window && boxWidth > windowWidth)) {
    double width = labelWidth + kLabelPadding;
    if (window) {
      // In a window 300 wide, a label of 260 asks for 340 and gets 280. The zero origin set below
      // is temporary; the last line of the method places the box.
      width = std::min(windowWidth - kWindowMargin, width);
    }
    box->setFrame({0, 0, std::trunc(width), box->frame().size.height});
  }
  // Read again, since the box may just have been resized.
  const pal::Rect boxFrame = box->frame();
  // The label spans the whole box and its centre alignment places the text across; only the height
  // is centred by hand, so a label 17 high in a box of 30 sits at y 6.5.
  tipTextField_->setFrame(
      {0, (boxFrame.size.height - fitted.height) / 2, boxFrame.size.width, fitted.height});
  const auto context = playerContext();
  const auto content = context ? context->playerContentView() : nullptr;
  const double contentHeight = content ? content->frame().size.height : 0;
  // y counts up from the bottom edge: in a content view 500 high, 500 - 30 - 50 puts the box at y
  // 420, with its top 50 below the top edge.
  box->setFrameOrigin({kLeftInset, contentHeight - boxFrame.size.height - kTopInset});
}

std::string KVPPlayerTipsViewController::timeString(double milliseconds) {
  // Uses the slider's formatter, so both write times the same way.
  return KVPPlayerSliderControlView::timeString(milliseconds);
}

std::optional<std::string> KVPPlayerTipsViewController::tipForActionMessage(
    const ZNPPlayerActionMessage& message) const {
  const std::string& type = message.actionType();
  // One action can send a message for each aspect: a subtitle load gives the loading tip at 0 and
  // the loaded tip at 1. Volume, mute and rate wait for 1 and read the value from the controller,
  // while a seek is reported at 0 with its target taken from the message body.
  const unsigned aspect = message.aspect();
  const auto controller = playerController();
  // Without a controller there is no tip at all, not even one with fixed text.
  if (!controller) {
    return std::nullopt;
  }
  if (type == ZNPPlayerVolumeActionType && aspect == 1) {
    return labelWithNumber("Tips Volumn", "%0.0f%%", PropertyConvenience::playVolumn(*controller));
  }
  if (type == ZNPPlayerMuteActionType && aspect == 1) {
    return localized(controller->valueForPropertyKey(ZNPPlayerMutedPropertyKey).boolValue() ? "Mute"
                                                                                            : "Unmute");
  }
  if (type == ZNPPlayerSeekActionType && aspect == 0) {
    const auto context = playerContext();
    const auto manager = context ? context->playerManager() : nullptr;
    // Seeks that the manager itself sends stay silent; those from other sources are shown.
    if (manager && message.source() == manager) {
      return std::nullopt;
    }
    const auto target = static_cast<float>(message.body().doubleValue());
    const auto duration =
        static_cast<float>(controller->valueForPropertyKey(ZNPPlayerMediaDurationPropertyKey).doubleValue());
    // Both values are milliseconds: a target of 65000 in a duration of 3600000 reads
    // "00:01:05/01:00:00".
    return timeString(target) + "/" + timeString(duration);
  }
  if (type == ZNPPlayerRateActionType && aspect == 1) {
    const auto rate =
        static_cast<float>(controller->valueForPropertyKey(ZNPPlayerRatePropertyKey).doubleValue());
    // The limits are matched by exact equality, the maximum first. A rate of 1.5 that is neither
    // limit gives the plain label followed by "1.5X".
    const char* label = rate == PropertyConvenience::playRateMaxValue(*controller)   ? "Tips Max Rate"
                        : rate == PropertyConvenience::playRateMinValue(*controller) ? "Tips Min Rate"
                                                                                     : "Tips Rate";
    return labelWithNumber(label, "%0.1fX", rate);
  }
  if (aspect == 1) {
    if (type == ZNPPlayerPictureClockwiseRotationActionType) {
      return localized("Rotate Right");
    }
    if (type == ZNPPlayerPictureAntiClockwiseRotationActionType) {
      return localized("Rotate Left");
    }
    if (type == ZNPPlayerPictureVerticalFlipActionType) {
      return localized("Flip Vertical");
    }
    if (type == ZNPPlayerPictureHorizontalFlipActionType) {
      return localized("Flip Horizontal");
    }
    if (type == ZNPPlayerPictureEnhanceActionType) {
      // A body that is not a bool counts as switched off.
      const bool on = message.body().isBool() && message.body().boolValue();
      return localized(on ? "Enable Quality Enhance" : "Disable Quality Enhance");
    }
    if (type == ZNPPlayerAudioTrackSwitchingActionType) {
      return localized("Tips Audio Track");
    }
    if (type == ZNPPlayerLoadSubtitleActionType) {
      return localized("Tips Subtitle Did Loaded");
    }
    if (type == ZNPPlayerScreenshotActionType) {
      // The did-message of a capture that gave no picture: the camera was clicked and nothing would
      // show otherwise (no file, no preview, no clipboard).
      if (!message.body().asObject<pal::Image>()) {
        return localized("Tips Screenshot Failed");
      }
      // A successful capture gets a tip only under save method 0; with other values the code runs
      // on to the empty result at the end.
      if (KVPPStorageManager::shared()
              ->preferenceValueForKey(KVPPreferenceScreenShotPictureSaveMethod)
              .intValue() == 0) {
        return localized("Tips Save To ShearPlate");
      }
    }
  }
  if (type == ZNPPlayerLoadSubtitleActionType && aspect == 0) {
    return localized("Tips Subtitle Loading");
  }
  return std::nullopt;
}

void KVPPlayerTipsViewController::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                       const ZNPPlayerActor&) {
  // Tested before the source check below, so a load clears the old tip even when an entry sent it.
  if (message.actionType() == ZNPPlayerLoadMediaActionType) {
    removeTipFromSuperview();
    return;
  }
  // Settings restored from an entry when it loads come with the entry as source: no tip for those.
  if (std::dynamic_pointer_cast<ZNPPlayerItem>(message.source())) {
    return;
  }
  if (const auto tip = tipForActionMessage(message)) {
    showLabelTip(*tip);
  }
}

void KVPPlayerTipsViewController::receiveErrorMessage(const ZNPPlayerErrorMessage& message,
                                                      const ZNPPlayerActor&) {
  // The component key is optional, and an absent one compares unequal, so only errors that name
  // the subtitle component give a tip.
  if (message.componentKey() == std::optional<std::string>(ZNPPlayerSubtitleComponentKey)) {
    showLabelTip(localized("Tips Subtitle Load Failed"));
  }
}

void KVPPlayerTipsViewController::windowFontTopDidChanged(const pal::Notification& notification) {
  const auto context = playerContext();
  const auto content = context ? context->playerContentView() : nullptr;
  pal::Window* window = content ? content->window() : nullptr;
  // The notification can come from any window. The content view's window is the one compared,
  // because the box itself has none while no tip is up.
  if (!window || notification.object.get() != static_cast<pal::Object*>(window)) {
    return;
  }
  // A refusal is handled first: the pin state read further down would otherwise be announced as if
  // the request had taken effect.
  const auto refused = notification.userInfo.find(WindowTop::kWindowTopUnavailableKey);
  if (refused != notification.userInfo.end() && refused->second.boolValue()) {
    showLabelTip(localized("Tip Pin Window Unavailable"));
    return;
  }
  showLabelTip(localized(WindowTop::fontTop(*window) ? "Tip Pin Window" : "Unpin Window"));
}

void KVPPlayerTipsViewController::showTipNotifycation(const pal::Notification& notification) {
  auto found = notification.userInfo.find(kShowTipNofityUserInfo);
  if (found == notification.userInfo.end()) {
    return;
  }
  // An entry of another class gives null here and is ignored; an item with empty text passes the
  // check below, but showLabelTip drops it.
  const auto item = found->second.asObject<KVPPlayerTipItem>();
  if (item && !item->tipView()) {
    showLabelTip(item->tip());
  }
}

void KVPPlayerTipsViewController::windowDidResize(const pal::Notification& notification) {
  // The box has a window only while it is attached, so resizes between tips are skipped; the next
  // tip does its own layout.
  const pal::Window* window = view()->window();
  if (window && notification.object.get() == static_cast<const pal::Object*>(window)) {
    viewFrameResize();
  }
}

void KVPPlayerTipsViewController::observePreferenceValueKey(KVPPStorageSpace&,
                                                            const pal::Ref<KVPPStorageManager>&,
                                                            const std::string& key,
                                                            const pal::Dictionary& change) {
  if (key != KVPPreferenceIncognitoState) {
    return;
  }
  auto found = change.find(KVPStorageChangeNewKey);
  // A change without a new value counts as leaving incognito mode.
  const bool on = found != change.end() && found->second.boolValue();
  showLabelTip(localized(on ? "Enter Incognito Mode" : "Exit Incognito Mode"));
}

void KVPPlayerTipsViewController::playModeDidChange(const pal::Object& manager, const pal::Value& mode) {
  const auto context = playerContext();
  const auto expected = context ? context->playerManager() : nullptr;
  // A change is announced only if the manager that sent it is still the context's manager,
  // compared by address.
  if (!expected || &manager != static_cast<const pal::Object*>(expected.get())) {
    return;
  }
  switch (static_cast<std::uint64_t>(mode.intValue())) {
    case ZNPPlayModeRepeatOne:
      showLabelTip(localized("Repeat Once"));
      break;
    case ZNPPlayModeRepeatList:
      showLabelTip(localized("Playlist Loop"));
      break;
    case ZNPPlayModeShuffle:
      showLabelTip(localized("Shuffle"));
      break;
    // Other play modes change without a tip.
    default:
      break;
  }
}
