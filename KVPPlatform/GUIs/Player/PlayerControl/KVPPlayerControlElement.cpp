/*
 * Implements what the elements share: creation by class name, the stored frame, context and
 * options, and the way to the player. The player is looked up from the weak context at each call,
 * through manager and controller, so callers must expect null at any time.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"

#include "KVPPlatform/GUIs/Player/PlayerVideoInfo.h"

KVPPlayerControlElement::~KVPPlayerControlElement() = default;

pal::Class* KVPPlayerControlElement::elementClass() {
  static pal::Class* const cls = pal::ClassRegistry::shared().registerClass(
      "KVPPlayerControlElement", nullptr, [] { return std::make_shared<KVPPlayerControlElement>(); });
  return cls;
}

pal::Ref<KVPPlayerControlElement> KVPPlayerControlElement::makeElementNamed(std::string_view className) {
  const pal::Class* cls = pal::ClassRegistry::shared().classNamed(className);
  // The subclass test keeps out other classes in the same registry, whose names would otherwise be
  // instantiated here.
  if (!cls || !cls->isSubclassOfClass(elementClass())) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<KVPPlayerControlElement>(cls->makeInstance());
}

void KVPPlayerControlElement::setFrame(pal::Rect frame) {
  frame_ = frame;
  // Calls the virtual elementView(), not the field, so a subclass makes its view now and it gets
  // the frame at once.
  if (auto view = elementView()) {
    view->setFrame(frame);
  }
}

void KVPPlayerControlElement::setPlayerContext(const pal::Ref<KVPPlayerContext>& context) {
  // Stored before registering, because overrides reach the controller through playerController(),
  // which reads this field.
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

void KVPPlayerControlElement::currentPlayItemVideoInfo(VideoInfoHandler handler) const {
  // The handler may run on the generator's thread, so it must switch to the main thread itself
  // before touching views.
  PlayerVideoInfo::currentPlayItemVideoInfo(playerManager(), std::move(handler),
                                            PlayerVideoInfo::Delivery::GeneratorThread);
}
