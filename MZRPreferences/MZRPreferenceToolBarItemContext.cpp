/*
 * Captures a toolbar item's target and action before they are replaced, and later sends that
 * action to the target if it still exists.
 */
#include "MZRPreferences/MZRPreferenceToolBarItemContext.h"

pal::Ref<MZRPreferenceToolBarItemContext> MZRPreferenceToolBarItemContext::make(
    const pal::Ref<pal::ToolbarItem>& item) {
  if (!item) {
    return nullptr;
  }
  auto context = std::make_shared<MZRPreferenceToolBarItemContext>();
  context->setRedirectTarget(item->target());
  context->setRedirectAction(item->action());
  return context;
}

bool MZRPreferenceToolBarItemContext::invokeWithSender(const pal::Ref<pal::Object>& sender) const {
  if (redirectAction_.empty()) {
    return false;
  }
  pal::Ref<pal::Object> target = redirectTarget_.lock();
  // A target that is gone gives null here, and so does one that takes no toolbar actions; both
  // answer false.
  auto* performer = dynamic_cast<pal::ToolbarActionTarget*>(target.get());
  return performer && performer->performToolbarAction(redirectAction_, sender);
}
