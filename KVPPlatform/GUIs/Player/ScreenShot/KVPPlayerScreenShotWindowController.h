#pragma once
// KVPPlayerScreenShotWindowController: the small window that previews the latest screenshot file. Each
// showing restarts five seconds, after which the window slides off the right edge of the main screen over
// one second and closes, coming back at its former place next time. Clicking the picture reveals the file
// in the file manager. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPView/View/MZRColoredView.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Object.h"
#include "pal/ui/Button.h"
#include "pal/ui/Image.h"
#include "pal/ui/ImageView.h"
#include "pal/ui/TextField.h"

class KVPPlayerScreenShotWindowController : public pal::Object {
 public:
  static constexpr const char* kWindowLayoutName = "KVPPlayerScreenShotWindowController";
  static constexpr const char* kTipKey = "Screen Shot Check";
  static constexpr double kShowSeconds = 5.0;
  static constexpr double kSlideSeconds = 1.0;
  static constexpr double kContentWidth = 240;
  static constexpr double kContentHeight = 150;
  // The gap between the window and the top-right corner of the main screen's visible frame.
  static constexpr double kScreenMargin = 20;

  KVPPlayerScreenShotWindowController() = default;

  // The window, loaded on first use (windowDidLoad runs then).
  const pal::Ref<KVPScreenWindow>& window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  // Tip text, rounded corners, the tip strip's colour.
  void windowDidLoad();

  // Shows the window (brought to the front when it is not on screen) with the picture and the file's
  // path, and restarts the five seconds.
  void showImage(const pal::Ref<pal::Image>& image, const std::string& filePath);
  // Slides the window off the right edge of the main screen, closes it and puts its frame back.
  void closeAnimation();
  // Reveals the file in the file manager and closes the window.
  void clickOpenFile(pal::Control& sender);

  const pal::Ref<pal::ImageView>& imageView() { return (window(), imageView_); }
  const pal::Ref<pal::Button>& button() { return (window(), button_); }
  const pal::Ref<MZRColoredView>& tipsView() { return (window(), tipsView_); }
  const pal::Ref<pal::TextField>& tipLabel() { return (window(), tipLabel_); }
  const std::string& filePath() const { return filePath_; }
  void setFilePath(std::string path) { filePath_ = std::move(path); }

  std::string className() const override { return "KVPPlayerScreenShotWindowController"; }

 private:
  void loadWindow();

  pal::Ref<KVPScreenWindow> window_;
  pal::Ref<pal::ImageView> imageView_;
  pal::Ref<pal::Button> button_;
  pal::Ref<MZRColoredView> tipsView_;
  pal::Ref<pal::TextField> tipLabel_;
  std::string filePath_;
  // The timer of the latest showing; an earlier one finds another number here and only lets itself go.
  pal::RunLoop::Timer animationTimer_;
  std::uint64_t animationTimerNumber_{0};
};
