#pragma once
// Turns an error string of the peer-assisted download library ("module;code.detail", e.g. "3;1002.5")
// into a three-part error in the domain "com.wexmoor.wexvideo.error.p2p".

#include <string_view>

#include "pal/foundation/Error.h"

namespace P2PComponent {

// Null for an empty text. Without ";" every part is 0. Each number is read like intValue: leading
// white space, an optional sign, then digits up to the first other character (0 when there are none).
pal::Ref<pal::Error> errorWithP2PErrorString(std::string_view text);

}  // namespace P2PComponent
