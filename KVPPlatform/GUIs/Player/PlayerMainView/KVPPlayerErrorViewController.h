#pragma once
// KVPPlayerErrorViewController: the error scene: the scene background with a message for the player's
// error and a Feedback button, kept vertically centred. Main thread only for the views; setting the error
// from another thread moves the text change to the main queue.

#include <cstdint>
#include <string>

#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/View/MZRImageView.h"
#include "pal/foundation/Error.h"
#include "pal/ui/TextField.h"
#include "pal/ui/ViewController.h"

class KVPPlayerErrorViewController : public pal::ViewController {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerErrorViewController";
  static constexpr const char* kBackgroundImageName = "bg_main_frame_background_static";
  static constexpr const char* kFeedbackReportName = "反馈问题";
  static constexpr const char* kFeedbackTitleColor = "#0096FF";
  static constexpr double kFeedbackFontSize = 13;
  // What the Feedback button sends along the responder chain.
  static constexpr const char* kFeedbackAction = "feedbackAction:";
  static constexpr double kContentHeight = 120;

  KVPPlayerErrorViewController() = default;
  ~KVPPlayerErrorViewController() override;

  // The scene view: background, and the centred group of text and button.
  void loadView() override;
  // Background, the Feedback button's title, looks and report name, frame-change observation.
  void viewDidLoad() override;

  const pal::Ref<pal::Error>& error() const { return error_; }
  // Stores the error and refreshes the text.
  void setError(const pal::Ref<pal::Error>& error);
  // Logs the error and shows its text (on the main thread).
  void updateError();
  // The localized text for the error's code, or the default text with its three numbers.
  std::string errorShowTextString() const;
  static std::string errorShowTextString(const pal::Error* error);
  // Keeps the group vertically centred.
  void viewFrameDidChanged();

  pal::Ref<pal::View> contentView() const { return contentView_.lock(); }
  pal::Ref<MZRHoverButton> hoverButton() const { return hoverButton_.lock(); }
  pal::Ref<MZRImageView> imageView() const { return imageView_.lock(); }
  pal::Ref<pal::TextField> errorTextField() const { return errorTextField_.lock(); }

  std::string className() const override { return "KVPPlayerErrorViewController"; }

 private:
  pal::Ref<pal::Error> error_;
  pal::Weak<pal::View> contentView_;
  pal::Weak<MZRHoverButton> hoverButton_;
  pal::Weak<MZRImageView> imageView_;
  pal::Weak<pal::TextField> errorTextField_;
  std::uint64_t frameObserver_ = 0;
};
