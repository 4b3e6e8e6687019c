/*
 * Turns a property-list resource into title-bar extensions. The loader walks the listed entries,
 * and for an entry it finds the class by name in the run-time registry, checks its ancestry, makes
 * and initialises an instance, and then sets the size and spacing from the entry's text. A
 * subclass must be registered before the load, or its entry cannot be matched to it.
 */
#include "KVPPlatform/GUIs/Player/PlayerHeader/MZRPlayerWindowExtension.h"

#include <cmath>
#include <cstdlib>

#include "KVPBaseKit/Runtime/RuntimeUtils.h"
#include "pal/foundation/PropertyList.h"

namespace {

constexpr const char* kExtensionsKey = "extensions";
constexpr const char* kClassKey = "class";
constexpr const char* kSizeKey = "size";
constexpr const char* kSpacingKey = "spacing";

// A missing key or a value that is not a string gives a zero size; the entry is still used.
pal::Size sizeEntry(const pal::Dictionary& entry, const char* key) {
  auto it = entry.find(key);
  const std::string* text = it == entry.end() ? nullptr : it->second.asString();
  return text ? MZRPlayerWindowExtension::sizeFromString(*text) : pal::Size{};
}

// One entry of the resource made into an extension, or nothing when it names no usable class.
pal::Ref<MZRPlayerWindowExtension> extensionFromEntry(const pal::Value& value,
                                                      const std::shared_ptr<KVPPlayerContext>& context) {
  const pal::Dictionary* entry = value.asDictionary();
  if (!entry) {
    return nullptr;
  }
  auto classEntry = entry->find(kClassKey);
  const std::string* suffix = classEntry == entry->end() ? nullptr : classEntry->second.asString();
  if (!suffix) {
    return nullptr;
  }
  // An entry with the class "PlayerWindowPinExtension" is looked up as
  // "MZRPlayerWindowPinExtension".
  pal::Class* cls =
      pal::ClassRegistry::shared().classNamed(std::string(MZRPlayerWindowExtension::kClassPrefix) + *suffix);
  // Checked before makeInstance, so that no object of an unrelated class is created.
  if (!is_subclass_of(cls, MZRPlayerWindowExtension::extensionClass())) {
    return nullptr;
  }
  // The instance is owned by a shared pointer before it is initialised; an initialiser may call
  // sharedFrom, as the pin extension's does.
  auto extension = std::dynamic_pointer_cast<MZRPlayerWindowExtension>(cls->makeInstance());
  if (!extension || !extension->initWithPlayerContext(context)) {
    return nullptr;
  }
  // Set after the initialiser has run, so the resource's values replace any that it set.
  extension->setEntrySize(sizeEntry(*entry, kSizeKey));
  extension->setSpacing(sizeEntry(*entry, kSpacingKey));
  return extension;
}

}  // namespace

pal::Class* MZRPlayerWindowExtension::extensionClass() {
  // The static makes registration happen on the first call. defineExtensionClass calls this for
  // the parent, so the base is registered before its subclasses.
  static pal::Class* const cls = pal::ClassRegistry::shared().registerClass(
      "MZRPlayerWindowExtension", nullptr, [] { return std::make_shared<MZRPlayerWindowExtension>(); });
  return cls;
}

bool MZRPlayerWindowExtension::initWithPlayerContext(const std::shared_ptr<KVPPlayerContext>& context) {
  context_ = context;
  return true;
}

std::optional<std::vector<pal::Ref<MZRPlayerWindowExtension>>>
MZRPlayerWindowExtension::loadExtensionsFromPlist(std::string_view name,
                                                  const std::shared_ptr<KVPPlayerContext>& context,
                                                  const pal::Bundle& bundle) {
  auto path = bundle.pathForResource(name, "plist");
  if (!path) {
    return std::nullopt;
  }
  std::optional<pal::Value> root = pal::PropertyList::readFile(*path);
  const pal::Dictionary* dictionary = root ? root->asDictionary() : nullptr;
  if (!dictionary) {
    return std::nullopt;
  }
  std::vector<pal::Ref<MZRPlayerWindowExtension>> extensions;
  auto listed = dictionary->find(kExtensionsKey);
  const pal::Array* entries = listed == dictionary->end() ? nullptr : listed->second.asArray();
  if (!entries) {
    // A readable dictionary without an "extensions" array counts as an empty list, unlike the
    // failures above, which give no value.
    return extensions;
  }
  for (const pal::Value& value : *entries) {
    if (auto extension = extensionFromEntry(value, context)) {
      extensions.push_back(std::move(extension));
    }
  }
  return extensions;
}

// For "{24, 18}" the brace is skipped, 24 is read up to the comma, the comma is skipped, and 18 is
// read with its leading space. "{24}" gives a width of 24 and a height of 0.
pal::Size MZRPlayerWindowExtension::sizeFromString(std::string_view text) {
  double numbers[2] = {0, 0};
  std::size_t found = 0;
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  const char* cursor = copy.c_str();
  while (*cursor && found < 2) {
    char* end = nullptr;
    double value = std::strtod(cursor, &end);
    // strtod also accepts words such as "inf" and "nan", which are no sizes. Moving on by one
    // character keeps the loop from standing still.
    if (end == cursor || !std::isfinite(value)) {
      ++cursor;  // not the start of a number: look on
      continue;
    }
    numbers[found++] = value;
    cursor = end;
  }
  return {numbers[0], numbers[1]};
}
