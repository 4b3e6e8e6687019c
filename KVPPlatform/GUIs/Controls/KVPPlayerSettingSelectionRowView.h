#pragma once
// KVPPlayerSettingSelectionRowView: the row of every chooser list of the effects panel; the selected row
// shows the panel's check mark near its right edge.

#include "KVPView/Navigation/MZRNavigationCheckItemRowView.h"

class KVPPlayerSettingSelectionRowView : public MZRNavigationCheckItemRowView {
 public:
  static constexpr const char* kCheckImageName = "ico_Popou_Selectiont_hover";

  explicit KVPPlayerSettingSelectionRowView(pal::Rect frame = {}) : MZRNavigationCheckItemRowView(frame) {}

  // The bundle image named kCheckImageName (none when the bundle lacks it).
  pal::Ref<pal::Image> checkImage() override;
  pal::Rect rectForCheckImage() override { return {196, 14, 16, 16}; }

  std::string className() const override { return "KVPPlayerSettingSelectionRowView"; }
};
