#pragma once
// The current entry's video streams as the player screen's pieces (control elements, menu items) ask for
// them: from the media item when it knows them, otherwise from the manager's media-info generator.

#include <functional>
#include <optional>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

namespace PlayerVideoInfo {

using Handler = std::function<void(const std::optional<pal::Array>& videoInfos)>;

// Where an answer that comes from the generator is delivered.
enum class Delivery {
  GeneratorThread,  // on the generator's thread, as it answers
  MainQueue,        // queued on the main queue
};

// Calls the handler at once with none when there is no manager or current entry, and at once with what the
// media item knows when it knows its streams; otherwise asks the manager's generator (nothing is stored into
// the media item) and hands its answer on as delivery says. Never called when the manager has no generator
// for the media item; a null handler is not called.
void currentPlayItemVideoInfo(const pal::Ref<ZNPPlayerManager>& manager, Handler handler, Delivery delivery);

}  // namespace PlayerVideoInfo
