#pragma once
// KVPPlayerDataReportMonitor: turns the player's messages into play-statistics events and the statistics'
// events into play reports (0 start, 1 loaded, 2 complete, 3 error) and the play-start activity report.
// It monitors the status and loader components of the manager's controller for its whole life.
//
// Messages arrive on the main thread (actions) and on the engine's event thread (properties, errors); the
// statistics lock their lists and the reports are handed to the sender on the calling thread.

#include <functional>
#include <mutex>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCmd.h"
#include "KVPPlatform/DataReport/MZRPlayStatistics.h"
#include "pal/foundation/Error.h"

class KVPPlayerDataReportMonitor : public pal::Object,
                                   public ZNPPlayerMonitor,
                                   public MZRPlayStatisticsDelegate {
 public:
  using Sender = std::function<void(const pal::Ref<MZRDataReportCmd>& cmd)>;

  // Makes the statistics, observes them and registers with the manager's controller. Without a sender the
  // reports go to the report centre.
  static pal::Ref<KVPPlayerDataReportMonitor> monitorWithPlayerManager(
      const pal::Ref<ZNPPlayerManager>& manager,
      Sender sender = {});
  KVPPlayerDataReportMonitor(const pal::Ref<ZNPPlayerManager>& manager, Sender sender);

  void registerPlayerMonitor();
  // The play identifier: a lower-case UUID without hyphens, made once and kept.
  std::string flowId();
  void setFlowId(std::string flowId);
  void sendPlayerCmd(std::int64_t playEvent, const pal::Ref<pal::Error>& error);
  void sendActiveCmd();
  // Ends the play in the statistics, only when one was started and not yet ended.
  void playComplate(const pal::Ref<pal::Error>& error);

  const pal::Ref<MZRPlayStatistics>& playerStatistics() const { return statistics_; }
  pal::Ref<ZNPPlayerManager> playerManager() const { return manager_.lock(); }

  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;

  void willStatisticeEventEnter(MZRPlayStatistics& statistics,
                                const pal::Ref<MZRPlayStatisticsEvent>& event,
                                const pal::Ref<pal::Object>& player) override;
  void didStatisticeEventComplete(MZRPlayStatistics& statistics,
                                  const pal::Ref<MZRPlayStatisticsEvent>& event,
                                  const pal::Ref<pal::Object>& player) override;

  std::string className() const override { return "KVPPlayerDataReportMonitor"; }

 private:
  void begin(std::int64_t event);
  void complete(std::int64_t event, const pal::Ref<pal::Error>& error = nullptr);
  void send(const pal::Ref<MZRDataReportCmd>& cmd);

  pal::Weak<ZNPPlayerManager> manager_;
  const pal::Ref<MZRPlayStatistics> statistics_;
  Sender sender_;
  std::mutex flowIdMutex_;
  std::string flowId_;
};
