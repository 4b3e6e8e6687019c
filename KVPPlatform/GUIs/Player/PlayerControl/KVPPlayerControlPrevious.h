#pragma once
// KVPPlayerControlPrevious: the control bar's previous-entry button, enabled while the playback manager has a
// previous entry.

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSkipElement.h"

class KVPPlayerControlPrevious : public KVPPlayerControlSkipElement {
 public:
  KVPPlayerControlPrevious()
      : KVPPlayerControlSkipElement(Direction::Previous,
                                    "clickPrevious:",
                                    {"skip_previous", "Previous Media", "上一个文件"}) {}

  std::string className() const override { return "KVPPlayerControlPrevious"; }
};
