/*
 * Turns the player window's size into a set of visible bar elements. A frame is mapped to a mode
 * name, the name is stored if it differs from the current one, and updateLayoutMode then looks up
 * that mode's dictionary, resizes the bar and walks its element list. Elements are cached by class
 * name, so a mode change reuses them with their views and only moves, shows or hides them. When
 * the resource could not be read, a mode can still be set, but it finds no dictionary.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlLayout.h"

#include <algorithm>
#include <set>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElementClasses.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"

namespace {

// A missing key and a value that is not a string both give an empty string, so callers cannot tell
// the two apart.
std::string stringIn(const pal::Dictionary& dictionary, std::string_view key) {
  auto found = dictionary.find(key);
  if (found == dictionary.end()) {
    return {};
  }
  const std::string* text = found->second.asString();
  return text ? *text : std::string();
}

}  // namespace

// The element classes are registered here, ahead of the first mode change, because
// elementForClassName makes elements from the names in the resource.
KVPPlayerControlLayout::KVPPlayerControlLayout(const pal::Ref<pal::View>& contentView,
                                               const pal::Ref<KVPPlayerContext>& context)
    : contentView_(contentView), layoutContains_(readLayoutResource()), playerContext_(context) {
  KVPPlayerControlElementClasses::registerElementClasses();
}

std::optional<pal::Array> KVPPlayerControlLayout::readLayoutResource() {
  const auto path = pal::Bundle::mainBundle()->pathForResource("KVPPlayerControlLayout", "plist");
  if (!path) {
    MZR_LOG_ERROR("The control layout resource KVPPlayerControlLayout.plist is missing");
    return std::nullopt;
  }
  pal::Ref<pal::Error> error;
  auto root = pal::PropertyList::readFile(*path, &error);
  if (!root || !root->isArray()) {
    MZR_LOG_ERROR("The control layout resource " + path->string() + " is not an array of layout modes");
    return std::nullopt;
  }
  return *root->asArray();
}

// Both sides must reach a mode's minimum. A frame of 600 x 300 fails Full on its height and gets
// Simple; 500 x 270 fails Simple too and gets Mini.
std::optional<std::string> KVPPlayerControlLayout::layoutModeForWindowFrame(pal::Rect frame) {
  if (frame == pal::Rect{}) {
    return std::nullopt;
  }
  const double width = frame.size.width;
  const double height = frame.size.height;
  if (width >= 550 && height >= 322) {
    return kLayoutFullMode;
  }
  if (width >= 450 && height >= 274) {
    return kLayoutSimpleMode;
  }
  return kLayoutMiniMode;
}

void KVPPlayerControlLayout::needLayoutWithFrame(pal::Rect frame) {
  if (auto mode = layoutModeForWindowFrame(frame)) {
    setCurrentLayouMode(*mode);
  }
}

void KVPPlayerControlLayout::setCurrentLayouMode(const std::string& mode) {
  // Before the first mode is set the optional is empty and equals no string, so the first call
  // gets through whatever its mode.
  if (currentLayouMode_ == mode) {
    return;
  }
  // Stored before the update, because updateLayoutMode reads the mode from this member.
  currentLayouMode_ = mode;
  updateLayoutMode();
}

std::optional<pal::Dictionary> KVPPlayerControlLayout::layoutInfoWithIdentifier(std::string_view mode) const {
  if (!layoutContains_) {
    return std::nullopt;
  }
  for (const pal::Value& entry : *layoutContains_) {
    const pal::Dictionary* info = entry.asDictionary();
    if (info && stringIn(*info, "identifier") == mode) {
      return *info;
    }
  }
  return std::nullopt;
}

// A name that makes no element is not cached, so each layout pass that lists it tries again and
// logs again. The context is handed over only when the element is made; a later setPlayerContext
// on the layout does not reach cached elements.
pal::Ref<KVPPlayerControlElement> KVPPlayerControlLayout::elementForClassName(const std::string& className) {
  if (auto cached = elements_.find(className); cached != elements_.end()) {
    return cached->second;
  }
  auto element = KVPPlayerControlElement::makeElementNamed(className);
  if (!element) {
    MZR_LOG_ERROR("Control element class \"" + className + "\" is not an element class; skipped");
    return nullptr;
  }
  element->setPlayerContext(playerContext());
  elements_.emplace(className, element);
  return element;
}

void KVPPlayerControlLayout::updateLayoutMode() {
  const auto info = currentLayouMode_ ? layoutInfoWithIdentifier(*currentLayouMode_) : std::nullopt;
  const auto contentView = this->contentView();
  if (contentView) {
    // With no dictionary for the mode the bar shrinks to a zero size; its origin is kept in either
    // case.
    const pal::Size size = info ? pal::Size::fromString(stringIn(*info, "contentSize")) : pal::Size{};
    contentView->setFrame(pal::Rect(contentView->frame().origin, size));
  }

  // Raw pointers are enough to identify the elements, since elements_ keeps them alive until the
  // last loop has run.
  std::set<const KVPPlayerControlElement*> shown;
  const pal::Array* entries = nullptr;
  if (info) {
    if (auto found = info->find("element"); found != info->end()) {
      entries = found->second.asArray();
    }
  }
  if (entries) {
    for (const pal::Value& entry : *entries) {
      const pal::Dictionary* description = entry.asDictionary();
      if (!description) {
        continue;
      }
      auto element = elementForClassName(stringIn(*description, "elementClass"));
      if (!element) {
        continue;
      }
      std::optional<pal::Dictionary> options;
      if (auto found = description->find("elementUserInfo"); found != description->end()) {
        if (const pal::Dictionary* dictionary = found->second.asDictionary()) {
          options = *dictionary;
        }
      }
      if (auto view = element->elementView()) {
        view->setHidden(false);
      }
      element->setFrame(pal::Rect::fromString(stringIn(*description, "elementFrame")));
      element->setUserInfo(std::move(options));
      auto view = element->elementView();
      // A view that already stands in the bar is left in place, so repeated updates do not reorder
      // the subviews.
      if (view && contentView && view->superview() != contentView.get()) {
        view->removeFromSuperview();
        contentView->addSubview(view);
      }
      shown.insert(element.get());
    }
  }

  // Runs over the whole cache, not just this mode's list, so elements left over from an earlier
  // mode are hidden as well.
  for (const auto& [name, element] : elements_) {
    if (auto view = element->elementView()) {
      view->setHidden(!shown.contains(element.get()));
    }
  }
}
