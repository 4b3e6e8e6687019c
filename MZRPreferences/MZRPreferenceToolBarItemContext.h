#pragma once
// MZRPreferenceToolBarItemContext: the target (held weakly) and action a toolbar item carried before the
// preferences window controller took it over, replayed when the item is clicked.

#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/ToolbarItem.h"

class MZRPreferenceToolBarItemContext : public pal::Object {
 public:
  // nullptr for a null item; else captures its target and action.
  static pal::Ref<MZRPreferenceToolBarItemContext> make(const pal::Ref<pal::ToolbarItem>& item);

  // Sends the captured action to the captured target with the sender, when there is an action and the
  // target still exists; answers whether it was sent.
  bool invokeWithSender(const pal::Ref<pal::Object>& sender) const;

  pal::Ref<pal::Object> redirectTarget() const { return redirectTarget_.lock(); }
  void setRedirectTarget(const pal::Ref<pal::Object>& target) { redirectTarget_ = target; }
  const std::string& redirectAction() const { return redirectAction_; }
  void setRedirectAction(std::string action) { redirectAction_ = std::move(action); }

  std::string className() const override { return "MZRPreferenceToolBarItemContext"; }

 private:
  pal::Weak<pal::Object> redirectTarget_;
  std::string redirectAction_;
};
