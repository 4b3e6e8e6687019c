#pragma once
// MZRVortaPlayerAdapterSubtitleDelegate: told of the subtitle service's errors, on the engine's event thread.

#include "pal/foundation/Error.h"

class MZRVortaPlayerAdapter;

class MZRVortaPlayerAdapterSubtitleDelegate {
 public:
  virtual ~MZRVortaPlayerAdapterSubtitleDelegate() = default;

  // error is null when the event carried no engine error.
  virtual void receiveSubtitleError(MZRVortaPlayerAdapter& adapter, const pal::Ref<pal::Error>& error) {
    (void)adapter;
    (void)error;
  }
};
