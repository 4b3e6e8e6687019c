#pragma once
// KVPPlayerControlNext: the control bar's next-entry button, enabled while the playback manager has a
// next entry.

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSkipElement.h"

class KVPPlayerControlNext : public KVPPlayerControlSkipElement {
 public:
  KVPPlayerControlNext()
      : KVPPlayerControlSkipElement(Direction::Next,
                                    "clickNext:",
                                    {"skip_next", "Next Media", "下一个文件"}) {}

  std::string className() const override { return "KVPPlayerControlNext"; }
};
