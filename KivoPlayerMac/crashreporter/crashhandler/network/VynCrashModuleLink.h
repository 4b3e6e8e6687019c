#pragma once
// VynCrashModuleLink: what the uploads ask of the crash module (its report addresses, its current strategy
// and whether the store is in use) and how they hand it a strategy from an answer. The crash module
// installs itself as the shared link; until then the built-in link answers from the settings.

#include <memory>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalStrategy.h"

class VynCrashModuleLink {
 public:
  // Kinds of report address.
  static constexpr int kSummaryUrl = 0;
  static constexpr int kCrashUrl = 1;

  virtual ~VynCrashModuleLink() = default;

  // The address reports of this kind go to; nothing when there is none.
  virtual std::optional<std::string> targetUrl(int kind) const = 0;
  // The current strategy, or nullptr.
  virtual pal::Ref<VynLocalStrategy> localStrategy() const = 0;
  // Whether the crash store is in use (its strategy keys then encipher requests).
  virtual bool hasLocalDB() const = 0;
  // A strategy that arrived with a successful answer.
  virtual void processStrategy(const pal::Ref<VynLocalStrategy>& strategy) = 0;

  // The process-wide link; nullptr puts the built-in one back.
  static void setShared(std::shared_ptr<VynCrashModuleLink> link);
  static std::shared_ptr<VynCrashModuleLink> shared();
};

// The link in force while no crash module is installed: both addresses are the settings' endpoint (none
// while no service host is configured), no strategy, no store, and strategies are dropped.
class VynDefaultCrashModuleLink : public VynCrashModuleLink {
 public:
  std::optional<std::string> targetUrl(int kind) const override;
  pal::Ref<VynLocalStrategy> localStrategy() const override { return nullptr; }
  bool hasLocalDB() const override { return false; }
  void processStrategy(const pal::Ref<VynLocalStrategy>&) override {}
};
