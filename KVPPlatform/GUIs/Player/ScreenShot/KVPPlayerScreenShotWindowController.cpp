/*
 * Shows a saved screenshot in a small floating window that slides off the screen after a while, or
 * reveals the file when clicked. The window is built on the first call of window() and then
 * reused, so closing it only hides it until the next showImage. Each showImage replaces the
 * picture and the path and starts a new timer; the timer of the latest picture runs
 * closeAnimation, which slides the window out and puts its frame back.
 */
#include "KVPPlatform/GUIs/Player/ScreenShot/KVPPlayerScreenShotWindowController.h"

#include <chrono>
#include <functional>

#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPView/Animation/MZRAnimationUnit.h"
#include "KVPView/Category/ViewAdditionals.h"
#include "pal/foundation/Bundle.h"

namespace {

// The window's animated move: the window takes the frame (a desktop host animates it), and the move counts
// as an animation of the context for the context's duration, so that the context's completion waits for it.
void slideWindow(pal::AnimationContext& context, KVPScreenWindow& window, pal::Rect frame) {
  window.setFrame(frame, true, true);
  std::function<void()> ended = context.beginAnimation();
  // The timer keeps only the ended callback, so context itself need not live until it fires.
  pal::RunLoop::main().scheduleTimer(
      std::chrono::duration_cast<pal::Clock::Duration>(std::chrono::duration<double>(context.duration())),
      [ended](pal::RunLoop::Timer&) { ended(); });
}

}  // namespace

const pal::Ref<KVPScreenWindow>& KVPPlayerScreenShotWindowController::window() {
  if (!window_) {
    loadWindow();
    // Must follow loadWindow, which creates the label, strip and window that windowDidLoad fills
    // in and styles.
    windowDidLoad();
  }
  return window_;
}

// The picture fills the window; a transparent button over it reveals the file; the tip strip runs along
// the bottom.
void KVPPlayerScreenShotWindowController::loadWindow() {
  window_ = KVPScreenWindow::make(pal::Size{kContentWidth, kContentHeight});
  window_->setStyleMask(pal::WindowStyleMaskBorderless);
  window_->setLevel(KVPScreenWindow::kFloatingWindowLevel);
  // A picture of another shape than the window leaves bands beside or above it: they are black like the
  // video's own margins, not the desktop's light window background.
  window_->setBackgroundColor(pal::Color::blackColor());
  const pal::Rect visible = KVPScreenWindow::mainScreenVisibleFrame();
  // Top right corner of the visible area, kScreenMargin in from both edges; y grows upwards, so
  // the height is taken off maxY.
  window_->setFrameOrigin(
      {visible.maxX() - kContentWidth - kScreenMargin, visible.maxY() - kContentHeight - kScreenMargin});
  pal::View& content = *window_->contentView();
  const pal::Rect bounds{0, 0, kContentWidth, kContentHeight};

  imageView_ = std::make_shared<pal::ImageView>(bounds);
  imageView_->setImageScaling(pal::ImageScaling::ProportionallyUpOrDown);
  content.addSubview(imageView_);

  constexpr double kTipHeight = 24;
  tipsView_ = std::make_shared<MZRColoredView>(pal::Rect{0, 0, kContentWidth, kTipHeight});
  content.addSubview(tipsView_);
  // The label is 18 high in the strip of 24, which leaves 3 points below and above it.
  tipLabel_ = std::make_shared<pal::TextField>(pal::Rect{0, 3, kContentWidth, kTipHeight - 6});
  tipLabel_->setFont(pal::Font::systemFont(12));
  tipLabel_->setTextColor(pal::Color::whiteColor());
  tipLabel_->setAlignment(pal::TextAlignment::Center);
  tipsView_->addSubview(tipLabel_);

  button_ = std::make_shared<pal::Button>(bounds);
  button_->setBordered(false);
  button_->setTitle("");
  // The controller owns the button and the button owns its handler, so a strong reference here
  // would form a cycle and keep both alive.
  pal::Weak<KVPPlayerScreenShotWindowController> weakSelf = sharedFrom<KVPPlayerScreenShotWindowController>();
  button_->setActionHandler([weakSelf](pal::Control& sender) {
    if (auto self = weakSelf.lock()) {
      self->clickOpenFile(sender);
    }
  });
  // Added last so that it lies over the picture and the tip strip and receives clicks anywhere in
  // the window.
  content.addSubview(button_);
}

void KVPPlayerScreenShotWindowController::windowDidLoad() {
  tipLabel_->setStringValue(pal::Bundle::mainBundle()->localizedString(kTipKey, "", ""));
  Additionals::setCornerRadius(*window_->contentView(), 4.0);
  tipsView_->setBackgroundColor(pal::Color::blackColor().withAlphaComponent(0.5));
}

void KVPPlayerScreenShotWindowController::showImage(const pal::Ref<pal::Image>& image,
                                                    const std::string& filePath) {
  const pal::Ref<KVPScreenWindow>& window = this->window();
  if (!window->isOnScreen()) {
    window->makeKeyAndOrderFront();
  }
  imageView_->setImage(image);
  filePath_ = filePath;

  // Numbers the picture this timer belongs to. If a second picture arrives while timer 1 is
  // pending, the counter becomes 2, so timer 1 finds a mismatch and cancels itself, leaving the
  // close to timer 2.
  const std::uint64_t number = ++animationTimerNumber_;
  pal::Weak<KVPPlayerScreenShotWindowController> weakSelf = sharedFrom<KVPPlayerScreenShotWindowController>();
  animationTimer_ = pal::RunLoop::main().scheduleTimer(
      std::chrono::duration_cast<pal::Clock::Duration>(std::chrono::duration<double>(kShowSeconds)),
      [weakSelf, number](pal::RunLoop::Timer& timer) {
        auto self = weakSelf.lock();
        if (self && self->animationTimerNumber_ == number) {
          self->closeAnimation();
        } else {
          timer.cancel();
        }
      });
}

void KVPPlayerScreenShotWindowController::closeAnimation() {
  pal::Ref<KVPScreenWindow> window = this->window();
  // Taken before the slide starts, as the completion needs the resting place to restore.
  const pal::Rect frame = window->screenFrame();
  const pal::Rect screen = KVPScreenWindow::mainScreenVisibleFrame();
  // One full window width beyond the right edge, at the same height: with a visible area from 0 to
  // 1440 and a window 300 wide, x becomes 1740.
  const pal::Rect offScreen{screen.origin.x + screen.size.width + frame.size.width, frame.origin.y,
                            frame.size.width, frame.size.height};
  auto unit = MZRAnimationUnit::make(
      kSlideSeconds,
      [window, offScreen](pal::AnimationContext& context) { slideWindow(context, *window, offScreen); },
      [window, frame] {
        // Closed first, so the jump back is not seen. The frame must be restored because showImage
        // does not position the window and would otherwise show the next picture off the screen.
        window->close();
        window->setFrame(frame, false, false);
      },
      false, std::string("fadeOut"));
  unit->play();
}

void KVPPlayerScreenShotWindowController::clickOpenFile(pal::Control&) {
  KVPDesktop::current()->revealFile(filePath_);
  // Closes at once, without the slide; the window has not left its place, so no frame is restored.
  window()->close();
}
