/*
 * Shows a player error as a line of text above a feedback button, over a background image.
 * setError stores the error and calls updateError, which logs it, chooses the text and passes that
 * to the main thread, where the view is loaded if need be and the label filled. Known codes of the
 * player's own domain get a text of their own; anything else gets the default text with its
 * numbers. The subviews are held weakly and owned by the view tree, so their users check that they
 * still exist.
 */
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerErrorViewController.h"

#include <algorithm>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/dispatch/MainThread.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Application.h"
#include "pal/ui/Font.h"

namespace {

constexpr double kTextHeight = 40;
constexpr double kButtonHeight = 24;
constexpr double kButtonWidth = 120;

// The localized key for a code of the player's own error domain; nullptr for a code the table leaves to
// the default text.
const char* keyForPlayerErrorCode(std::int64_t code) {
  // The single codes are tested before the range below because 19202 lies inside it: it gives
  // "Play Error File Invalid", while 19250 falls through to "Play Error Unsupported File". 19303
  // lies outside the range and so needs its own case, and 19300 gives nullptr.
  switch (code) {
    case 19010:
      return "Play Error Memory";
    case 19011:
      return "Play Error Play Failed";
    case 19014:
    case 19202:
      return "Play Error File Invalid";
    case 19303:
      return "Play Error Unsupported File";
    default:
      break;
  }
  if (code >= 19200 && code <= 19299) {
    return "Play Error Unsupported File";
  }
  return nullptr;
}

}  // namespace

KVPPlayerErrorViewController::~KVPPlayerErrorViewController() {
  // An observer number of 0 means that viewDidLoad never added one. The isViewLoaded test keeps
  // view() from building a view during destruction.
  if (frameObserver_ != 0 && isViewLoaded()) {
    view()->removeFrameObserver(frameObserver_);
  }
}

void KVPPlayerErrorViewController::loadView() {
  auto root = std::make_shared<pal::View>(pal::Rect{0, 0, 980, 552});
  auto background = std::make_shared<MZRImageView>(root->bounds());
  background->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  root->addSubview(background);
  imageView_ = background;

  // The group of text and button spans the width and is moved up and down to stay centred.
  const double width = root->bounds().size.width;
  auto group = std::make_shared<pal::View>(pal::Rect{0, 0, width, kContentHeight});
  group->setAutoresizingMask(pal::ViewWidthSizable);
  auto text = pal::TextField::labelWithString("");
  // y runs upwards, so the text takes the top 40 points of the group and the button, at y = 0, the
  // bottom 24.
  text->setFrame({0, kContentHeight - kTextHeight, width, kTextHeight});
  text->setAutoresizingMask(pal::ViewWidthSizable);
  text->setAlignment(pal::TextAlignment::Center);
  text->setTextColor(pal::Color::deviceWhite(1));
  text->setFont(pal::Font::systemFont(14));
  group->addSubview(text);
  errorTextField_ = text;
  // (980 - 120) / 2 puts the button at x = 430. Its flexible side margins share any change of
  // width, which keeps it in the middle.
  auto button =
      std::make_shared<MZRHoverButton>(pal::Rect{(width - kButtonWidth) / 2, 0, kButtonWidth, kButtonHeight});
  button->setAutoresizingMask(pal::ViewMinXMargin | pal::ViewMaxXMargin);
  group->addSubview(button);
  hoverButton_ = button;
  root->addSubview(group);
  contentView_ = group;
  setView(root);
}

void KVPPlayerErrorViewController::viewDidLoad() {
  const auto& root = view();
  if (auto background = imageView()) {
    background->setImage(KVPBundleImage::imageNamed(kBackgroundImageName));
    background->setContentsGravity(std::string(kMZRImageViewGravityResizeAspectFill));
  }
  if (auto button = hoverButton()) {
    MZRDataReportResponder::setDataReportActionName(button, std::string(kFeedbackReportName));
    button->setTitle(localized("Feedback"));
    pal::AttributeDictionary look;
    look.font = pal::Font::systemFont(kFeedbackFontSize);
    look.foregroundColor = Additionals::colorWithHexString(kFeedbackTitleColor);
    // Both statuses get the same look, so the title does not change under the pointer.
    button->setTitleAttributes(look, MZRHoverButtonStatusNormal);
    button->setTitleAttributes(look, MZRHoverButtonStatusHover);
    // The button asks for feedback as Help > Feedback does: the application's feedback action, found along
    // the responder chain, which shows the feedback page or says why it cannot.
    button->setActionHandler([](pal::Control& sender) {
      pal::Application::shared()->sendAction(kFeedbackAction, nullptr, &sender);
    });
  }
  root->setPostsFrameChangedNotifications(true);
  pal::Weak<KVPPlayerErrorViewController> weakSelf = sharedFrom<KVPPlayerErrorViewController>();
  // The observer belongs to a view that this controller owns, so a strong capture would keep the
  // controller alive through its own view.
  frameObserver_ = root->addFrameObserver([weakSelf](pal::View&) {
    if (const auto strong = weakSelf.lock()) {
      strong->viewFrameDidChanged();
    }
  });
  // The group was built at the bottom of the scene; this first call moves it to the middle without
  // waiting for a change of frame.
  viewFrameDidChanged();
}

void KVPPlayerErrorViewController::setError(const pal::Ref<pal::Error>& error) {
  // A null error is accepted: it is logged as "(null)" and shown as the default text.
  error_ = error;
  updateError();
}

void KVPPlayerErrorViewController::updateError() {
  MZR_LOG_ERROR("player error:" + (error_ ? error_->description() : std::string("(null)")));
  // The text is made on the calling thread and copied into the task below, so the task does not
  // read error_, which a later setError may have changed by then.
  const std::string text = errorShowTextString();
  pal::MainThread::run(sharedFrom<KVPPlayerErrorViewController>(),
                       [text](KVPPlayerErrorViewController& self) {
                         // The view is made here, on the main thread, when it was not made yet.
                         self.view();
                         // The label is owned by its parent view, so it may be gone even though
                         // the view is loaded.
                         if (const auto field = self.errorTextField()) {
                           field->setStringValue(text);
                         }
                       });
}

std::string KVPPlayerErrorViewController::errorShowTextString() const {
  return errorShowTextString(error_.get());
}

// A code of 19010 in the player's domain gives the memory text alone. The same code in another
// domain gives the default text followed by "[module.19010.detail]", since the table is valid for
// the player's domain only.
std::string KVPPlayerErrorViewController::errorShowTextString(const pal::Error* error) {
  const std::int64_t code = error ? error->code() : 0;
  if (error && error->domain() == MZRPlayerErrorDomain) {
    if (const char* key = keyForPlayerErrorCode(code)) {
      return localized(key);
    }
  }
  // With no error all three numbers are 0, and the text ends in "[0.0.0]".
  const std::int64_t module = error ? MZRError::module(*error) : 0;
  const std::int64_t detail = error ? MZRError::detailCode(*error) : 0;
  return localized("Play Error Default") + " [" + std::to_string(module) + "." + std::to_string(code) + "." +
         std::to_string(detail) + "]";
}

void KVPPlayerErrorViewController::viewFrameDidChanged() {
  const auto group = contentView();
  if (!group || !isViewLoaded()) {
    return;
  }
  const double height = view()->frame().size.height;
  // Half of the spare height goes below the group: a scene 552 high with a group 100 high would
  // put it at y = 226. x stays 0 because the group spans the whole width by its autoresizing mask.
  group->setFrameOrigin({0, (height - group->frame().size.height) / 2});
}
