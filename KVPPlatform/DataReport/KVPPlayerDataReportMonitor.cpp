/*
 * Follows one player and turns its messages into player reports and activity reports. Messages do
 * not send reports directly: they begin and complete numbered events in the play statistics, which
 * call this object back, and the callbacks send. Event 1 sends play event 0 when it is entered,
 * event 2 sends play event 1 when it completes, and event 7 sends play event 2, or 3 with an
 * error. The reports share a flow id, which stays the same until it is set anew.
 */
#include "KVPPlatform/DataReport/KVPPlayerDataReportMonitor.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"
#include "KVPEngine/DataReport/KVPDataReportPlayerCmd.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/UUID.h"

pal::Ref<KVPPlayerDataReportMonitor> KVPPlayerDataReportMonitor::monitorWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& manager,
    Sender sender) {
  if (!manager) {
    return nullptr;
  }
  auto monitor = std::make_shared<KVPPlayerDataReportMonitor>(manager, std::move(sender));
  // Both registrations need a shared reference to the monitor, which does not exist yet inside the
  // constructor. The statistics are observed first, so events caused by the first player message
  // already reach the callbacks.
  monitor->statistics_->addObserver(monitor);
  monitor->registerPlayerMonitor();
  return monitor;
}

KVPPlayerDataReportMonitor::KVPPlayerDataReportMonitor(const pal::Ref<ZNPPlayerManager>& manager,
                                                       Sender sender)
    : manager_(manager), statistics_(std::make_shared<MZRPlayStatistics>()), sender_(std::move(sender)) {}

void KVPPlayerDataReportMonitor::registerPlayerMonitor() {
  auto manager = manager_.lock();
  if (!manager) {
    return;
  }
  auto self = std::static_pointer_cast<ZNPPlayerMonitor>(sharedFrom<KVPPlayerDataReportMonitor>());
  // Two components are watched: one for the playing status, the other for loading, whose errors
  // end a play.
  manager->playerController()->addMonitor(self, ZNPPlayerStatusComponentKey);
  manager->playerController()->addMonitor(self, ZNPPlayerMediaLoaderComponentKey);
}

std::string KVPPlayerDataReportMonitor::flowId() {
  std::lock_guard lock(flowIdMutex_);
  // The id is made on first use: a UUID of 36 characters loses its four hyphens and becomes 32
  // lower-case ones. Setting an empty id makes the next call create a fresh one.
  if (flowId_.empty()) {
    flowId_ = pal::toLower(pal::replaceAll(pal::UUID().string(), "-", ""));
  }
  return flowId_;
}

void KVPPlayerDataReportMonitor::setFlowId(std::string flowId) {
  std::lock_guard lock(flowIdMutex_);
  flowId_ = std::move(flowId);
}

void KVPPlayerDataReportMonitor::send(const pal::Ref<MZRDataReportCmd>& cmd) {
  // A sender given at creation takes the place of the report service entirely.
  if (sender_) {
    sender_(cmd);
  } else {
    MZRDataReportResponder::sendDataReportWithCmd(sharedFrom<pal::Object>(), cmd);
  }
}

void KVPPlayerDataReportMonitor::sendPlayerCmd(std::int64_t playEvent, const pal::Ref<pal::Error>& error) {
  auto cmd = std::make_shared<KVPDataReportPlayerCmd>();
  const auto& data = cmd->data();
  data->setPlay_event(playEvent);
  auto manager = manager_.lock();
  // The manager may be gone by now; the report is still sent, without file name, extension and
  // duration.
  auto item = manager ? manager->currentPlayerItem() : nullptr;
  if (item) {
    data->setFilename(item->title());
    auto url = item->mediaItem() ? item->mediaItem()->URL() : std::nullopt;
    if (url) {
      data->setSExt(pal::pathExtension(url->lastPathComponent()));
    }
  }
  if (manager) {
    data->setDuration(
        manager->playerController()->valueForPropertyKey(ZNPPlayerMediaDurationPropertyKey).intValue());
  }
  if (error) {
    // Joins module, code and detail code with colons, so 1, 5 and 0 give "1:5:0". The casts match
    // the format, since the 64-bit type need not be long long on every platform.
    data->setErrcode(pal::format("%lld:%lld:%lld", static_cast<long long>(MZRError::module(*error)),
                                 static_cast<long long>(error->code()),
                                 static_cast<long long>(MZRError::detailCode(*error))));
  }
  data->setPlay_guid(flowId());
  // Only the two ending events, 2 without an error and 3 with one, carry the time played; the cast
  // drops any fraction of a second.
  if (playEvent == 2 || playEvent == 3) {
    data->setPlaytime(static_cast<std::int64_t>(statistics_->playReallyDurationSecond()));
  }
  send(cmd);
}

void KVPPlayerDataReportMonitor::sendActiveCmd() {
  auto cmd = std::make_shared<KVPDataReportActiveCmd>();
  cmd->data()->setType(0);
  auto manager = manager_.lock();
  if (auto item = manager ? manager->currentPlayerItem() : nullptr) {
    cmd->data()->setFilename(item->title());
  }
  send(cmd);
}

void KVPPlayerDataReportMonitor::begin(std::int64_t event) {
  statistics_->begainEvent(event, {}, manager_.lock());
}

void KVPPlayerDataReportMonitor::complete(std::int64_t event, const pal::Ref<pal::Error>& error) {
  statistics_->completedEvent(event, {}, manager_.lock(), error);
}

void KVPPlayerDataReportMonitor::playComplate(const pal::Ref<pal::Error>& error) {
  // Without an event 1 on record no play was started, so an unload, a completion flag or a loader
  // error has nothing to end and sends nothing.
  if (statistics_->playEvent(1).empty()) {
    return;
  }
  begin(7);
  // Completing the event is what triggers the report, and the error passed here decides between
  // play events 2 and 3.
  complete(7, error);
}

void KVPPlayerDataReportMonitor::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                      const ZNPPlayerActor&) {
  if (message.actionType() == ZNPPlayerLoadMediaActionType) {
    // Stopping unloads the entry and then loads nothing, which the loader refuses: that is no play, and
    // its refusal finds no play open to end.
    if (message.body().isNull()) {
      return;
    }
    if (message.aspect() == 0) {
      // Entering event 1 opens the play that playComplate looks for, and sends the first player
      // report and the activity report from the callback.
      begin(1);
      complete(1);
    } else if (message.aspect() == 1) {
      begin(2);
      // Completing event 2 sends play event 1. Event 6, begun next, sends no report of its own
      // from the callbacks below.
      complete(2);
      begin(6);
    }
  } else if (message.actionType() == ZNPPlayerUnloadMediaActionType && message.aspect() == 0) {
    playComplate(nullptr);
  }
}

void KVPPlayerDataReportMonitor::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                        const ZNPPlayerActor&) {
  if (message.keyPath() == ZNPPlayerPlayDidCompletePropertyKey) {
    // The core reports every change of the completion flag; only its rise ends the play.
    if (message.value().boolValue()) {
      playComplate(nullptr);
    }
  } else if (message.keyPath() == ZNPPlayerStatusPropertyKey) {
    const auto status = ZNPPlayerStatusFromValue(message.value());
    // Playing and paused are handled alike. The callbacks below do not act on events 6 and 3, so
    // these calls only feed the statistics.
    if (status == ZNPPlayerStatus::Playing || status == ZNPPlayerStatus::Paused) {
      begin(6);
      complete(3);
    }
  }
}

void KVPPlayerDataReportMonitor::receiveErrorMessage(const ZNPPlayerErrorMessage& message,
                                                     const ZNPPlayerActor& actor) {
  // Only an error from the media loader that names no component ends the play; other errors are
  // ignored here.
  if (!message.componentKey() && actor.actorIdentifier() == ZNPPlayerMediaLoaderComponentKey) {
    playComplate(message.error());
  }
}

void KVPPlayerDataReportMonitor::willStatisticeEventEnter(MZRPlayStatistics&,
                                                          const pal::Ref<MZRPlayStatisticsEvent>& event,
                                                          const pal::Ref<pal::Object>&) {
  if (event->event() == 1) {
    sendPlayerCmd(0, nullptr);
    sendActiveCmd();
  }
}

void KVPPlayerDataReportMonitor::didStatisticeEventComplete(MZRPlayStatistics&,
                                                            const pal::Ref<MZRPlayStatisticsEvent>& event,
                                                            const pal::Ref<pal::Object>&) {
  if (event->event() == 2) {
    sendPlayerCmd(1, nullptr);
  } else if (event->event() == 7) {
    // The error stored with the event both selects play event 3 over 2 and fills the error code of
    // the report.
    sendPlayerCmd(event->error ? 3 : 2, event->error);
  }
}
