#pragma once
// NSView(Animation): moves a view to a new frame with a view animation (optionally fading it in or out)
// and calls a completion once: with false when a later change stops the animation, with true when it
// ends. The running animation and the completion are kept with the view. Main thread only.

#include <functional>

#include "pal/ui/View.h"
#include "pal/ui/ViewAnimation.h"

namespace Animation {

using Completion = std::function<void(bool finished)>;

// Names under which the running animation (not owned) and the completion (owned) are kept with a view.
inline constexpr const char* kAnimationKey = "NSViewAnimation";
inline constexpr const char* kCompletionKey = "NSViewAnimationCompletionBlock";

void setFrame(pal::View& view, pal::Rect frame, pal::ViewAnimation::Effect effect);
void setFrame(pal::View& view, pal::Rect frame, pal::ViewAnimation::Effect effect, Completion completion);
// Nothing when the two frames are equal. A running animation is stopped first (its completion gets
// false). An empty completion keeps one stored before that has not been called yet. Every completion is
// called at most once.
void setFrameFrom(pal::View& view,
                  pal::Rect from,
                  pal::Rect to,
                  pal::ViewAnimation::Effect effect,
                  Completion completion);

// The animation running on the view, or nullptr.
pal::Ref<pal::ViewAnimation> animation(const pal::View& view);

}  // namespace Animation
