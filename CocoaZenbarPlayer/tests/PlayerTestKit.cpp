/*
 * Implements the doubles that player-core tests put in place of a real engine. An action sent
 * through a controller reaches a test component, which keeps what it was given and, for volume and
 * loading, sends messages back through its player; monitors attached to the controller record
 * those messages. Components find their player by type, and registerTestComponents must have run
 * before a controller looks them up, which PlayerRig takes care of. Recorders that may be called
 * from several threads guard their lists with a mutex and return copies. Kept actions must be
 * dropped at the end of a test, since they hold their source.
 */
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"

#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"

namespace {
// Classes derived from TestPlayer pass as well. StrangerPlayer derives from ZNPPlayer directly and
// is refused, which gives tests a player without these components.
bool servesTestPlayer(const ZNPPlayer& player) {
  return dynamic_cast<const TestPlayer*>(&player) != nullptr;
}
}  // namespace

const ZNPPlayerComponentClass& TestVolumeComponent::classObject() {
  // Initialised once, even with several threads calling, so the address that
  // registerTestComponents passes on is the one componentClass returns later.
  static const auto& cls = ZNPPlayerComponentClass::define<TestVolumeComponent>(
      "TestVolumeComponent", &ZNPPlayerVolumeComponent::classObject(),
      {.respondsToPlayer = servesTestPlayer});
  return cls;
}

// The order is what monitors check: aspect 0, the property, aspect 1. The value is stored before
// the property message is built, because that message reads volume(); built earlier, it would
// carry the old value, 50 at the start.
void TestVolumeComponent::updateWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  ++handled;
  noteSource(action);
  auto player = this->player();
  player->sendMessage(player->actionMessageWithAction(action, 0));
  volume_.store(action->payload().doubleValue());
  player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerVolumePropertyKey, volume()));
  player->sendMessage(player->actionMessageWithAction(action, 1));
}

// Unlike the volume update this sends no messages, so a test sees its effect through hasMuted,
// handled and lastSource.
void TestVolumeComponent::mutedWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  ++handled;
  noteSource(action);
  muted_.store(action->payload().boolValue());
}

const ZNPPlayerComponentClass& ShadowVolumeComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ShadowVolumeComponent>(
      "ShadowVolumeComponent", &ZNPPlayerVolumeComponent::classObject(),
      {.respondsToPlayer = servesTestPlayer});
  return cls;
}

const ZNPPlayerComponentClass& TestLoaderComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<TestLoaderComponent>(
      "TestLoaderComponent", &ZNPPlayerMediaLoaderComponent::classObject(),
      {.respondsToPlayer = servesTestPlayer});
  return cls;
}

// The payload is set as the body so that a monitor can tell which media item a message is about
// without having the action.
void TestLoaderComponent::announce(const pal::Ref<ZNPPlayerAction>& action, unsigned aspect) {
  auto player = this->player();
  auto message = player->actionMessageWithAction(action, aspect);
  message->setBody(action->payload());
  player->sendMessage(message);
}

// Listeners to aspect 0 still find the previous item in currentMediaItem, and listeners to aspect
// 1 find the new one. An item already loaded is replaced without an unload being announced.
void TestLoaderComponent::loadWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  actions.push_back(action);
  announce(action, 0);
  current_ = action->payload().asObject();
  announce(action, 1);
}

// The item is gone before aspect 1 goes out. Both bodies carry the action's own payload, not the
// item that was dropped.
void TestLoaderComponent::unloadWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  actions.push_back(action);
  announce(action, 0);
  current_ = nullptr;
  announce(action, 1);
}

const ZNPPlayerComponentClass& TestTimeComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<TestTimeComponent>(
      "TestTimeComponent", &ZNPPlayerTimeComponent::classObject(), {.respondsToPlayer = servesTestPlayer});
  return cls;
}

const ZNPPlayerComponentClass& TestStatusComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<TestStatusComponent>(
      "TestStatusComponent", &ZNPPlayerStatusComponent::classObject(),
      {.respondsToPlayer = servesTestPlayer});
  return cls;
}

void registerTestComponents() {
  static std::once_flag once;
  // Fixtures call this for every test, but the classes may be registered just once. A caller that
  // arrives while another thread is registering waits, so the classes are in place whenever this
  // returns.
  std::call_once(once, [] {
    ZNPPlayerComponentCenter::registerComponentClasses({
        &TestTimeComponent::classObject(),
        &TestVolumeComponent::classObject(),
        &TestLoaderComponent::classObject(),
        &TestStatusComponent::classObject(),
        &ShadowVolumeComponent::classObject(),
    });
  });
}

std::string actionDetail(const ZNPPlayerActionMessage& message) {
  return message.actionType() + "@" + std::to_string(message.aspect());
}

// The entry is built before the lock is taken, so the mutex covers just the append, and messages
// may come from different threads.
void RecordingMonitor::record(Received entry) {
  std::lock_guard lock(mutex_);
  received_.push_back(std::move(entry));
}

void RecordingMonitor::receiveMessage(const ZNPPlayerMessage& message, const ZNPPlayerActor& actor) {
  record({"message", actor.actorIdentifier(), message.className(), message.body()});
}

void RecordingMonitor::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                            const ZNPPlayerActor& actor) {
  record({"action", actor.actorIdentifier(), actionDetail(message), message.body()});
}

// Records the key path with the property's value, where the other three operations store the
// message body.
void RecordingMonitor::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                              const ZNPPlayerActor& actor) {
  record({"property", actor.actorIdentifier(), message.keyPath(), message.value()});
}

// Dereferences the error, so the message must carry one.
void RecordingMonitor::receiveErrorMessage(const ZNPPlayerErrorMessage& message,
                                           const ZNPPlayerActor& actor) {
  record({"error", actor.actorIdentifier(), MZRError::errorCodeString(*message.error()), message.body()});
}

// Returns a copy made under the lock, so a test can walk through it while further messages arrive.
std::vector<Received> RecordingMonitor::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> RecordingMonitor::details(const std::string& operation) const {
  std::vector<std::string> result;
  for (const auto& entry : received()) {
    if (entry.operation == operation) {
      result.push_back(entry.detail);
    }
  }
  return result;
}

// The class name shows which kind of message ended up in the general operation. The list has no
// lock, so it suits tests that send from one thread.
void GeneralOnlyMonitor::receiveMessage(const ZNPPlayerMessage& message, const ZNPPlayerActor&) {
  kinds.push_back(message.className());
}

// Sets the delegate of the shared default logger, so lines logged by other code in the process are
// collected too.
pal::Ref<LogRecorder> LogRecorder::install() {
  auto recorder = std::make_shared<LogRecorder>();
  ZNPLogger::defaultLogger().setDelegate(recorder);
  return recorder;
}

LogRecorder::~LogRecorder() = default;

void LogRecorder::didReceiveLogMessage(ZNPLogger&,
                                       const std::string& message,
                                       unsigned level,
                                       const BKRLayoutLogContext&) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, message});
}

std::vector<LogRecorder::Line> LogRecorder::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Level and text must match in the same line. The level is compared exactly, so a more severe line
// with the same text does not count.
bool LogRecorder::contains(unsigned level, const std::string& fragment) const {
  for (const auto& line : lines()) {
    if (line.level == level && line.message.find(fragment) != std::string::npos) {
      return true;
    }
  }
  return false;
}

pal::Value TestPlayerItem::valueForKey(std::string_view key) const {
  if (key == "mediaItem") {
    // A missing media item answers an empty value and not one that wraps a null object; unknown
    // keys get the same answer.
    return mediaItem_ ? pal::Value(mediaItem_) : pal::Value();
  }
  if (key == "attributes") {
    return attributes_;
  }
  return {};
}

PlayerRig::PlayerRig() {
  registerTestComponents();
  player = std::make_shared<TestPlayer>();
  controller = ZNPPlayerController::controllerWithPlayer(player);
}

PlayerRig::~PlayerRig() {
  dropRecordedActions(*controller);
}

void dropRecordedActions(ZNPPlayerController& controller) {
  // The pointer cast gives null when another class serves the key or there is no component, and
  // that part is then skipped. This lets the function take controllers that were not set up with
  // the test components.
  if (auto time = std::dynamic_pointer_cast<TestTimeComponent>(
          controller.componentForComponentKey(ZNPPlayerTimeComponentKey))) {
    time->seeks.clear();
  }
  if (auto loader = std::dynamic_pointer_cast<TestLoaderComponent>(
          controller.componentForComponentKey(ZNPPlayerMediaLoaderComponentKey))) {
    loader->actions.clear();
  }
}
