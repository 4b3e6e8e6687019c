#pragma once
// KVPPlayerTipItem: a tip that another part of the program asks the player screen to show, carried under
// kShowTipNofityUserInfo in the user info of KVPPlayerNotificationShowTip. An item that carries its own
// view is not shown by the text tips.

#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/View.h"

inline constexpr char KVPPlayerNotificationShowTip[] = "KVPPlayerNotificationShowTip";
inline constexpr char kShowTipNofityUserInfo[] = "kShowTipNofityUserInfo";

class KVPPlayerTipItem : public pal::Object {
 public:
  const std::string& tip() const { return tip_; }
  void setTip(std::string tip) { tip_ = std::move(tip); }
  const pal::Ref<pal::View>& tipView() const { return tipView_; }
  void setTipView(pal::Ref<pal::View> view) { tipView_ = std::move(view); }

  std::string className() const override { return "KVPPlayerTipItem"; }

 private:
  std::string tip_;
  pal::Ref<pal::View> tipView_;
};
