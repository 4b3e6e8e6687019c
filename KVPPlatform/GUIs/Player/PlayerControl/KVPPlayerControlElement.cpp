#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/RunLoop.h"

namespace {

std::optional<pal::Array> arrayIn(const pal::Value& value) {
  if (const pal::Array* array = value.asArray()) {
    return *array;
  }
  return std::nullopt;
}

}  // namespace

KVPPlayerControlElement::~KVPPlayerControlElement() = default;

pal::Class* KVPPlayerControlElement::elementClass() {
  static pal::Class* const cls = pal::ClassRegistry::shared().registerClass(
      "KVPPlayerControlElement", nullptr, [] { return std::make_shared<KVPPlayerControlElement>(); });
  return cls;
}

pal::Ref<KVPPlayerControlElement> KVPPlayerControlElement::makeElementNamed(std::string_view className) {
  const pal::Class* cls = pal::ClassRegistry::shared().classNamed(className);
  if (!cls || !cls->isSubclassOfClass(elementClass())) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<KVPPlayerControlElement>(cls->makeInstance());
}

void KVPPlayerControlElement::setFrame(pal::Rect frame) {
  frame_ = frame;
  if (auto view = elementView()) {
    view->setFrame(frame);
  }
}

void KVPPlayerControlElement::setPlayerContext(const pal::Ref<KVPPlayerContext>& context) {
  playerContext_ = context;
  registerPlayerMoniter(context);
}

void KVPPlayerControlElement::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {}

pal::Ref<pal::View> KVPPlayerControlElement::elementView() {
  return elementView_;
}

void KVPPlayerControlElement::setUserInfo(std::optional<pal::Dictionary> userInfo) {
  userInfo_ = std::move(userInfo);
}

pal::Ref<ZNPPlayerManager> KVPPlayerControlElement::playerManager() const {
  const auto context = playerContext();
  return context ? context->playerManager() : nullptr;
}

pal::Ref<ZNPPlayerController> KVPPlayerControlElement::playerController() const {
  const auto manager = playerManager();
  return manager ? manager->playerController() : nullptr;
}

void KVPPlayerControlElement::performOnMainThread(std::function<void()> work) {
  if (pal::RunLoop::isMainThread()) {
    work();
  } else {
    pal::DispatchQueue::main()->async(std::move(work));
  }
}

void KVPPlayerControlElement::currentPlayItemVideoInfo(VideoInfoHandler handler) const {
  if (!handler) {
    return;
  }
  const auto manager = playerManager();
  const auto entry = manager ? manager->currentPlayerItem() : nullptr;
  const auto mediaItem = entry ? entry->mediaItem() : nullptr;
  if (!mediaItem) {
    handler(std::nullopt);
    return;
  }
  if (auto known = arrayIn(mediaItem->videoInfos())) {
    handler(known);
    return;
  }
  auto generator = manager->mediaInfoGeneratorForMediaItem(mediaItem);
  if (!generator) {
    return;
  }
  // The generator stays alive through its own completion until it has answered.
  generator->generateMediaInfoWithCompletionHandler(
      [generator, handler = std::move(handler)](const pal::Dictionary& attributes,
                                                const pal::Ref<pal::Error>&) {
        auto found = attributes.find(kZNPMediaVideoInfosAttributeKey);
        handler(found == attributes.end() ? std::nullopt : arrayIn(found->second));
      });
}
