#include "pal/foundation/KeyedArchiver.h"

#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"

namespace pal {

Dictionary KeyedArchiver::emptyArchive() {
  return Dictionary{{"$archiver", kArchiverName},
                    {"$version", kVersion},
                    {"$top", Dictionary()},
                    {"$classes", Array()},
                    {"$objects", Array{Value("$null")}}};
}

KeyedArchiver::KeyedArchiver(bool requiresSecureCoding)
    : requiresSecureCoding_(requiresSecureCoding),
      archive_(emptyArchive()),
      top_(*root().find("$top")->second.asDictionary()),
      classes_(*root().find("$classes")->second.asArray()),
      objects_(*root().find("$objects")->second.asArray()) {}

std::string KeyedArchiver::storedKey(std::string_view key) {
  return key.starts_with('$') ? "$" + std::string(key) : std::string(key);
}

void KeyedArchiver::fail(const std::string& reason) {
  failWithError(
      Error::make(kCocoaErrorDomain, kCoderInvalidValueError, {{kErrorLocalizedDescriptionKey, reason}}));
}

void KeyedArchiver::failWithError(Ref<Error> error) {
  if (!error_) {
    error_ = std::move(error);
  }
}

void KeyedArchiver::store(std::string_view key, Value element) {
  Dictionary& record = records_.empty() ? top_ : records_.back();
  record.insert_or_assign(storedKey(key), std::move(element));
}

void KeyedArchiver::encodeObject(const Ref<Object>& object, std::string_view key) {
  store(key, encodeObjectReference(object));
}

void KeyedArchiver::encodeValue(const Value& value, std::string_view key) {
  store(key, encodeElement(value));
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
  store(key, Value(value));
}

void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) {
  store(key, Value(value));
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
  store(key, Value(value));
}

void KeyedArchiver::encodeString(std::string_view value, std::string_view key) {
  store(key, Value(value));
}

void KeyedArchiver::encodeBytes(std::span<const std::uint8_t> value, std::string_view key) {
  store(key, Value(Bytes(value.begin(), value.end())));
}

std::int64_t KeyedArchiver::classIndex(const std::string& name) {
  auto it = classIndexes_.find(name);
  if (it != classIndexes_.end()) {
    return it->second;
  }
  auto index = static_cast<std::int64_t>(classes_.size());
  classes_.emplace_back(name);
  classIndexes_.emplace(name, index);
  return index;
}

Value KeyedArchiver::addRecord(Dictionary record) {
  objects_.push_back(Value(std::move(record)));
  return PropertyList::uid(objects_.size() - 1);
}

Value KeyedArchiver::encodeElement(const Value& value) {
  if (error_) {
    return PropertyList::uid(0);
  }
  if (depth_ >= kMaxDepth) {
    fail("the object graph is nested too deeply to archive");
    return PropertyList::uid(0);
  }
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(++d) {}
    ~DepthGuard() { --depth; }
  } guard(depth_);

  switch (value.kind()) {
    case Value::Kind::Bool:
    case Value::Kind::Integer:
    case Value::Kind::Double:
    case Value::Kind::String:
    case Value::Kind::Bytes:
      return value;
    case Value::Kind::Null:
      return PropertyList::uid(0);
    case Value::Kind::Date:
      return addRecord({{"$class", classIndex("pal.Date")}, {"time", value.asDate()->secondsSince1970}});
    case Value::Kind::Array: {
      Array items;
      items.reserve(value.asArray()->size());
      for (const Value& item : *value.asArray()) {
        items.push_back(encodeElement(item));
      }
      return addRecord({{"$class", classIndex("pal.Array")}, {"items", std::move(items)}});
    }
    case Value::Kind::Dictionary: {
      Array keys, values;
      keys.reserve(value.asDictionary()->size());
      values.reserve(value.asDictionary()->size());
      for (const auto& [key, item] : *value.asDictionary()) {
        keys.emplace_back(key);
        values.push_back(encodeElement(item));
      }
      return addRecord({{"$class", classIndex("pal.Dictionary")},
                        {"keys", std::move(keys)},
                        {"values", std::move(values)}});
    }
    case Value::Kind::Object:
      return encodeObjectReference(value.asObject());
  }
  return PropertyList::uid(0);
}

Value KeyedArchiver::encodeObjectReference(const Ref<Object>& object) {
  if (!object || error_) {
    return PropertyList::uid(0);
  }
  const Object* key = object.get();
  if (auto it = objectIds_.find(key); it != objectIds_.end()) {
    if (it->second.inProgress) {
      fail("cannot archive a cycle through an object of class " + object->className());
    }
    return PropertyList::uid(it->second.id);
  }
  const auto* coding = dynamic_cast<const Coding*>(object.get());
  std::string name = object->className();
  if (!coding) {
    fail("class " + name + " does not adopt Coding");
    return PropertyList::uid(0);
  }
  if (Coding::isReservedClassName(name)) {
    fail("class name " + name + " is reserved by the archive");
    return PropertyList::uid(0);
  }
  // A class already in the class table has passed this check in this archive.
  if (requiresSecureCoding_ && !classIndexes_.contains(name)) {
    auto info = Coding::registeredClass(name);
    if (!info || !info->supportsSecureCoding) {
      fail("class " + name + " does not support secure coding");
      return PropertyList::uid(0);
    }
  }
  if (depth_ >= kMaxDepth) {
    fail("the object graph is nested too deeply to archive");
    return PropertyList::uid(0);
  }
  // The slot is taken before the object encodes itself, so references to it from inside are found.
  std::uint64_t id = objects_.size();
  objects_.push_back(Value());
  objectIds_.emplace(key, Slot{id, true});
  records_.push_back({{"$class", classIndex(name)}});
  ++depth_;
  coding->encodeWithCoder(*this);
  --depth_;
  objects_[id] = Value(std::move(records_.back()));
  records_.pop_back();
  objectIds_.find(key)->second.inProgress = false;
  return PropertyList::uid(id);
}

std::optional<Bytes> KeyedArchiver::encodedData(Ref<Error>* error) const {
  if (error_) {
    if (error) {
      *error = error_;
    }
    return std::nullopt;
  }
  return PropertyList::write(archive_, PropertyListFormat::Binary, error);
}

std::optional<Bytes> KeyedArchiver::archivedData(const Value& root,
                                                 bool requiringSecureCoding,
                                                 Ref<Error>* error) {
  KeyedArchiver archiver(requiringSecureCoding);
  archiver.encodeValue(root, kRootKey);
  return archiver.encodedData(error);
}

bool KeyedArchiver::archiveRootObjectToFile(const Value& root,
                                            const std::filesystem::path& path,
                                            bool requiringSecureCoding,
                                            Ref<Error>* error) {
  auto data = archivedData(root, requiringSecureCoding, error);
  return data && FileUtils::writeFileAtomically(path, *data, error);
}

}  // namespace pal
