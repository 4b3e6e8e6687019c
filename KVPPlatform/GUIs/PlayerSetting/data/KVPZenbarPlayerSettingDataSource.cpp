/*
 * Translates the settings panel's reads and changes into calls on the player controller, which is
 * looked up afresh through a weakly held manager on each call. When the manager or controller is
 * missing, reads fall back to 0, false, empty or a placeholder text, and changes do nothing. List
 * positions are translated on the way: gravity rows map to the player's own values, and subtitle
 * rows are shifted by one because row 0 means no subtitle. In the other direction, the object
 * monitors the player's rate and reposts its changes through the notification center.
 */
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPZenbarPlayerSettingDataSource.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/Subtitle/SubtitleAlert.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/StringUtils.h"

namespace pc = PropertyConvenience;

namespace {

constexpr char kNoAudioTrackKey[] = "no available audiotrack";
constexpr char kNoSubtitleKey[] = "don't display subtitle";
// The position in this array is the gravity index, so the order must match gravityValueForIndex
// and indexForGravityValue.
constexpr const char* kGravityNameKeys[] = {"Content Mode Default", "Aspect Fill", "Scale to Fill"};

}  // namespace

// Registration happens here and not in the constructor because addMonitor takes the shared
// pointer, which exists only once make_shared has returned. An object constructed directly
// therefore gets no rate messages. A null manager, or one without a controller yet, still yields a
// data source, but it is not registered later.
pal::Ref<KVPZenbarPlayerSettingDataSource> KVPZenbarPlayerSettingDataSource::dataSourceWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& manager) {
  auto dataSource = std::make_shared<KVPZenbarPlayerSettingDataSource>(manager);
  if (manager && manager->playerController()) {
    manager->playerController()->addMonitor(dataSource, ZNPPlayerRateComponentKey);
  }
  return dataSource;
}

KVPZenbarPlayerSettingDataSource::KVPZenbarPlayerSettingDataSource(const pal::Ref<ZNPPlayerManager>& manager)
    : manager_(manager) {}

// Passes the raw pointer because no shared pointer to this object can be obtained any more during
// destruction. The controller is the one the manager has now.
KVPZenbarPlayerSettingDataSource::~KVPZenbarPlayerSettingDataSource() {
  if (auto controller = playerController()) {
    controller->removeMonitor(this, ZNPPlayerRateComponentKey);
  }
}

// The returned reference keeps the controller alive while the caller uses it, even if the manager
// goes away meanwhile.
pal::Ref<ZNPPlayerController> KVPZenbarPlayerSettingDataSource::playerController() const {
  auto manager = manager_.lock();
  return manager ? manager->playerController() : nullptr;
}

void KVPZenbarPlayerSettingDataSource::clockwiseRotate() {
  if (auto controller = playerController()) {
    MZR_LOG_INFO(description() + " clockwiseRotate");
    controller->sendActionType(ZNPPlayerPictureClockwiseRotationActionType, self());
  }
}

void KVPZenbarPlayerSettingDataSource::antiColokwiseRotate() {
  if (auto controller = playerController()) {
    MZR_LOG_INFO(description() + " antiColokwiseRotate");
    controller->sendActionType(ZNPPlayerPictureAntiClockwiseRotationActionType, self());
  }
}

void KVPZenbarPlayerSettingDataSource::addSubtitleFiles(const std::vector<std::string>& paths) {
  pal::Array list(paths.begin(), paths.end());
  // Logged before the check below, so a request that is dropped for want of files or a controller
  // still leaves a trace.
  MZR_LOG_INFO(description() + " addSubtitleFile: " + pal::Value(list).description());
  auto controller = playerController();
  if (paths.empty() || !controller) {
    return;
  }
  // The callback captures nothing from this object, so it stays valid if the panel and its data
  // source are gone by the time it runs.
  PlayerSubtitle::loadSubtitleFiles(*controller, paths, [](bool, const std::vector<std::string>& unpaired) {
    if (unpaired.empty()) {
      return;
    }
    pal::Array names(unpaired.begin(), unpaired.end());
    MZR_LOG_WARN("Not paired files:" + pal::Value(names).description());
    // The sheet is user interface work, so it is moved to the main queue whatever thread the
    // callback runs on.
    pal::DispatchQueue::main()->async(
        [] { SubtitleAlert::showNotPairedCaptionFileAlertSheetModalForWindow(nullptr, nullptr); });
  });
}

std::vector<std::string> KVPZenbarPlayerSettingDataSource::audioTrackNames() const {
  auto controller = playerController();
  return controller ? pc::audioTrackNames(*controller) : std::vector<std::string>();
}

std::int64_t KVPZenbarPlayerSettingDataSource::currentAudioTrackIndex() const {
  auto controller = playerController();
  return controller ? pc::currentAudioTrackIndex(*controller) : 0;
}

void KVPZenbarPlayerSettingDataSource::setCurrentAudioTrackIndex(std::int64_t index) {
  if (auto controller = playerController()) {
    MZR_LOG_INFO(description() + pal::format(" setAudioTrackIndex = %lld", static_cast<long long>(index)));
    pc::setCurrentAudioTrackIndex(*controller, index, self());
  }
}

// Without a controller the index is 0 and the list is empty, so 0 >= 0 selects the "no available
// audiotrack" text. The same happens for a player without tracks.
std::string KVPZenbarPlayerSettingDataSource::currentAudioTrackName() const {
  const std::int64_t index = currentAudioTrackIndex();
  const std::vector<std::string> names = audioTrackNames();
  // Compared unsigned, so a negative index falls back as well.
  if (static_cast<std::uint64_t>(index) >= names.size()) {
    return localized(kNoAudioTrackKey);
  }
  return names[static_cast<std::size_t>(index)];
}

// Rows 0, 1 and 2 become player values 1, 2 and 3. An index outside the list, such as 7 or -1,
// becomes 1, the value of the first row.
std::uint64_t KVPZenbarPlayerSettingDataSource::gravityValueForIndex(std::int64_t index) {
  switch (index) {
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return 1;
  }
}

// The inverse of gravityValueForIndex: 3 gives row 2, 2 gives row 1, and anything else, 0 and 9
// included, gives row 0. The result therefore stays within 0 to 2, which currentContentGravityName
// relies on.
std::int64_t KVPZenbarPlayerSettingDataSource::indexForGravityValue(std::uint64_t value) {
  switch (value) {
    case 3:
      return 2;
    case 2:
      return 1;
    default:
      return 0;
  }
}

std::vector<std::string> KVPZenbarPlayerSettingDataSource::contentGravitys() const {
  std::vector<std::string> names;
  for (const char* key : kGravityNameKeys) {
    names.push_back(localized(key));
  }
  return names;
}

std::int64_t KVPZenbarPlayerSettingDataSource::currentContentGravityIndex() const {
  auto controller = playerController();
  return controller ? indexForGravityValue(pc::contentGravity(*controller)) : 0;
}

void KVPZenbarPlayerSettingDataSource::setCurrentContentGravityIndex(std::int64_t index) {
  if (auto controller = playerController()) {
    const std::uint64_t gravity = gravityValueForIndex(index);
    MZR_LOG_INFO(description() + pal::format(" setGravity = %llu", static_cast<unsigned long long>(gravity)));
    controller->sendActionType(ZNPPlayerPictureGravityActionType, self(), pal::Value(gravity));
  }
}

std::string KVPZenbarPlayerSettingDataSource::currentContentGravityName() const {
  // Indexed without a bounds check because the index is between 0 and 2 and the list has three
  // names, also when there is no controller.
  return contentGravitys()[static_cast<std::size_t>(currentContentGravityIndex())];
}

// The argument is ignored and each call sends one flip action, so two calls with true send two
// flips. Call it once per user change, not to restore a state.
void KVPZenbarPlayerSettingDataSource::setVerticalFlipped(bool) {
  if (auto controller = playerController()) {
    MZR_LOG_INFO(description() + " setVerticalFlip");
    controller->sendActionType(ZNPPlayerPictureVerticalFlipActionType, self());
  }
}

void KVPZenbarPlayerSettingDataSource::setHorizontalFlipped(bool) {
  if (auto controller = playerController()) {
    MZR_LOG_INFO(description() + " setHorizontalFlip");
    controller->sendActionType(ZNPPlayerPictureHorizontalFlipActionType, self());
  }
}

// Each use defines four methods for one colour property: getter, setter and the two bounds. For
// hue these are hue, setHue, hueMinValue and hueMaxValue, with " setHue = " as the log text built
// from the stringized setter name. The getter and setter names must also exist in
// PropertyConvenience, since the same tokens are used there. All four properties share one pair of
// bounds, and the setter passes the value on without clamping it.
#define KVP_COLOUR_PROPERTY(Getter, Setter)                                    \
  double KVPZenbarPlayerSettingDataSource::Getter() const {                    \
    auto controller = playerController();                                      \
    return controller ? pc::Getter(*controller) : 0;                           \
  }                                                                            \
  void KVPZenbarPlayerSettingDataSource::Setter(double value) {                \
    if (auto controller = playerController()) {                                \
      MZR_LOG_INFO(description() + pal::format(" " #Setter " = %.2f", value)); \
      pc::Setter(*controller, value, self());                                  \
    }                                                                          \
  }                                                                            \
  double KVPZenbarPlayerSettingDataSource::Getter##MinValue() const {          \
    return playerController() ? pc::pictureMinValue() : 0;                     \
  }                                                                            \
  double KVPZenbarPlayerSettingDataSource::Getter##MaxValue() const {          \
    return playerController() ? pc::pictureMaxValue() : 0;                     \
  }

KVP_COLOUR_PROPERTY(brightness, setBrightness)
KVP_COLOUR_PROPERTY(saturation, setSaturation)
KVP_COLOUR_PROPERTY(contrast, setContrast)
KVP_COLOUR_PROPERTY(hue, setHue)

#undef KVP_COLOUR_PROPERTY

bool KVPZenbarPlayerSettingDataSource::qualityEnhance() const {
  auto controller = playerController();
  // The && makes a missing controller answer false before it is dereferenced.
  return controller &&
         controller->valueForPropertyKey(ZNPPlayerPicturePerformanceEnhancedPropertyKey).boolValue();
}

void KVPZenbarPlayerSettingDataSource::setQualityEnhance(bool enhance) {
  if (auto controller = playerController()) {
    MZR_LOG_INFO(description() + " setQualityEnhance");
    controller->sendActionType(ZNPPlayerPictureEnhanceActionType, self(), pal::Value(enhance));
  }
}

// The "no subtitle" row comes first even without a controller, so the list is never empty and
// subtitle i sits at row i + 1. The title function gets the zero-based i, not the row.
std::vector<std::string> KVPZenbarPlayerSettingDataSource::subtitleNames() const {
  std::vector<std::string> names{localized(kNoSubtitleKey)};
  if (auto controller = playerController()) {
    const auto items = PlayerSubtitle::subtitleItems(*controller);
    for (std::size_t i = 0; i < items.size(); ++i) {
      names.push_back(PlayerSubtitle::subtitleTitle(items[i].get(), i));
    }
  }
  return names;
}

std::string KVPZenbarPlayerSettingDataSource::currentSubtitleName() const {
  auto controller = playerController();
  auto current = controller ? PlayerSubtitle::currentSubtitleItem(*controller) : nullptr;
  if (!current) {
    return localized(kNoSubtitleKey);
  }
  // An untitled one is named as its row of the list is.
  const auto index = currentSubtitleIndex();
  // With the current subtitle at row 3, the title is made for position 2, just as subtitleNames
  // does it. Index 0 here means that the current item was not found in the list, so there is no
  // position to pass and its own name is used.
  return index > 0 ? PlayerSubtitle::subtitleTitle(current.get(), static_cast<std::size_t>(index) - 1)
                   : current->name();
}

// The current item is matched to the list by identifier, and the first match wins. Position 0 in
// the list answers 1, because 0 is kept for "no subtitle"; a current item that is absent from the
// list also answers 0.
std::int64_t KVPZenbarPlayerSettingDataSource::currentSubtitleIndex() const {
  auto controller = playerController();
  auto current = controller ? PlayerSubtitle::currentSubtitleItem(*controller) : nullptr;
  if (!current) {
    return 0;
  }
  const std::string identifier = current->identifier();
  const auto items = PlayerSubtitle::subtitleItems(*controller);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->identifier() == identifier) {
      return static_cast<std::int64_t>(i) + 1;
    }
  }
  return 0;
}

void KVPZenbarPlayerSettingDataSource::setCurrentSubtitleIndex(std::int64_t index) {
  auto controller = playerController();
  if (!controller) {
    return;
  }
  // Row 0 must be handled before the subtraction below, because it turns subtitles off and is not
  // a position in the list.
  if (index == 0) {
    MZR_LOG_INFO(description() + " nonuseSubtitle");
    PlayerSubtitle::nonuseSubtitle(*controller);
    return;
  }
  const auto items = PlayerSubtitle::subtitleItems(*controller);
  // Row 2 becomes position 1. An index of -1 converts to the largest 64-bit value and stays huge
  // after the subtraction, so the one comparison below rejects both ends of the range.
  const std::uint64_t position =
      static_cast<std::uint64_t>(index) - 1;  // a negative index is out of range too
  if (position >= items.size()) {
    return;
  }
  // The switch is made by identifier, the same key currentSubtitleIndex uses to find the row
  // again.
  const std::string identifier = items[position]->identifier();
  MZR_LOG_INFO(description() + " switchSubtitle = " + identifier);
  PlayerSubtitle::switchSubtitle(*controller, identifier);
}

double KVPZenbarPlayerSettingDataSource::playRate() const {
  auto controller = playerController();
  return controller ? pc::playRate(*controller) : 0;
}

void KVPZenbarPlayerSettingDataSource::setPlayRate(double rate) {
  if (auto controller = playerController()) {
    MZR_LOG_INFO(description() + pal::format(" setPlayRate = %.2f", rate));
    pc::setPlayRate(*controller, rate, self());
  }
}

void KVPZenbarPlayerSettingDataSource::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                              const ZNPPlayerActor&) {
  // The monitor is registered for the whole rate component, so messages about its other properties
  // are dropped here.
  if (message.keyPath() != ZNPPlayerRatePropertyKey) {
    return;
  }
  // The notice carries no rate; an observer has to read it from the player that is passed as the
  // object.
  pal::NotificationCenter::defaultCenter().post(KVPPlayerSettingPlayRateDidChangeNotification,
                                                std::static_pointer_cast<pal::Object>(message.player()));
}
