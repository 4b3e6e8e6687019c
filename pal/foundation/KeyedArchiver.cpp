/*
 * Writes a graph of values and objects into a binary property list in a single pass. Each public
 * encode method makes an element and hands it to store, which files it in the record of the object
 * now encoding itself, or among the top-level keys when there is none. An object's encodeWithCoder
 * calls back into those same methods, so nested objects recurse, with a stack of open records and
 * a depth limit shared along the way. An error does not stop the caller: it is remembered, further
 * elements become nil references, and encodedData then answers nothing.
 */
#include "pal/foundation/KeyedArchiver.h"

#include <algorithm>

#include "pal/foundation/FileUtils.h"

namespace pal {

KeyedArchiver::KeyedArchiver(bool requiresSecureCoding) : requiresSecureCoding_(requiresSecureCoding) {
  // Entry 0 of the object table stands for nil.
  objects_.push_back(*writer_.addString("$null"));
}

std::string KeyedArchiver::storedKey(std::string_view key) {
  return key.starts_with('$') ? "$" + std::string(key) : std::string(key);
}

void KeyedArchiver::fail(const std::string& reason) {
  failWithError(
      Error::make(kCocoaErrorDomain, kCoderInvalidValueError, {{kErrorLocalizedDescriptionKey, reason}}));
}

void KeyedArchiver::failWithError(Ref<Error> error) {
  // Nothing in this class clears error_ once it is set, so encodeElement and encodeObjectReference
  // can test it and return at once for the rest of the graph.
  if (!error_) {
    error_ = std::move(error);
  }
}

KeyedArchiver::ObjectRef KeyedArchiver::keyString(std::string_view key) {
  auto ref = writer_.addString(key);
  if (!ref) {
    fail(writer_.why());
    return reference(0);
  }
  return *ref;
}

void KeyedArchiver::store(std::string_view key, ObjectRef element) {
  // Callers compute the element before calling store, so any nested object has already pushed and
  // popped its own record and back() is the caller's again.
  Record& record = records_.empty() ? top_ : records_.back();
  // Only keys that begin with "$" are stored differently, so the others need no copy.
  const ObjectRef stored = key.starts_with('$') ? keyString(storedKey(key)) : keyString(key);
  // A key written again replaces its value, as in a dictionary.
  for (Field& field : record) {
    // Compares references, not text, so replacing relies on the writer answering the same
    // reference for equal strings. Encoding 1 and then 2 under "n" leaves one field holding 2.
    if (field.key == stored) {
      field.value = element;
      return;
    }
  }
  record.push_back(Field{stored, element});
}

void KeyedArchiver::encodeObject(const Ref<Object>& object, std::string_view key) {
  store(key, encodeObjectReference(object));
}

void KeyedArchiver::encodeValue(const Value& value, std::string_view key) {
  store(key, encodeElement(value));
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
  store(key, writer_.addBool(value));
}

void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) {
  store(key, writer_.addInteger(value));
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
  store(key, writer_.addReal(value));
}

void KeyedArchiver::encodeString(std::string_view value, std::string_view key) {
  auto ref = writer_.addString(value);
  if (!ref) {
    fail(writer_.why());
    return;
  }
  // When the string cannot be added, the key is not stored at all; the archive has failed by then.
  store(key, *ref);
}

void KeyedArchiver::encodeBytes(std::span<const std::uint8_t> value, std::string_view key) {
  store(key, writer_.addData(value));
}

// Answers the class's position in "$classes" as an integer element, adding the name on first use.
// The map's index is the size of classes_ before the push, so the two must grow together: the
// first name gets 0, the next 1.
KeyedArchiver::ObjectRef KeyedArchiver::classIndex(const std::string& name) {
  auto it = classIndexes_.find(name);
  if (it == classIndexes_.end()) {
    auto ref = writer_.addString(name);
    if (!ref) {
      fail(writer_.why());
      return reference(0);
    }
    it = classIndexes_.emplace(name, static_cast<std::int64_t>(classes_.size())).first;
    classes_.push_back(*ref);
  }
  return writer_.addInteger(it->second);
}

KeyedArchiver::Record KeyedArchiver::takeRecord() {
  if (spare_.empty()) {
    return {};
  }
  Record record = std::move(spare_.back());
  spare_.pop_back();
  // Clearing drops the old fields but keeps the vector's capacity, which is the point of keeping
  // spare records.
  record.clear();
  return record;
}

void KeyedArchiver::giveBack(Record record) {
  spare_.push_back(std::move(record));
}

KeyedArchiver::ObjectRef KeyedArchiver::writeRecord(Record& record) {
  // Keys in order, as a dictionary keeps them; readers look them up faster so.
  std::sort(record.begin(), record.end(), [this](const Field& a, const Field& b) {
    return writer_.stringOf(a.key) < writer_.stringOf(b.key);
  });
  std::vector<ObjectRef>& refs = recordRefs_;
  // Keys fill the first half and values the second: two fields give k0, k1, v0, v1. The exact
  // resize matters, because subspan takes everything after the keys. One buffer serves all
  // records, since no other element is encoded between filling it and adding the dictionary.
  refs.resize(record.size() * 2);
  for (std::size_t i = 0; i < record.size(); ++i) {
    refs[i] = record[i].key;
    refs[record.size() + i] = record[i].value;
  }
  return writer_.addDictionary(std::span(refs).first(record.size()), std::span(refs).subspan(record.size()));
}

KeyedArchiver::ObjectRef KeyedArchiver::addRecord(Record& record) {
  objects_.push_back(writeRecord(record));
  return reference(objects_.size() - 1);
}

KeyedArchiver::ObjectRef KeyedArchiver::encodeElement(const Value& value) {
  if (error_) {
    return reference(0);
  }
  // Each value entered counts one level and each running encodeWithCoder another. An object
  // reached through encodeValue thus costs two levels, so 64 can nest that way and the 65th fails,
  // while encodeObject costs one and allows 128.
  if (depth_ >= kMaxDepth) {
    fail("the object graph is nested too deeply to archive");
    return reference(0);
  }
  struct DepthGuard {
    int& depth;
    // Binds to depth_ itself, so every return from the switch below gives the level back.
    explicit DepthGuard(int& d) : depth(++d) {}
    ~DepthGuard() { --depth; }
  } guard(depth_);

  switch (value.kind()) {
    case Value::Kind::Bool:
      return writer_.addBool(*value.asBool());
    case Value::Kind::Integer:
      return writer_.addInteger(*value.asInteger());
    case Value::Kind::Double:
      return writer_.addReal(*value.asDouble());
    case Value::Kind::String: {
      auto ref = writer_.addString(*value.asString());
      if (!ref) {
        fail(writer_.why());
        return reference(0);
      }
      return *ref;
    }
    case Value::Kind::Bytes:
      return writer_.addData(*value.asBytes());
    case Value::Kind::Null:
      return reference(0);
    case Value::Kind::Date: {
      Record record = takeRecord();
      // Pushed directly rather than through store, which would double the "$" and file the field
      // in the enclosing object's record.
      record.push_back(Field{keyString("$class"), classIndex("pal.Date")});
      record.push_back(Field{keyString("time"), writer_.addReal(value.asDate()->secondsSince1970)});
      const ObjectRef ref = addRecord(record);
      giveBack(std::move(record));
      return ref;
    }
    case Value::Kind::Array: {
      std::vector<ObjectRef> items;
      items.reserve(value.asArray()->size());
      // Items are encoded before the array's own entry is added, so inner containers get lower
      // numbers: in a new archiver, [[1], 2] puts the inner array at entry 1 and the outer at 2.
      // Arrays are not tracked by identity, so one met twice is written twice.
      for (const Value& item : *value.asArray()) {
        items.push_back(encodeElement(item));
      }
      Record record = takeRecord();
      record.push_back(Field{keyString("$class"), classIndex("pal.Array")});
      record.push_back(Field{keyString("items"), writer_.addArray(items)});
      const ObjectRef ref = addRecord(record);
      giveBack(std::move(record));
      return ref;
    }
    case Value::Kind::Dictionary: {
      const Dictionary& dict = *value.asDictionary();
      std::vector<ObjectRef> keys, values;
      keys.reserve(dict.size());
      values.reserve(dict.size());
      // Keys and values are parallel lists. The keys are plain strings in an array, not keys of
      // the record, so "$a" is written unchanged.
      for (const auto& [key, item] : dict) {
        auto keyRef = writer_.addString(key);
        if (!keyRef) {
          fail(writer_.why());
          return reference(0);
        }
        keys.push_back(*keyRef);
        values.push_back(encodeElement(item));
      }
      Record record = takeRecord();
      record.push_back(Field{keyString("$class"), classIndex("pal.Dictionary")});
      record.push_back(Field{keyString("keys"), writer_.addArray(keys)});
      record.push_back(Field{keyString("values"), writer_.addArray(values)});
      const ObjectRef ref = addRecord(record);
      giveBack(std::move(record));
      return ref;
    }
    case Value::Kind::Object:
      return encodeObjectReference(value.asObject());
  }
  return reference(0);
}

KeyedArchiver::ObjectRef KeyedArchiver::encodeObjectReference(const Ref<Object>& object) {
  if (!object || error_) {
    return reference(0);
  }
  const Object* key = object.get();
  // Identity is the object's address: a second meeting reuses the first entry, while equal but
  // distinct objects get one each.
  if (auto it = objectIds_.find(key); it != objectIds_.end()) {
    if (it->second.inProgress) {
      fail("cannot archive a cycle through an object of class " + object->className());
    }
    return reference(it->second.id);
  }
  const auto* coding = dynamic_cast<const Coding*>(object.get());
  std::string name = object->className();
  if (!coding) {
    fail("class " + name + " does not adopt Coding");
    return reference(0);
  }
  // Objects share the class table with the date, array and dictionary records, so a class using
  // one of those names could not be told apart by its record's "$class".
  if (Coding::isReservedClassName(name)) {
    fail("class name " + name + " is reserved by the archive");
    return reference(0);
  }
  // A class already in the class table has passed this check in this archive.
  if (requiresSecureCoding_ && !classIndexes_.contains(name)) {
    auto info = Coding::registeredClass(name);
    if (!info || !info->supportsSecureCoding) {
      fail("class " + name + " does not support secure coding");
      return reference(0);
    }
  }
  if (depth_ >= kMaxDepth) {
    fail("the object graph is nested too deeply to archive");
    return reference(0);
  }
  // The slot is taken before the object encodes itself, so references to it from inside are found.
  const std::uint64_t id = objects_.size();
  // The 0 only holds the place until the record is written below. If A contains B, A takes entry 1
  // and B entry 2, although B's record is finished first.
  objects_.push_back(0);
  objectIds_.emplace(key, Slot{id, true});
  Record record = takeRecord();
  record.push_back(Field{keyString("$class"), classIndex(name)});
  // From here store writes into this record, until it is popped after encodeWithCoder returns.
  records_.push_back(std::move(record));
  ++depth_;
  coding->encodeWithCoder(*this);
  --depth_;
  objects_[id] = writeRecord(records_.back());
  giveBack(std::move(records_.back()));
  records_.pop_back();
  // Looked up again because nested objects may have added entries, and a rehash invalidates
  // iterators into the map.
  objectIds_.find(key)->second.inProgress = false;
  return reference(id);
}

std::optional<Bytes> KeyedArchiver::encodedData(Ref<Error>* error) const {
  if (error_) {
    if (error) {
      *error = error_;
    }
    return std::nullopt;
  }
  // The top-level objects are added to the list on every call; a second call leaves the first call's
  // unreferenced, which readers never visit.
  auto string = [this](std::string_view text) { return *writer_.addString(text); };
  // Sorts a copy, since this method is const and must leave top_ as it is.
  std::vector<Field> top = top_;
  std::sort(top.begin(), top.end(), [this](const Field& a, const Field& b) {
    return writer_.stringOf(a.key) < writer_.stringOf(b.key);
  });
  std::vector<ObjectRef> topKeys, topValues;
  for (const Field& field : top) {
    topKeys.push_back(field.key);
    topValues.push_back(field.value);
  }
  // Keys in order: "$archiver", "$classes", "$objects", "$top", "$version".
  const ObjectRef keys[] = {string("$archiver"), string("$classes"), string("$objects"), string("$top"),
                            string("$version")};
  // Values pair with the keys above by position, so a new key must go into both lists at the same
  // place in the order.
  const ObjectRef values[] = {string(kArchiverName), writer_.addArray(classes_), writer_.addArray(objects_),
                              writer_.addDictionary(topKeys, topValues), writer_.addInteger(kVersion)};
  return writer_.finish(writer_.addDictionary(keys, values));
}

std::optional<Bytes> KeyedArchiver::archivedData(const Value& root,
                                                 bool requiringSecureCoding,
                                                 Ref<Error>* error) {
  KeyedArchiver archiver(requiringSecureCoding);
  archiver.encodeValue(root, kRootKey);
  // A failure inside encodeValue is not reported there; it surfaces here, through error.
  return archiver.encodedData(error);
}

bool KeyedArchiver::archiveRootObjectToFile(const Value& root,
                                            const std::filesystem::path& path,
                                            bool requiringSecureCoding,
                                            Ref<Error>* error) {
  auto data = archivedData(root, requiringSecureCoding, error);
  // When encoding fails, the file is not touched and error already holds the reason.
  return data && FileUtils::writeFileAtomically(path, *data, error);
}

}  // namespace pal
