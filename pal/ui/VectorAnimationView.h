#pragma once
// pal::VectorAnimationView: a view that plays a vector animation described by a JSON animation file
// (read and placed by rlottie), scaled into its bounds, once or looping, and tells a completion when a single
// play has shown its last frame. Frames of solid fills and strokes are drawn as Cairo paths on the calling
// thread; other content goes through rlottie's rasteriser. While nothing of it can be seen (no window, a
// closed or minimised window, a hidden view) a playing animation stands still and its timer is gone; it
// goes on from the same frame once it is drawn again or comes back into a window. Frames advance on timers of the main run loop on the current clock, so
// tests drive them with the manual clock. A missing or unreadable file leaves a view with no animation that
// draws nothing; playing it completes at once. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pal/dispatch/RunLoop.h"
#include "pal/ui/CairoSupport.h"
#include "pal/ui/View.h"

namespace rlottie {
class Animation;
}

namespace pal {

class VectorAnimationView : public View {
 public:
  enum class ContentMode { ScaleToFill, AspectFit };

  // The view takes the animation's own size as its frame size (0 x 0 without an animation).
  static Ref<VectorAnimationView> animationFromFile(const std::optional<std::string>& path);
  explicit VectorAnimationView(Rect frame = {});
  ~VectorAnimationView() override;

  bool hasAnimation() const { return animation_ != nullptr; }
  Size animationSize() const { return animationSize_; }
  double frameRate() const { return frameRate_; }
  std::size_t totalFrames() const { return totalFrames_; }

  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  bool loopAnimation() const { return loop_; }
  void setLoopAnimation(bool loop) { loop_ = loop; }

  // Plays from the first frame. Without looping the completion runs (finished = true) after the last frame;
  // stopping first runs it with false. A view with no animation completes at once with true.
  using Completion = std::function<void(bool finished)>;
  void playWithCompletion(Completion completion);
  void play() { playWithCompletion(nullptr); }
  void stop();
  bool isAnimationPlaying() const { return timer_.isValid() || standingStill_; }
  std::size_t currentFrame() const { return currentFrame_; }

  void drawRect(Rect dirtyRect) override;
  void viewDidMoveToWindow() override;
  std::string className() const override { return "pal::VectorAnimationView"; }

 private:
  void startTimer();
  void advance();
  bool canBeSeen() const;

  std::unique_ptr<rlottie::Animation> animation_;
  Size animationSize_;
  double frameRate_ = 0;
  std::size_t totalFrames_ = 0;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool loop_ = false;
  std::size_t currentFrame_ = 0;
  RunLoop::Timer timer_;
  bool standingStill_ = false;  // playing, but with no timer while it cannot be seen
  Completion completion_;
  detail::SurfacePtr frameSurface_;  // the last frame rlottie rasterised, at the size drawn
};

}  // namespace pal
