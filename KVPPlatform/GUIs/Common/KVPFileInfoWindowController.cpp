/*
 * Builds one window of captions and value labels, then refills the values from a media item. The
 * two-step factory first lays out the views and then localizes the captions, because the
 * localizing and filling steps write to labels that the layout creates. An update turns the item
 * into plain strings through the formatting helpers; the stream helpers produce five texts whose
 * positions must match the label arrays they are written into. Folding changes the window's height
 * and hides the stream section later, with a generation counter deciding whether that late step
 * still applies.
 */
#include "KVPPlatform/GUIs/Common/KVPFileInfoWindowController.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPView/Category/WindowToolbar.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Looked up on each call. When the strings table has no entry, localized returns the key, so the
// key itself is what the user then reads.
std::string missingValueText() {
  return localized(KVPFileInfoWindowController::kMissingValueKey);
}

// The first stream description of a media item's stream list, when there is one.
const pal::Dictionary* firstStream(const pal::Value& infos) {
  // A value that is not an array counts as having no streams, the same as an empty array.
  const pal::Array* streams = infos.asArray();
  if (!streams) {
    return nullptr;
  }
  for (const pal::Value& stream : *streams) {
    // Entries that are not dictionaries are skipped, so a list of a number, dictionary A and
    // dictionary B yields A. The pointer refers into the caller's value and is good only as long
    // as that value lives.
    if (const pal::Dictionary* info = stream.asDictionary()) {
      return info;
    }
  }
  return nullptr;
}

// An absent key gives a default-constructed value instead of an error, so the callers can chain a
// conversion without checking first.
pal::Value valueOf(const pal::Dictionary& info, const char* key) {
  auto it = info.find(key);
  return it == info.end() ? pal::Value() : it->second;
}

// Only a value that holds no text is replaced; an empty string is text and is shown as it is.
std::string textOrMissing(const pal::Value& value) {
  const std::string* text = value.asString();
  return text ? *text : missingValueText();
}

// A number that fits the integer formats; NaN and values beyond 64 bits read as 0.
std::int64_t integerOf(const pal::Value& value) {
  if (value.isDouble()) {
    double d = value.doubleValue();
    // The bound lies just below 2^63 (about 9.223e18), so a double that passes it fits a signed
    // 64-bit integer.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) {
      return 0;
    }
  }
  return value.intValue();
}

std::int64_t truncatedOf(float value) {
  // Tested before the cast, because converting NaN or an out-of-range float to an integer is
  // undefined in C++. The cast drops the fraction: 1919.9 becomes 1919.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f) {
    return 0;
  }
  return static_cast<std::int64_t>(value);
}

// The texts of one stream's five rows.
using StreamTexts = std::array<std::string, 5>;

// Codec, bitrate, frame rate, ratio and resolution of a video stream.
StreamTexts videoTexts(const pal::Dictionary& info) {
  auto width = static_cast<float>(valueOf(info, kZNPVideoInfoWidthAttributeKey).doubleValue());
  auto height = static_cast<float>(valueOf(info, kZNPVideoInfoHeightAttributeKey).doubleValue());
  // A height of practically zero would make the division below meaningless, so the ratio row shows
  // the missing-value text. Otherwise 1920 by 1080 gives 1.777..., shown as "1.78".
  bool noRatio = std::fabs(height) < std::numeric_limits<float>::epsilon();
  // The position of each text matters: fillStream writes text i into label i, so a change of order
  // here needs the same change in the label and caption lists of updateWithMediaItem.
  return {
      textOrMissing(valueOf(info, kZNPVideoInfoCodecAttributeKey)),
      KVPFileInfoWindowController::bitrateSting(integerOf(valueOf(info, kZNPVideoInfoBitrateAttributeKey))),
      pal::format("%ld fps", static_cast<long>(integerOf(valueOf(info, kZNPVideoInfoFPSAttributeKey)))),
      noRatio ? missingValueText() : pal::format("%.2f", static_cast<double>(width / height)),
      pal::format("%ldx%ld", static_cast<long>(truncatedOf(width)), static_cast<long>(truncatedOf(height))),
  };
}

// Codec, bitrate, sample size, channels and sample rate of an audio stream.
StreamTexts audioTexts(const pal::Dictionary& info) {
  // Kept in a variable because it is both printed and used to choose the ending: 1 gives "1
  // channel", 2 gives "2 channels".
  std::int64_t channels = integerOf(valueOf(info, kZNPAudioInfoChannelsAttributeKey));
  // Same order as the audio labels and captions passed by updateWithMediaItem.
  return {
      textOrMissing(valueOf(info, kZNPAudioInfoCodecAttributeKey)),
      KVPFileInfoWindowController::bitrateSting(integerOf(valueOf(info, kZNPAudioInfoBitrateAttributeKey))),
      pal::format("%ld bits", static_cast<long>(integerOf(valueOf(info, kZNPAudioInfoBitsAttributeKey)))),
      pal::format("%ld channel%s", static_cast<long>(channels), channels > 1 ? "s" : ""),
      pal::format("%ld Hz", static_cast<long>(integerOf(valueOf(info, kZNPAudioInfoSampleRateAttributeKey)))),
  };
}

// The first stream's texts into the value labels beside their captions. An item without such a stream
// says so in the first row's place, and its other rows go, captions and all: five captions beside empty
// values looked like information that failed to load.
void fillStream(const pal::Value& infos,
                StreamTexts (*textsOf)(const pal::Dictionary&),
                const std::array<KVPInfoLabel*, 5>& labels,
                const std::array<KVPInfoLabel*, 5>& captions,
                const char* noStreamKey) {
  const pal::Dictionary* info = firstStream(infos);
  // Without a stream only element 0 gets a text; the other four are value-initialized to empty
  // strings, which also clears what an earlier item left in those labels.
  StreamTexts texts = info ? textsOf(*info) : StreamTexts{localized(noStreamKey)};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    labels[i]->setStringValue(texts[i]);
    // Set on every fill, not just when the stream is missing, so that rows hidden for one item
    // come back when the next item has a stream. Value label 0 always stays visible, since it
    // carries the no-stream message.
    labels[i]->setHidden(!info && i > 0);
    captions[i]->setHidden(!info);
  }
}

// The disclosure triangle: pointing down while the section is shown, right while it is folded.
std::string disclosureTitle(bool unfolded) {
  return unfolded ? "\u25BE" : "\u25B8";
}

// The caller gives the distance from the parent's top, while frames count y from the bottom. In a
// parent 596 high, a top of 12 and a height of 20 give y = 596 - 12 - 20 = 564. The parent's
// height is read once, here, so the parent must already have its full size. The flexible bottom
// margin then keeps the distance from the top when the parent is resized.
pal::Ref<KVPInfoLabel> makeLabel(pal::View& parent, double x, double top, double width, double height = 18) {
  double parentHeight = parent.frame().size.height;
  auto label = std::make_shared<KVPInfoLabel>(pal::Rect(x, parentHeight - top - height, width, height));
  label->setFont(pal::Font::systemFont(12));
  label->setAutoresizingMask(pal::ViewMinYMargin);
  parent.addSubview(label);
  return label;
}

pal::Ref<KVPInfoLabel> makeHeading(pal::View& parent, double top) {
  auto label = makeLabel(parent, 16, top, 200, 20);
  label->setFont(pal::Font::boldSystemFont(13));
  return label;
}

}  // namespace

pal::Ref<KVPFileInfoWindowController> KVPFileInfoWindowController::defaultWindow() {
  // The static reference owns the controller for the rest of the process. With no reference
  // window, mainWindow() is null and the one-argument showWindow passes null on.
  static const pal::Ref<KVPFileInfoWindowController> shared = initWithMainWindow(nullptr);
  return shared;
}

pal::Ref<KVPFileInfoWindowController> KVPFileInfoWindowController::initWithMainWindow(
    const pal::Ref<KVPScreenWindow>& mainWindow) {
  // The controller must be owned by a shared reference before loadWindow runs, because loadWindow
  // asks sharedFrom for a reference to it. That is why this work is not done in a constructor.
  auto controller = std::make_shared<KVPFileInfoWindowController>();
  controller->mainWindow_ = mainWindow;
  controller->loadWindow();
  controller->windowDidLoad();
  return controller;
}

// The layout: general rows at the top, the disclosure row last in the folded height, the stream section
// below it filling the rest of the unfolded height. Every row keeps its distance from the top, so folding
// (which shrinks the content from the bottom) leaves the general rows in place.
void KVPFileInfoWindowController::loadWindow() {
  // Made at the unfolded height, which has to agree with the disclosure button's initial On state
  // and downward triangle set below.
  window_ = KVPScreenWindow::make(pal::Size{kWindowWidth, kUnfoldedContentHeight});
  window_->setStyleMask(pal::WindowStyleMaskTitled | pal::WindowStyleMaskClosable);
  pal::View& content = *window_->contentView();
  // The value column is 420 - 150 - 16 = 254 wide, leaving the same 16 margin at the right as the
  // headings have at the left.
  constexpr double kCaptionX = 24, kValueX = 150, kValueWidth = kWindowWidth - kValueX - 16, kRow = 24;

  fileInfo_ = makeHeading(content, 12);
  baseInfoItem_ = makeLabel(content, 16, 40, 200, 20);
  baseInfoItem_->setFont(pal::Font::boldSystemFont(12));
  // The name has no caption, so it starts in the caption column and takes the whole width.
  fileNameTextField_ = makeLabel(content, kCaptionX, 40 + kRow, kWindowWidth - kCaptionX - 16);
  fileTypeItem_ = makeLabel(content, kCaptionX, 40 + 2 * kRow, 100);
  typeTextField_ = makeLabel(content, kValueX, 40 + 2 * kRow, kValueWidth);
  fileSizeItem_ = makeLabel(content, kCaptionX, 40 + 3 * kRow, 100);
  sizeTextField_ = makeLabel(content, kValueX, 40 + 3 * kRow, kValueWidth);
  fileDurationItem_ = makeLabel(content, kCaptionX, 40 + 4 * kRow, 100);
  durationTextField_ = makeLabel(content, kValueX, 40 + 4 * kRow, kValueWidth);
  fileLocationItem_ = makeLabel(content, kCaptionX, 40 + 5 * kRow, 100);
  locationTextField_ = makeLabel(content, kValueX, 40 + 5 * kRow, kValueWidth);

  // 280 - 36 = 244. The button is 18 high and ends at 262, so it stays inside the folded height;
  // the last general row ends at 40 + 5 * 24 + 18 = 178, well above it.
  constexpr double kDisclosureTop = kFoldedContentHeight - 36;
  disclosureButton_ =
      std::make_shared<pal::Button>(pal::Rect(16, kUnfoldedContentHeight - kDisclosureTop - 18, 18, 18));
  disclosureButton_->setButtonType(pal::ButtonType::PushOnPushOff);
  disclosureButton_->setBordered(false);
  disclosureButton_->setAutoresizingMask(pal::ViewMinYMargin);
  // Must match the section's initial visibility, since the action handler passes the button's
  // state on as the wanted fold state.
  disclosureButton_->setState(pal::CellState::On);
  disclosureButton_->setTitle(disclosureTitle(true));
  // The controller owns the button and the button owns its handler. A strong reference in the
  // handler would close that circle and keep the controller alive forever.
  pal::Weak<KVPFileInfoWindowController> weakSelf = sharedFrom<KVPFileInfoWindowController>();
  disclosureButton_->setActionHandler([weakSelf](pal::Control& sender) {
    if (auto self = weakSelf.lock()) {
      // The downcast holds because this handler is installed on this one button only.
      self->toggleAudioVideoInfo(static_cast<pal::Button&>(sender).state());
    }
  });
  content.addSubview(disclosureButton_);
  encodingInfoItem_ = makeLabel(content, 40, kDisclosureTop, 200, 20);
  encodingInfoItem_->setFont(pal::Font::boldSystemFont(12));

  // 596 - 280 = 316, exactly the height that folding takes away. The last audio row ends at 160 +
  // 5 * 24 + 18 = 298, so it fits.
  constexpr double kSectionHeight = kUnfoldedContentHeight - kFoldedContentHeight;
  audioVideoInfoContainerView_ = std::make_shared<pal::View>(pal::Rect(0, 0, kWindowWidth, kSectionHeight));
  // Keeps the section's distance from the content's top, so it stays below the disclosure row
  // while the window shrinks rather than moving up over the general rows.
  audioVideoInfoContainerView_->setAutoresizingMask(pal::ViewMinYMargin);
  content.addSubview(audioVideoInfoContainerView_);
  pal::View& section = *audioVideoInfoContainerView_;
  // Assigns both members of a pair at one height. The references let it fill the controller's
  // fields directly.
  auto row = [&](double top, pal::Ref<KVPInfoLabel>& caption, pal::Ref<KVPInfoLabel>& value) {
    caption = makeLabel(section, kCaptionX, top, 100);
    value = makeLabel(section, kValueX, top, kValueWidth);
  };
  videoInfoItem_ = makeLabel(section, 16, 8, 200, 20);
  videoInfoItem_->setFont(pal::Font::boldSystemFont(12));
  row(8 + kRow, videoFormatItem_, videoFormatTextField_);
  row(8 + 2 * kRow, videoBitrateItem_, videoBitrateTextField_);
  row(8 + 3 * kRow, videoFrameRateItem_, videoFrameRateTextiField_);
  row(8 + 4 * kRow, videoDisplayRatioItem_, videoDisplayRateTextField_);
  row(8 + 5 * kRow, videoResolutionItem_, resolutionRatioTextField_);
  // The last video row ends at 8 + 5 * 24 + 18 = 146, so this heading at 160 leaves a gap of 14.
  audioInfoItem_ = makeLabel(section, 16, 160, 200, 20);
  audioInfoItem_->setFont(pal::Font::boldSystemFont(12));
  row(160 + kRow, audioFormatItem_, audioFormatTextField_);
  row(160 + 2 * kRow, audioBitrateItem_, audioBitrateTextField_);
  row(160 + 3 * kRow, audioBitsItem_, audioBitsTextField_);
  row(160 + 4 * kRow, audioChannelsItem_, audioChannelCountTextField_);
  row(160 + 5 * kRow, audioSmapleItem_, audioSampleCountTextField_);
}

void KVPFileInfoWindowController::windowDidLoad() {
  doLocalize();
  window_->setMovableByWindowBackground(true);
  window_->setStandardButtonsHidden(true, true);
  // During initWithMainWindow no item has been remembered yet, so this does nothing and the values
  // stay unfilled. On a later call it refills the labels if the remembered item is still alive.
  updateWithMediaItem(mediaItem());
}

void KVPFileInfoWindowController::doLocalize() {
  // The window is titled as its heading, so the desktop names it in its title bar and window lists.
  window_->setTitle(localized("Media Info"));
  // Kept out of the table below, so this heading keeps its 200 by 20 frame instead of being
  // fitted.
  baseInfoItem_->setStringValue(localized("General Info"));
  // Holds pointers to the member references, which is fine because the table lives only for this
  // call. A new caption needs a line here or it stays without text.
  const std::pair<const pal::Ref<KVPInfoLabel>*, const char*> captions[] = {
      {&fileInfo_, "Media Info"},
      {&fileTypeItem_, "Media Type"},
      {&fileSizeItem_, "Media Size"},
      {&fileDurationItem_, "Media Duration"},
      {&fileLocationItem_, "Media Path"},
      {&encodingInfoItem_, "Media More Info"},
      {&videoInfoItem_, "Media Video Info"},
      {&videoFormatItem_, "Media Video Encoding"},
      {&videoBitrateItem_, "Media Video Bit rate"},
      {&videoFrameRateItem_, "Media Video Frame rate"},
      {&videoDisplayRatioItem_, "Media Video Ratio"},
      {&videoResolutionItem_, "Media Video Resolution"},
      {&audioInfoItem_, "Media Audio Info"},
      {&audioFormatItem_, "Media Audio Endcoding"},
      {&audioBitrateItem_, "Media Audio Bit rate"},
      {&audioBitsItem_, "Media Audio Bits"},
      {&audioChannelsItem_, "Media Audio Channels"},
      {&audioSmapleItem_, "Media Audio Sample rate"},
  };
  // sizeToFit keeps the lower-left origin, so the top edge would drop if the height shrank. A
  // caption at y 100 and 18 high that fits into 15 is moved to y 103, leaving its top at 118. As
  // the top edge is preserved, running this again does not make the captions drift.
  for (const auto& [label, key] : captions) {
    (*label)->setStringValue(localized(key));
    // Sized from the top-left corner, so that a caption keeps its row.
    pal::Rect before = (*label)->frame();
    (*label)->sizeToFit();
    (*label)->setFrameOrigin(
        pal::Point{before.minX(), before.minY() + before.height() - (*label)->frame().height()});
  }
}

void KVPFileInfoWindowController::showWindow(const pal::Ref<pal::Object>&,
                                             const pal::Ref<KVPScreenWindow>& centerInWindow) {
  // The pointer is null when there is no reference window or when it has been destroyed, as the
  // controller does not keep it alive.
  window_->showCenteredOverWindow(centerInWindow.get());
}

void KVPFileInfoWindowController::showWindow(const pal::Ref<pal::Object>& sender) {
  showWindow(sender, mainWindow());
}

void KVPFileInfoWindowController::toggleAudioVideoInfo(pal::CellState state) {
  bool unfold = state == pal::CellState::On;
  disclosureButton_->setTitle(disclosureTitle(unfold));
  // Raised by unfolding too, which is what cancels a pending hide. A fold takes 1 and schedules
  // its hide; an unfold within the delay makes it 2; the late block then compares 2 with its
  // captured 1 and leaves the section visible.
  std::uint64_t generation = ++foldGeneration_;
  if (unfold) {
    audioVideoInfoContainerView_->setHidden(false);
  } else {
    // Weak, so a pending block does not prolong the controller's life; if it is gone by then, the
    // block does nothing.
    pal::Weak<KVPFileInfoWindowController> weakSelf = sharedFrom<KVPFileInfoWindowController>();
    pal::DispatchQueue::main()->asyncAfter(std::chrono::duration_cast<pal::Clock::Duration>(
                                               std::chrono::duration<double>(kFoldHideDelaySeconds)),
                                           [weakSelf, generation] {
                                             auto self = weakSelf.lock();
                                             // An unfold (or a later fold) since then owns the section's
                                             // visibility.
                                             if (self && self->foldGeneration_ == generation) {
                                               self->audioVideoInfoContainerView_->setHidden(true);
                                             }
                                           });
  }
  double contentHeight = unfold ? kUnfoldedContentHeight : kFoldedContentHeight;
  // Frame height, not content height: the toolbar and title bar are added because setFrame below
  // sets the outer frame.
  double newHeight = Toolbar::toolbarHeight(*window_) + contentHeight + pal::Window::kTitlebarHeight;
  pal::Rect old = window_->screenFrame();
  // With y counted from the bottom, the origin must move to hold the top edge. An old frame at y
  // 300 and 600 high has its top at 900; a new height of 284 gives y = 616, with the top still at
  // 900.
  pal::Rect frame(old.minX(), old.minY() + old.height() - newHeight, old.width(), newHeight);
  window_->setFrame(frame, true, true);
}

std::string KVPFileInfoWindowController::stirngWithSize(std::int64_t size) {
  // Whole bytes are shown without a decimal. Negative sizes also end here and are printed with
  // their sign.
  if (size <= 999) {
    return pal::format("%ld %s", static_cast<long>(size), localized("bytes").c_str());
  }
  struct Unit {
    std::int64_t upTo;
    double divisor;
    const char* word;
  };
  // Must stay in ascending order, since the first row whose limit is not exceeded wins. 1,500
  // gives "1.5 KB" and 1,000,000 gives "1.0 MB", while 999,999 is still in the first row and
  // rounds to "1000.0 KB".
  static constexpr Unit kUnits[] = {
      {999'999, 1e3, "KB"},
      {999'999'999, 1e6, "MB"},
      {std::numeric_limits<std::int64_t>::max(), 1e9, "GB"},
  };
  for (const Unit& unit : kUnits) {
    if (size <= unit.upTo) {
      // Narrowed to single precision before formatting, as the window has always shown it.
      float quotient = static_cast<float>(static_cast<double>(size) / unit.divisor);
      return pal::format("%.1f %s", static_cast<double>(quotient), localized(unit.word).c_str());
    }
  }
  // Not reached, because the last row's limit is the largest 64-bit value; it only gives the
  // function a return on every path.
  return {};
}

std::string KVPFileInfoWindowController::durationStirngWithDuration(double milliseconds) {
  // A negative or undefined duration has no meaning as a length of media: it reads as 0, never as the huge
  // numbers an unsigned format would make of it.
  if (!std::isfinite(milliseconds) || milliseconds <= 0) {
    milliseconds = 0;
  }
  // Part seconds are dropped, not rounded: 59,999 ms reads as "00:59".
  double wholeSeconds = std::trunc(milliseconds / 1000);
  // Clamped before the cast, since converting a double that is too large for the integer type is
  // undefined.
  auto s = wholeSeconds >= 9.2e18 ? std::numeric_limits<std::uint64_t>::max() / 2
                                  : static_cast<std::uint64_t>(wholeSeconds);
  // 3599 seconds is "59:59", the last value without hours; 3600 becomes "01:00:00".
  if (s <= 3599) {
    return pal::format("%02lu:%02lu", static_cast<unsigned long>(s / 60), static_cast<unsigned long>(s % 60));
  }
  // For 3725 seconds: 3725 / 3600 = 1, 3725 / 60 % 60 = 62 % 60 = 2 and 3725 % 60 = 5, giving
  // "01:02:05". The width of 2 is a minimum, so 100 hours print as "100:00:00".
  return pal::format("%02lu:%02lu:%02lu", static_cast<unsigned long>(s / 3600),
                     static_cast<unsigned long>(s / 60 % 60), static_cast<unsigned long>(s % 60));
}

std::string KVPFileInfoWindowController::bitrateSting(std::int64_t bitrate) {
  // The number is printed unscaled: 128 gives "128 kbps", so it has to arrive in kilobits per
  // second.
  return pal::format("%ld kbps", static_cast<long>(bitrate));
}

void KVPFileInfoWindowController::updateWithMediaItem(const pal::Ref<ZNPMediaItem>& mediaItem) {
  if (!mediaItem) {
    return;
  }
  // The labels hold finished strings, so later changes to the item appear only after another call.
  mediaItem_ = mediaItem;
  std::optional<std::string> path = mediaItem->filePath();
  if (path) {
    std::string name = pal::lastPathComponent(*path);
    fileNameTextField_->setStringValue(name);
    fileNameTextField_->setToolTip(name);
    locationTextField_->setStringValue(*path);
    locationTextField_->setToolTip(*path);
  } else {
    fileNameTextField_->setStringValue(missingValueText());
    // Clears the tool tip too, otherwise the previous item's name would still pop up over the
    // missing-value text.
    fileNameTextField_->setToolTip(std::nullopt);
    locationTextField_->setStringValue(missingValueText());
    locationTextField_->setToolTip(std::nullopt);
  }
  std::optional<std::string> extension = mediaItem->fileExtension();
  typeTextField_->setStringValue(extension ? *extension : missingValueText());
  sizeTextField_->setStringValue(stirngWithSize(mediaItem->fileSize()));
  durationTextField_->setStringValue(durationStirngWithDuration(mediaItem->duration()));
  // Both lists follow the order of videoTexts. Go by position, not by member name:
  // videoDisplayRateTextField_ receives the ratio and resolutionRatioTextField_ the width and
  // height.
  fillStream(mediaItem->videoInfos(), videoTexts,
             {videoFormatTextField_.get(), videoBitrateTextField_.get(), videoFrameRateTextiField_.get(),
              videoDisplayRateTextField_.get(), resolutionRatioTextField_.get()},
             {videoFormatItem_.get(), videoBitrateItem_.get(), videoFrameRateItem_.get(),
              videoDisplayRatioItem_.get(), videoResolutionItem_.get()},
             "Media No Video Stream");
  // Both lists follow the order of audioTexts; audioSampleCountTextField_ receives the sample rate
  // in Hz.
  fillStream(mediaItem->audioInfos(), audioTexts,
             {audioFormatTextField_.get(), audioBitrateTextField_.get(), audioBitsTextField_.get(),
              audioChannelCountTextField_.get(), audioSampleCountTextField_.get()},
             {audioFormatItem_.get(), audioBitrateItem_.get(), audioBitsItem_.get(), audioChannelsItem_.get(),
              audioSmapleItem_.get()},
             "Media No Audio Stream");
}
