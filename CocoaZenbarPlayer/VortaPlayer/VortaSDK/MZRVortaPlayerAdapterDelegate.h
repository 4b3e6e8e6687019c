#pragma once
// MZRVortaPlayerAdapterDelegate: what the engine adapter reports besides its observable properties. Every
// call comes on the engine's event thread; the default bodies do nothing.

#include <cstdint>
#include <string>

#include "pal/foundation/Error.h"

class MZRVortaPlayerAdapter;

class MZRVortaPlayerAdapterDelegate {
 public:
  virtual ~MZRVortaPlayerAdapterDelegate() = default;

  // The engine skipped the opening of the media.
  virtual void vortaPlayerDidTruncateHeader(MZRVortaPlayerAdapter& adapter) { (void)adapter; }
  // The engine is about to skip the ending.
  virtual void vortaPlayerWillTruncateTailer(MZRVortaPlayerAdapter& adapter) { (void)adapter; }
  // The media played to its end.
  virtual void vortaPlayerAdapterPlayDidCompleted(MZRVortaPlayerAdapter& adapter) { (void)adapter; }
  // Declared for completeness; the adapter never calls it.
  virtual void willChangeDefinitionTo(MZRVortaPlayerAdapter& adapter, const std::string& definition) {
    (void)adapter;
    (void)definition;
  }
  // A definition change ended; error is null on success.
  virtual void didChangeDefinitionTo(MZRVortaPlayerAdapter& adapter,
                                     const std::string& definition,
                                     const pal::Ref<pal::Error>& error) {
    (void)adapter;
    (void)definition;
    (void)error;
  }
  // Download progress with the current speed (bytes per second).
  virtual void didCacheDataWithSpeed(MZRVortaPlayerAdapter& adapter, std::int64_t speed) {
    (void)adapter;
    (void)speed;
  }
};
