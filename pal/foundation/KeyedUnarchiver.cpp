#include "pal/foundation/KeyedUnarchiver.h"

#include <algorithm>

#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/PropertyList.h"

namespace pal {
namespace {

Ref<Error> corrupt(const std::string& reason) {
  return Error::make(kCocoaErrorDomain, kCoderReadCorruptError, {{kErrorLocalizedDescriptionKey, reason}});
}

std::string listed(const KeyedUnarchiver::ClassSet& classes) {
  std::string text;
  for (const auto& name : classes) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return "{" + text + "}";
}

}  // namespace

std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::forReadingFromData(std::span<const std::uint8_t> data,
                                                                     Ref<Error>* error) {
  std::unique_ptr<KeyedUnarchiver> unarchiver(new KeyedUnarchiver());
  if (!unarchiver->load(data)) {
    if (error) {
      *error = unarchiver->error_;
    }
    return nullptr;
  }
  return unarchiver;
}

bool KeyedUnarchiver::load(std::span<const std::uint8_t> data) {
  Ref<Error> readError;
  auto root = PropertyList::read(data, &readError);
  if (!root) {
    error_ = corrupt("the archive is not a property list: " + readError->localizedDescription());
    return false;
  }
  const Value& archiver = (*root)["$archiver"];
  const Value& version = (*root)["$version"];
  const Value& top = (*root)["$top"];
  const Value& objects = (*root)["$objects"];
  const Value& classes = (*root)["$classes"];
  if (archiver.stringValue() != KeyedArchiver::kArchiverName ||
      version.asInteger() != KeyedArchiver::kVersion || !top.isDictionary() || !objects.isArray() ||
      !classes.isArray() || objects.asArray()->empty() ||
      objects.asArray()->front().stringValue() != "$null") {
    error_ = corrupt("the data is not a keyed archive of a known version");
    return false;
  }
  for (const Value& name : *classes.asArray()) {
    if (!name.isString()) {
      error_ = corrupt("the archive's class table holds a value that is not a name");
      return false;
    }
    classNames_.push_back(name.stringValue());
  }
  // The parsed list is ours alone: its tables are moved out, not copied.
  Dictionary& fields = *root->asDictionary();
  top_ = std::move(*fields.find("$top")->second.asDictionary());
  objects_ = std::move(*fields.find("$objects")->second.asArray());
  decoded_.resize(objects_.size());
  inProgress_.resize(objects_.size(), false);
  classInfos_.resize(classNames_.size());
  classLookedUp_.resize(classNames_.size(), false);
  budget_ = 4 * (data.size() + objects_.size());
  return true;
}

const std::optional<Coding::ClassInfo>& KeyedUnarchiver::registeredClass(std::size_t classNumber) {
  if (!classLookedUp_[classNumber]) {
    classInfos_[classNumber] = Coding::registeredClass(classNames_[classNumber]);
    classLookedUp_[classNumber] = true;
  }
  return classInfos_[classNumber];
}

void KeyedUnarchiver::addClass(ClassNumbers& classes, std::size_t number) {
  // An archive uses a handful of classes, so a plain list beats a tree here.
  if (std::find(classes.begin(), classes.end(), number) == classes.end()) {
    classes.push_back(number);
  }
}

Value KeyedUnarchiver::fail(const std::string& reason) {
  failWithError(corrupt(reason));
  return {};
}

void KeyedUnarchiver::failWithError(Ref<Error> error) {
  if (!error_) {
    error_ = std::move(error);
  }
}

const Value* KeyedUnarchiver::element(std::string_view key) const {
  const Dictionary& record = records_.empty() ? top_ : *records_.back();
  // Only keys that begin with "$" are stored differently, so the others are looked up as they are.
  auto it = key.starts_with('$') ? record.find(KeyedArchiver::storedKey(key)) : record.find(key);
  return it == record.end() ? nullptr : &it->second;
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
  return element(key) != nullptr;
}

bool KeyedUnarchiver::decodeBool(std::string_view key) const {
  const Value* e = element(key);
  return e && !error_ && e->isBool() && *e->asBool();
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) const {
  const Value* e = element(key);
  return (e && !error_) ? e->asInteger().value_or(0) : 0;
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
  const Value* e = element(key);
  return (e && !error_) ? e->asDouble().value_or(0.0) : 0.0;
}

std::optional<std::string> KeyedUnarchiver::decodeString(std::string_view key) const {
  const Value* e = element(key);
  if (!e || error_ || !e->isString()) {
    return std::nullopt;
  }
  return *e->asString();
}

std::optional<Bytes> KeyedUnarchiver::decodeBytes(std::string_view key) const {
  const Value* e = element(key);
  if (!e || error_ || !e->isBytes()) {
    return std::nullopt;
  }
  return *e->asBytes();
}

Value KeyedUnarchiver::decodeObjectOfClasses(const ClassSet& allowed, std::string_view key) {
  const Value* e = element(key);
  if (!e || error_) {
    return {};
  }
  ClassNumbers found;
  Value value = decodeElement(*e, allowed, found);
  return error_ ? Value() : value;
}

Value KeyedUnarchiver::decodeElement(const Value& element, const ClassSet& allowed, ClassNumbers& found) {
  if (budget_ == 0) {
    return fail("the archive expands to too many values");
  }
  --budget_;
  if (auto id = PropertyList::asUID(element)) {
    return decodeReference(*id, allowed, found);
  }
  if (element.isArray() || element.isDictionary() || element.isDate()) {
    return fail("the archive holds a container written in place");
  }
  return element;
}

Value KeyedUnarchiver::decodeReference(std::uint64_t id, const ClassSet& allowed, ClassNumbers& found) {
  if (error_ || id == 0) {
    return {};
  }
  if (id < decoded_.size() && (!decoded_[id] || decoded_[id]->taken)) {
    auto made = decodeRecord(id, allowed);
    if (!made) {
      return {};
    }
    decoded_[id] = std::move(*made);
  }
  if (id >= decoded_.size()) {
    return fail("the archive refers to an object that is not in it");
  }
  Decoded& cached = *decoded_[id];
  for (std::size_t number : cached.classes) {
    const std::string& name = classNames_[number];
    if (!allowed.contains(name)) {
      return fail("the archive holds an object of class " + name +
                  ", which is not among the allowed classes " + listed(allowed));
    }
  }
  for (std::size_t number : cached.classes) {
    addClass(found, number);
  }
  if (cached.container) {
    cached.taken = true;
    return std::move(cached.value);
  }
  return cached.value;
}

std::optional<KeyedUnarchiver::Decoded> KeyedUnarchiver::decodeRecord(std::uint64_t id,
                                                                      const ClassSet& allowed) {
  if (id >= objects_.size()) {
    fail("the archive refers to an object that is not in it");
    return std::nullopt;
  }
  if (inProgress_[id]) {
    fail("the archive contains a cycle");
    return std::nullopt;
  }
  if (depth_ >= KeyedArchiver::kMaxDepth) {
    fail("the archive is nested too deeply");
    return std::nullopt;
  }
  const Dictionary* record = objects_[id].asDictionary();
  const Value* classIndex = nullptr;
  if (record) {
    auto it = record->find("$class");
    classIndex = it == record->end() ? nullptr : &it->second;
  }
  if (!classIndex || !classIndex->isInteger() || *classIndex->asInteger() < 0 ||
      static_cast<std::uint64_t>(*classIndex->asInteger()) >= classNames_.size()) {
    fail("the archive holds an object record without a valid class");
    return std::nullopt;
  }
  const auto classNumber = static_cast<std::size_t>(*classIndex->asInteger());
  const std::string& className = classNames_[classNumber];
  auto field = [record](const char* name) -> const Value& {
    static const Value none;
    auto it = record->find(name);
    return it == record->end() ? none : it->second;
  };

  inProgress_[id] = true;
  ++depth_;
  Decoded result;
  result.container = className == "pal.Date" || className == "pal.Array" || className == "pal.Dictionary";
  if (className == "pal.Date") {
    const Value& time = field("time");
    if (!time.isDouble()) {
      fail("the archive holds a date without a time");
    }
    result.value = Value(Date{time.doubleValue()});
  } else if (className == "pal.Array") {
    const Value& items = field("items");
    if (!items.isArray()) {
      fail("the archive holds an array without items");
    } else {
      Array values;
      values.reserve(items.asArray()->size());
      for (const Value& item : *items.asArray()) {
        values.push_back(decodeElement(item, allowed, result.classes));
        if (error_) {
          break;
        }
      }
      result.value = Value(std::move(values));
    }
  } else if (className == "pal.Dictionary") {
    const Value& keys = field("keys");
    const Value& values = field("values");
    if (!keys.isArray() || !values.isArray() || keys.asArray()->size() != values.asArray()->size()) {
      fail("the archive holds a dictionary whose keys and values do not pair up");
    } else {
      Dictionary dict;
      for (std::size_t i = 0; i < keys.asArray()->size() && !error_; ++i) {
        const Value& key = (*keys.asArray())[i];
        if (!key.isString()) {
          fail("the archive holds a dictionary key that is not a string");
          break;
        }
        dict.insert_or_assign(dict.end(), key.stringValue(),
                              decodeElement((*values.asArray())[i], allowed, result.classes));
      }
      result.value = Value(std::move(dict));
    }
  } else if (!allowed.contains(className)) {
    // Checked before the class is even looked up: an object of a foreign class is never made.
    fail("the archive holds an object of class " + className + ", which is not among the allowed classes " +
         listed(allowed));
  } else if (const auto& info = registeredClass(classNumber); !info) {
    fail("the archive holds an object of class " + className + ", which is not registered for decoding");
  } else if (!info->supportsSecureCoding) {
    fail("class " + className + " does not support secure coding");
  } else {
    records_.push_back(record);
    Ref<Object> object = info->factory(*this);
    records_.pop_back();
    result.value = Value(std::move(object));
    addClass(result.classes, classNumber);
  }
  --depth_;
  inProgress_[id] = false;
  if (error_) {
    return std::nullopt;
  }
  return result;
}

std::optional<Value> KeyedUnarchiver::unarchivedObjectOfClasses(const ClassSet& allowed,
                                                                std::span<const std::uint8_t> data,
                                                                Ref<Error>* error) {
  auto unarchiver = forReadingFromData(data, error);
  if (!unarchiver) {
    return std::nullopt;
  }
  Value root = unarchiver->decodeObjectOfClasses(allowed, KeyedArchiver::kRootKey);
  if (unarchiver->error_) {
    if (error) {
      *error = unarchiver->error_;
    }
    return std::nullopt;
  }
  return root;
}

std::optional<Value> KeyedUnarchiver::unarchivedObjectOfClassesFromFile(const ClassSet& allowed,
                                                                        const std::filesystem::path& path,
                                                                        Ref<Error>* error) {
  auto data = FileUtils::readFile(path, error);
  if (!data) {
    return std::nullopt;
  }
  return unarchivedObjectOfClasses(allowed, *data, error);
}

}  // namespace pal
