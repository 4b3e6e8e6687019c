#pragma once
// KVPFileInfoWindowController: the window that shows what is known about one media file: name, type, size,
// duration and path, and in a section that folds away the first video and audio streams. One window serves
// the whole process (defaultWindow); it is filled once per updateWithMediaItem. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "KVPPlatform/GUIs/Common/KVPInfoLabel.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "pal/foundation/Object.h"
#include "pal/ui/Button.h"

class KVPFileInfoWindowController : public pal::Object {
 public:
  static constexpr const char* kWindowLayoutName = "KVPFileInfoWindowController";
  static constexpr const char* kMissingValueKey = "无法获取";
  // The content heights with the stream section shown and folded away, and the window's width.
  static constexpr double kUnfoldedContentHeight = 596;
  static constexpr double kFoldedContentHeight = 280;
  static constexpr double kWindowWidth = 420;
  // How long the section stays visible while the window folds.
  static constexpr double kFoldHideDelaySeconds = 0.2;

  // The process-wide window, made on first use with no reference window; its window is loaded at once.
  static pal::Ref<KVPFileInfoWindowController> defaultWindow();
  // A controller whose window is loaded at once (windowDidLoad runs here); the reference window is kept
  // weakly.
  static pal::Ref<KVPFileInfoWindowController> initWithMainWindow(
      const pal::Ref<KVPScreenWindow>& mainWindow);

  const pal::Ref<KVPScreenWindow>& window() const { return window_; }
  void windowDidLoad();
  // Sets the captions from the main bundle's localized strings and sizes them to fit (all but
  // baseInfoItem).
  void doLocalize();
  // A window that is not on screen is centred over the reference window when that is on screen, otherwise
  // on the screen; then the window comes to the front.
  void showWindow(const pal::Ref<pal::Object>& sender, const pal::Ref<KVPScreenWindow>& centerInWindow);
  void showWindow(const pal::Ref<pal::Object>& sender);
  // State on (1) unfolds the stream section at once; anything else folds the window and hides the section
  // 0.2 s later. The window's top edge and width stay.
  void toggleAudioVideoInfo(pal::CellState state);

  // "999 bytes", "1.0 KB", "1.5 MB", "1.2 GB" (decimal units).
  static std::string stirngWithSize(std::int64_t size);
  // "mm:ss" under an hour, "hh:mm:ss" from an hour on; a negative or undefined duration reads as 0.
  static std::string durationStirngWithDuration(double milliseconds);
  static std::string bitrateSting(std::int64_t bitrate);

  // Fills every value label from the item and remembers it (weakly). A null item changes nothing.
  void updateWithMediaItem(const pal::Ref<ZNPMediaItem>& mediaItem);

  pal::Ref<KVPScreenWindow> mainWindow() const { return mainWindow_.lock(); }
  pal::Ref<ZNPMediaItem> mediaItem() const { return mediaItem_.lock(); }

  // Value labels.
  const pal::Ref<KVPInfoLabel>& fileNameTextField() const { return fileNameTextField_; }
  const pal::Ref<KVPInfoLabel>& typeTextField() const { return typeTextField_; }
  const pal::Ref<KVPInfoLabel>& sizeTextField() const { return sizeTextField_; }
  const pal::Ref<KVPInfoLabel>& durationTextField() const { return durationTextField_; }
  const pal::Ref<KVPInfoLabel>& locationTextField() const { return locationTextField_; }
  const pal::Ref<pal::View>& audioVideoInfoContainerView() const { return audioVideoInfoContainerView_; }
  const pal::Ref<KVPInfoLabel>& videoFormatTextField() const { return videoFormatTextField_; }
  const pal::Ref<KVPInfoLabel>& videoBitrateTextField() const { return videoBitrateTextField_; }
  const pal::Ref<KVPInfoLabel>& videoFrameRateTextiField() const { return videoFrameRateTextiField_; }
  const pal::Ref<KVPInfoLabel>& videoDisplayRateTextField() const { return videoDisplayRateTextField_; }
  const pal::Ref<KVPInfoLabel>& resolutionRatioTextField() const { return resolutionRatioTextField_; }
  const pal::Ref<KVPInfoLabel>& audioFormatTextField() const { return audioFormatTextField_; }
  const pal::Ref<KVPInfoLabel>& audioBitrateTextField() const { return audioBitrateTextField_; }
  const pal::Ref<KVPInfoLabel>& audioBitsTextField() const { return audioBitsTextField_; }
  const pal::Ref<KVPInfoLabel>& audioChannelCountTextField() const { return audioChannelCountTextField_; }
  const pal::Ref<KVPInfoLabel>& audioSampleCountTextField() const { return audioSampleCountTextField_; }
  // Captions.
  const pal::Ref<KVPInfoLabel>& fileInfo() const { return fileInfo_; }
  const pal::Ref<KVPInfoLabel>& baseInfoItem() const { return baseInfoItem_; }
  const pal::Ref<KVPInfoLabel>& fileTypeItem() const { return fileTypeItem_; }
  const pal::Ref<KVPInfoLabel>& fileSizeItem() const { return fileSizeItem_; }
  const pal::Ref<KVPInfoLabel>& fileDurationItem() const { return fileDurationItem_; }
  const pal::Ref<KVPInfoLabel>& fileLocationItem() const { return fileLocationItem_; }
  const pal::Ref<KVPInfoLabel>& encodingInfoItem() const { return encodingInfoItem_; }
  const pal::Ref<KVPInfoLabel>& videoInfoItem() const { return videoInfoItem_; }
  const pal::Ref<KVPInfoLabel>& videoFormatItem() const { return videoFormatItem_; }
  const pal::Ref<KVPInfoLabel>& videoBitrateItem() const { return videoBitrateItem_; }
  const pal::Ref<KVPInfoLabel>& videoFrameRateItem() const { return videoFrameRateItem_; }
  const pal::Ref<KVPInfoLabel>& videoDisplayRatioItem() const { return videoDisplayRatioItem_; }
  const pal::Ref<KVPInfoLabel>& videoResolutionItem() const { return videoResolutionItem_; }
  const pal::Ref<KVPInfoLabel>& audioInfoItem() const { return audioInfoItem_; }
  const pal::Ref<KVPInfoLabel>& audioFormatItem() const { return audioFormatItem_; }
  const pal::Ref<KVPInfoLabel>& audioBitrateItem() const { return audioBitrateItem_; }
  const pal::Ref<KVPInfoLabel>& audioBitsItem() const { return audioBitsItem_; }
  const pal::Ref<KVPInfoLabel>& audioChannelsItem() const { return audioChannelsItem_; }
  const pal::Ref<KVPInfoLabel>& audioSmapleItem() const { return audioSmapleItem_; }
  // The disclosure control wired to toggleAudioVideoInfo.
  const pal::Ref<pal::Button>& disclosureButton() const { return disclosureButton_; }

  std::string className() const override { return "KVPFileInfoWindowController"; }

 private:
  void loadWindow();

  pal::Ref<KVPScreenWindow> window_;
  pal::Weak<KVPScreenWindow> mainWindow_;
  pal::Weak<ZNPMediaItem> mediaItem_;
  // Counts the folds and unfolds, so that a fold's late hide never hides a section unfolded since.
  std::uint64_t foldGeneration_{0};

  pal::Ref<KVPInfoLabel> fileNameTextField_, typeTextField_, sizeTextField_, durationTextField_,
      locationTextField_;
  pal::Ref<pal::View> audioVideoInfoContainerView_;
  pal::Ref<KVPInfoLabel> videoFormatTextField_, videoBitrateTextField_, videoFrameRateTextiField_,
      videoDisplayRateTextField_, resolutionRatioTextField_;
  pal::Ref<KVPInfoLabel> audioFormatTextField_, audioBitrateTextField_, audioBitsTextField_,
      audioChannelCountTextField_, audioSampleCountTextField_;
  pal::Ref<KVPInfoLabel> fileInfo_, baseInfoItem_, fileTypeItem_, fileSizeItem_, fileDurationItem_,
      fileLocationItem_, encodingInfoItem_, videoInfoItem_, videoFormatItem_, videoBitrateItem_,
      videoFrameRateItem_, videoDisplayRatioItem_, videoResolutionItem_, audioInfoItem_, audioFormatItem_,
      audioBitrateItem_, audioBitsItem_, audioChannelsItem_, audioSmapleItem_;
  pal::Ref<pal::Button> disclosureButton_;
};
