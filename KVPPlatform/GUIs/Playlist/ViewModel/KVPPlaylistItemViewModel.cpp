/*
 * Converts a playlist entry's millisecond times to seconds, caches its thumbnail and republishes
 * the entry's changes under the model's own keys. Construction comes first and observing second,
 * because the observers need a weak reference that exists only once a shared_ptr owns the model.
 * An entry notification re-reads the entry and calls a setter; the setters go through store, which
 * writes under mutex_ inside a change notification. The getters take the same mutex, so they can
 * run while another thread updates the model.
 */
#include "KVPPlatform/GUIs/Playlist/ViewModel/KVPPlaylistItemViewModel.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "pal/ui/PNGCodec.h"

namespace {

// Fills the one "%.0f" of a localized format and turns "%%" into "%"; the text itself is never used as a
// printf format, so a translation cannot make the formatting read arguments that are not there.
std::string fillPercentFormat(const std::string& format, double value) {
  char number[64];
  // "%.0f" rounds to a whole number, and snprintf cuts a huge value to 63 characters instead of
  // overrunning the buffer.
  std::snprintf(number, sizeof number, "%.0f", value);
  std::string out;
  // With 42, "%.0f%% viewed" becomes "42% viewed". The extra steps of 3 and 1 plus the loop's own
  // increment skip the whole token. compare clips its count at the end of the string, so a lone
  // trailing "%" is simply copied.
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 4, "%.0f") == 0) {
      out += number;
      i += 3;
    } else if (format.compare(i, 2, "%%") == 0) {
      out += '%';
      i += 1;
    } else {
      out += format[i];
    }
  }
  return out;
}

const pal::Font kNumberFont{"NumberOnly-Bold", 14, pal::FontWeight::Bold};

}  // namespace

pal::Ref<KVPPlaylistItemViewModel> KVPPlaylistItemViewModel::initWithPlayerItem(
    const pal::Ref<ZNPPlayerItem>& playerItem) {
  if (!playerItem) {
    return nullptr;
  }
  auto model = std::make_shared<KVPPlaylistItemViewModel>(PrivateTag{}, playerItem);
  model->startObserving();
  return model;
}

// title_ is read through playerItem_, not the moved-from parameter, so playerItem_ must stay
// declared before title_. The entry must not be null; initWithPlayerItem checks that.
KVPPlaylistItemViewModel::KVPPlaylistItemViewModel(PrivateTag, pal::Ref<ZNPPlayerItem> playerItem)
    : playerItem_(std::move(playerItem)), title_(playerItem_->title()) {
  // 90000 ms becomes 90 s. Without a media item the length is 0, which thumbnailTitle treats as
  // unknown. The fields are set directly because nothing can observe the model yet.
  duration_ = playerItem_->mediaItem() ? playerItem_->mediaItem()->duration() / 1000 : 0;
  progress_ = PlayAttributes::progress(*playerItem_) / 1000;
}

void KVPPlaylistItemViewModel::startObserving() {
  // The callbacks hold the model weakly so that the entry, which the model itself owns, does not
  // keep the model alive in a cycle. A successful lock keeps it alive until the callback returns.
  std::weak_ptr<KVPPlaylistItemViewModel> weak = sharedFrom<KVPPlaylistItemViewModel>();
  thumbnailPathObservation_ =
      playerItem_->addObserver(KVPThumbnailImagePathKey, pal::KeyValueObservingOptionNew,
                               [weak](pal::Object&, const std::string&, const pal::KeyValueChange&) {
                                 if (auto self = weak.lock()) {
                                   self->thumbnailPathDidChange();
                                 }
                               });
  progressObservation_ =
      playerItem_->addObserver(PlayerItemProgressObservedKey, pal::KeyValueObservingOptionNew,
                               [weak](pal::Object&, const std::string&, const pal::KeyValueChange&) {
                                 if (auto self = weak.lock()) {
                                   self->setProgress(PlayAttributes::progress(*self->playerItem_) / 1000);
                                 }
                               });
  if (const auto& media = playerItem_->mediaItem()) {
    durationObservation_ =
        media->addObserver(kZNPMediaDurationAttributeKey, pal::KeyValueObservingOptionNew,
                           [weak](pal::Object&, const std::string&, const pal::KeyValueChange&) {
                             if (auto self = weak.lock()) {
                               self->setDuration(self->playerItem_->mediaItem()->duration() / 1000);
                             }
                           });
  }
}

// The image is loaded on the notifying thread, before the mutex is taken. A cleared path or an
// unreadable file stores null, dropping the old image, and the next thumbnail() call tries the
// file again.
void KVPPlaylistItemViewModel::thumbnailPathDidChange() {
  auto local = std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(playerItem_);
  if (!local) {
    return;
  }
  const auto path = local->thumbnailImagePath();
  setThumbnail(path ? imageWithContentsOfFile(*path) : nullptr);
}

template <class T>
void KVPPlaylistItemViewModel::store(std::string_view key, T& field, T value) {
  // The lock covers only the assignment. std::mutex is not recursive, so holding it around the
  // whole notification would deadlock an observer that calls a getter. Equal values are not
  // filtered out here.
  changeValueForKey(key, [&] {
    std::lock_guard lock(mutex_);
    field = std::move(value);
  });
}

bool KVPPlaylistItemViewModel::isPlaying() const {
  std::lock_guard lock(mutex_);
  return isPlaying_;
}

void KVPPlaylistItemViewModel::setIsPlaying(bool playing) {
  store(KVPPlaylistItemViewModelIsPlayingKey, isPlaying_, playing);
}

bool KVPPlaylistItemViewModel::isSelected() const {
  std::lock_guard lock(mutex_);
  return isSelected_;
}

void KVPPlaylistItemViewModel::setIsSelected(bool selected) {
  store(KVPPlaylistItemViewModelIsSelectedKey, isSelected_, selected);
}

double KVPPlaylistItemViewModel::duration() const {
  std::lock_guard lock(mutex_);
  return duration_;
}

void KVPPlaylistItemViewModel::setDuration(double seconds) {
  store(KVPPlaylistItemViewModelDurationKey, duration_, seconds);
}

double KVPPlaylistItemViewModel::progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

void KVPPlaylistItemViewModel::setProgress(double seconds) {
  store(KVPPlaylistItemViewModelProgressKey, progress_, seconds);
}

// The file is read without the lock so that slow loading does not block the other getters; two
// threads may therefore both load it. The result goes straight into the field rather than through
// store, so a lazy load announces no change.
pal::Ref<pal::Image> KVPPlaylistItemViewModel::thumbnail() {
  {
    std::lock_guard lock(mutex_);
    if (thumbnail_) {
      return thumbnail_;
    }
  }
  auto local = std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(playerItem_);
  if (!local) {
    return nullptr;
  }
  const auto path = local->thumbnailImagePath();
  auto image = path ? imageWithContentsOfFile(*path) : nullptr;
  if (!image) {
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  if (!thumbnail_) {  // a path change on another thread may have stored a newer image meanwhile
    thumbnail_ = std::move(image);
  }
  return thumbnail_;
}

void KVPPlaylistItemViewModel::setThumbnail(pal::Ref<pal::Image> image) {
  store(KVPPlaylistItemViewModelThumbnailKey, thumbnail_, std::move(image));
}

std::optional<pal::AttributedString> KVPPlaylistItemViewModel::thumbnailTitle() const {
  // Both values are copied first, so the length tested against 0 is the one divided by. Each
  // getter locks separately, so the pair may span two updates.
  const double seconds = duration();
  const double watched = progress();
  // 30 s watched of 120 s gives "25% viewed"; with nothing watched the same entry shows "02:00".
  if (watched > 0 && seconds > 0) {
    pal::TextAttributes attributes{pal::Font::systemFont(12), pal::Color::whiteColor(), {}};
    return pal::AttributedString(fillPercentFormat(localized("%.0f%% viewed"), watched * 100 / seconds),
                                 attributes);
  }
  if (seconds > 0) {
    pal::TextAttributes attributes{kNumberFont, pal::Color::whiteColor(), {}};
    return pal::AttributedString(stringFromTimeInterval(seconds), attributes);
  }
  return std::nullopt;
}

// 3599 gives "59:59", and 3725.9 is cut to 3725 and gives "01:02:05". Hours are not wrapped, so
// 360000 gives "100:00:00".
std::string KVPPlaylistItemViewModel::stringFromTimeInterval(double seconds) {
  // Out-of-range values (NaN, infinities, beyond 64 bits) read as no time at all rather than as whatever
  // the conversion would make of them.
  const std::int64_t t =
      std::isfinite(seconds) && std::fabs(seconds) < 9.2e18 ? static_cast<std::int64_t>(seconds) : 0;
  char text[64];
  if (t < 3600) {
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64, t / 60, t % 60);
  } else {
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, t / 3600, (t / 60) % 60,
                  t % 60);
  }
  return text;
}

pal::Ref<pal::Image> KVPPlaylistItemViewModel::imageWithContentsOfFile(const std::string& path) {
  if (path.empty()) {
    return nullptr;
  }
  const auto bytes = pal::FileUtils::readFile(path);
  // An unreadable and an empty file both end here, so the decoder is given at least one byte.
  if (!bytes || bytes->empty()) {
    return nullptr;
  }
  return pal::PNGCodec::decode(bytes->data(), bytes->size());
}

pal::Value KVPPlaylistItemViewModel::valueForKey(std::string_view key) const {
  if (key == KVPPlaylistItemViewModelIsPlayingKey) {
    return pal::Value(isPlaying());
  }
  if (key == KVPPlaylistItemViewModelIsSelectedKey) {
    return pal::Value(isSelected());
  }
  if (key == KVPPlaylistItemViewModelTitleKey) {
    return pal::Value(title_);
  }
  if (key == KVPPlaylistItemViewModelDurationKey) {
    return pal::Value(duration());
  }
  if (key == KVPPlaylistItemViewModelProgressKey) {
    return pal::Value(progress());
  }
  // Reads only the cached image: unlike thumbnail(), a lookup by key does not load the file, and
  // gives an empty value until an image is stored.
  if (key == KVPPlaylistItemViewModelThumbnailKey) {
    std::lock_guard lock(mutex_);
    return thumbnail_ ? pal::Value(std::static_pointer_cast<pal::Object>(thumbnail_)) : pal::Value();
  }
  if (key == "playerItem") {
    return pal::Value(std::static_pointer_cast<pal::Object>(playerItem_));
  }
  return pal::Object::valueForKey(key);
}
