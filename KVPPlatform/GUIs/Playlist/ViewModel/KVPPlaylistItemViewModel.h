#pragma once
// KVPPlaylistItemViewModel: what one playlist cell shows of its entry, in seconds rather than milliseconds,
// with the thumbnail image and the overlay text. Every property is observable by key; the entry's changes
// (which may arrive on the decoder or engine thread) are turned into changes of these properties there.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "pal/foundation/Object.h"
#include "pal/ui/AttributedString.h"
#include "pal/ui/Image.h"

// Keys of the observable properties.
inline constexpr char KVPPlaylistItemViewModelIsPlayingKey[] = "isPlaying";
inline constexpr char KVPPlaylistItemViewModelIsSelectedKey[] = "isSelected";
inline constexpr char KVPPlaylistItemViewModelTitleKey[] = "title";
inline constexpr char KVPPlaylistItemViewModelDurationKey[] = "duration";
inline constexpr char KVPPlaylistItemViewModelProgressKey[] = "progress";
inline constexpr char KVPPlaylistItemViewModelThumbnailKey[] = "thumbnail";

class KVPPlaylistItemViewModel : public pal::Object {
 public:
  // Reads the entry and starts following its "thumbnailImagePath" and "progress" and its media item's
  // "duration"; the observations end with the model. Null for a null entry.
  static pal::Ref<KVPPlaylistItemViewModel> initWithPlayerItem(const pal::Ref<ZNPPlayerItem>& playerItem);

  bool isPlaying() const;
  void setIsPlaying(bool playing);
  bool isSelected() const;
  void setIsSelected(bool selected);
  // The entry's title when the model was made.
  const std::string& title() const { return title_; }
  // Seconds.
  double duration() const;
  void setDuration(double seconds);
  double progress() const;
  void setProgress(double seconds);
  const pal::Ref<ZNPPlayerItem>& playerItem() const { return playerItem_; }

  // The image at a local-file entry's thumbnail path, loaded on the first request that finds one; null
  // for other entries and while the file gives no image (the next request tries again).
  pal::Ref<pal::Image> thumbnail();
  void setThumbnail(pal::Ref<pal::Image> image);

  // "<n>% viewed" while partly watched, else the length while it is known, else nothing.
  std::optional<pal::AttributedString> thumbnailTitle() const;
  // The length as "mm:ss", or "hh:mm:ss" from one hour on; the seconds are truncated.
  static std::string stringFromTimeInterval(double seconds);
  // The image file at the path as an image; null when it cannot be read or decoded.
  static pal::Ref<pal::Image> imageWithContentsOfFile(const std::string& path);

  pal::Value valueForKey(std::string_view key) const override;
  std::string className() const override { return "KVPPlaylistItemViewModel"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  KVPPlaylistItemViewModel(PrivateTag, pal::Ref<ZNPPlayerItem> playerItem);

 private:
  void startObserving();
  void thumbnailPathDidChange();
  template <class T>
  void store(std::string_view key, T& field, T value);

  const pal::Ref<ZNPPlayerItem> playerItem_;
  const std::string title_;
  // Guards the fields below: the entry's observers write them on other threads while the cell reads them
  // on the main thread.
  mutable std::mutex mutex_;
  bool isPlaying_ = false;
  bool isSelected_ = false;
  double duration_ = 0;
  double progress_ = 0;
  pal::Ref<pal::Image> thumbnail_;
  pal::ObservationToken thumbnailPathObservation_;
  pal::ObservationToken progressObservation_;
  pal::ObservationToken durationObservation_;
};
