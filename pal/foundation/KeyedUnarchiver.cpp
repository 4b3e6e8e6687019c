/*
 * Turns the bytes of a keyed archive back into values and objects. load checks and copies the
 * bytes, opens them as a property list, and fills parallel tables indexed by object number and
 * class number. A decode call finds its key in the current record, then decodeElement,
 * decodeReference and decodeRecord call one another down the graph, and an object's factory comes
 * back in through the public decode methods. The first error is kept in error_, and from then on
 * decoding answers empty values. A budget, a depth count and in-progress marks bound the work a
 * damaged archive can cause.
 */
#include "pal/foundation/KeyedUnarchiver.h"

#include <algorithm>

#include "pal/foundation/BinaryPropertyList.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/PropertyList.h"

namespace pal {
namespace {

Ref<Error> corrupt(const std::string& reason) {
  return Error::make(kCocoaErrorDomain, kCoderReadCorruptError, {{kErrorLocalizedDescriptionKey, reason}});
}

// Names come out in the set's sorted order: a set of B and A gives "{A, B}", and an empty set
// gives "{}".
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
  // Uses new directly because the constructor is private, out of reach of make_unique. On failure
  // the error is copied out before the half-loaded unarchiver is destroyed.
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
  constexpr std::string_view kBinaryMagic = "bplist00";
  // The size test comes first, since comparing eight characters against shorter data would read
  // past its end. Such short data takes the other branch.
  const bool binary = data.size() >= kBinaryMagic.size() &&
                      std::equal(kBinaryMagic.begin(), kBinaryMagic.end(), data.begin());
  std::string why;
  if (binary) {
    // The structure is checked before anything is copied, and an empty reason means it passed. The
    // copy in bytes_ lets the unarchiver outlive the caller's span. Record keys may be views into
    // it, so bytes_ must not change once list_ is open.
    why = BinaryPropertyList::checkStructure(data, PropertyList::kMaxDepth);
    if (why.empty()) {
      bytes_.assign(data.begin(), data.end());
    }
  } else {
    // Archives are written in the binary form; one in XML is rewritten in it, to be read the same way.
    Ref<Error> readError;
    auto root = PropertyList::read(data, &readError);
    if (!root) {
      why = readError->localizedDescription();
    } else if (auto converted = BinaryPropertyList::write(*root, PropertyList::kMaxDepth, why)) {
      bytes_ = std::move(*converted);
    }
  }
  if (why.empty()) {
    list_ = BinaryPropertyListView::open(bytes_, why);
  }
  // One test covers a failed structure check, a failed conversion and a failed open, because list_
  // is set only when all of them succeeded.
  if (!list_) {
    error_ = corrupt("the archive is not a property list: " + why);
    return false;
  }
  // Must be set before the first readRecord, which already spends from it. An archive of 1000
  // bytes with 50 elements gets 4 * 1050 = 4200 units.
  budget_ = 4 * (bytes_.size() + list_->count());

  // Assigns error_ directly instead of going through fail, so it replaces a budget error that
  // readRecord may have left while reading the header.
  auto unknown = [this] {
    error_ = corrupt("the data is not a keyed archive of a known version");
    return false;
  };
  Record root;
  if (!readRecord(list_->top(), root)) {
    return unknown();
  }
  auto field = [&root](std::string_view key) -> std::optional<ObjectRef> {
    const Field* f = find(root, key);
    return f ? std::optional(f->element) : std::nullopt;
  };
  const auto archiver = field("$archiver"), version = field("$version"), top = field("$top"),
             objects = field("$objects"), classes = field("$classes");
  // Shared by the string reads below. A returned view may point into this buffer, so each one must
  // be compared or copied before the next read.
  std::string buffer;
  if (!archiver || !version || !top || !objects || !classes ||
      list_->string(*archiver, buffer) != std::optional<std::string_view>(KeyedArchiver::kArchiverName)) {
    return unknown();
  }
  const auto versionValue = list_->scalar(*version);
  const auto objectTable = list_->arrayItems(*objects);
  const auto classTable = list_->arrayItems(*classes);
  // An object table needs at least one entry, and entry 0 must be "$null": that is what lets
  // decodeReference treat number 0 as null without reading it. The size test has to precede the
  // access to entry 0. A version that is not an integer gives an empty optional, which compares
  // unequal and is refused too.
  if (!versionValue || versionValue->asInteger() != KeyedArchiver::kVersion || !objectTable || !classTable ||
      objectTable->size() == 0 ||
      list_->string((*objectTable)[0], buffer) != std::optional<std::string_view>("$null") ||
      !readRecord(*top, top_)) {
    return unknown();
  }
  // Charged before the loops and the reserve, so the table sizes are paid for before memory is
  // taken for them. spend has already set the error when it answers false.
  if (!spend(classTable->size() + objectTable->size())) {
    return false;
  }
  for (std::uint64_t i = 0; i < classTable->size(); ++i) {
    auto name = list_->string((*classTable)[i], buffer);
    if (!name) {
      error_ = corrupt("the archive's class table holds a value that is not a name");
      return false;
    }
    classNames_.emplace_back(*name);
  }
  objects_.reserve(objectTable->size());
  for (std::uint64_t i = 0; i < objectTable->size(); ++i) {
    objects_.push_back((*objectTable)[i]);
  }
  // These tables get their final size here and never grow afterwards, so references into them stay
  // valid while decoding recurses.
  decoded_.resize(objects_.size());
  inProgress_.resize(objects_.size(), false);
  classInfos_.resize(classNames_.size());
  classLookedUp_.resize(classNames_.size(), false);
  return true;
}

bool KeyedUnarchiver::spend(std::uint64_t cost) {
  if (cost > budget_) {
    // Emptying the budget makes every later charge of one or more fail as well, so decoding cannot
    // go on with smaller steps after an overrun.
    budget_ = 0;
    fail("the archive expands to too many values");
    return false;
  }
  budget_ -= cost;
  return true;
}

bool KeyedUnarchiver::readRecord(ObjectRef dictionary, Record& record) {
  record.clear();
  auto entries = list_->dictionaryEntries(dictionary);
  if (!entries) {
    return false;
  }
  // Keys come first, then the values in the same order. With two entries the list is k0, k1, v0,
  // v1, so n is 2 and key 1 pairs with element 3.
  const std::uint64_t n = entries->size() / 2;
  // Charged to the budget: a record with many entries may be read again at every use.
  if (!spend(n)) {
    return false;
  }
  record.reserve(n);
  std::string buffer;
  for (std::uint64_t i = 0; i < n; ++i) {
    auto key = list_->string((*entries)[i], buffer);
    if (!key) {
      return false;
    }
    // A key that lies in the buffer would be overwritten by the next read, so its text moves to
    // keyText_ and the view is pointed there. keyText_ is a deque because appending to it leaves
    // earlier strings where they are; a vector could relocate them and leave the views dangling.
    // The buffer is then replaced, as a moved-from string has unspecified content.
    if (key->data() == buffer.data() && !key->empty()) {
      key = keyText_.emplace_back(std::move(buffer));
      buffer = std::string();
    }
    record.push_back(Field{*key, (*entries)[n + i]});
  }
  return true;
}

const KeyedUnarchiver::Field* KeyedUnarchiver::find(const Record& record, std::string_view key) {
  // Records hold a handful of entries; a later entry with the same key wins, as in a dictionary.
  const Field* found = nullptr;
  for (const Field& field : record) {
    if (field.key == key) {
      found = &field;
    }
  }
  return found;
}

const std::optional<Coding::ClassInfo>& KeyedUnarchiver::registeredClass(std::size_t classNumber) {
  // The separate flag lets a lookup that found nothing be remembered too; an empty classInfos_
  // entry alone could mean either "not found" or "not asked yet".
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

// Answers an empty Value so that decoding methods can fail and return in one statement. When an
// error is already set, the new reason is dropped.
Value KeyedUnarchiver::fail(const std::string& reason) {
  failWithError(corrupt(reason));
  return {};
}

void KeyedUnarchiver::failWithError(Ref<Error> error) {
  if (!error_) {
    error_ = std::move(error);
  }
}

const KeyedUnarchiver::Field* KeyedUnarchiver::element(std::string_view key) const {
  // While a factory runs, the innermost object record is current; otherwise it is the top level.
  // Arrays, dictionaries and dates never become current, as only decodeRecord's factory branch
  // pushes a record.
  const Record& record = records_.empty() ? top_ : *records_.back();
  // Only keys that begin with "$" are stored differently, so the others are looked up as they are.
  return key.starts_with('$') ? find(record, KeyedArchiver::storedKey(key)) : find(record, key);
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
  // Unlike the typed reads, this ignores error_, so a key can be reported present after decoding
  // has failed.
  return element(key) != nullptr;
}

bool KeyedUnarchiver::decodeBool(std::string_view key) const {
  const Field* e = element(key);
  if (!e || error_) {
    return false;
  }
  auto value = list_->scalar(e->element);
  return value && value->asBool().value_or(false);
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) const {
  const Field* e = element(key);
  // The stored kind must match exactly: a Real holding 2.0 answers 0 here instead of being
  // converted, and decodeDouble likewise answers 0.0 for an Integer.
  if (!e || error_ || list_->kindOf(e->element) != BinaryPropertyListView::Kind::Integer) {
    return 0;
  }
  auto value = list_->scalar(e->element);
  return value ? value->asInteger().value_or(0) : 0;
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
  const Field* e = element(key);
  if (!e || error_ || list_->kindOf(e->element) != BinaryPropertyListView::Kind::Real) {
    return 0.0;
  }
  auto value = list_->scalar(e->element);
  return value ? value->asDouble().value_or(0.0) : 0.0;
}

std::optional<std::string> KeyedUnarchiver::decodeString(std::string_view key) const {
  const Field* e = element(key);
  if (!e || error_) {
    return std::nullopt;
  }
  std::string buffer;
  auto text = list_->string(e->element, buffer);
  if (!text) {
    return std::nullopt;
  }
  // Text converted into the buffer is moved out, and text viewed in the archive is copied, so the
  // result does not depend on the unarchiver staying alive.
  return text->data() == buffer.data() ? std::move(buffer) : std::string(*text);
}

std::optional<Bytes> KeyedUnarchiver::decodeBytes(std::string_view key) const {
  const Field* e = element(key);
  if (!e || error_ || list_->kindOf(e->element) != BinaryPropertyListView::Kind::Data) {
    return std::nullopt;
  }
  auto value = list_->scalar(e->element);
  if (!value || !value->isBytes()) {
    return std::nullopt;
  }
  return std::move(*value->asBytes());
}

Value KeyedUnarchiver::decodeObjectOfClasses(const ClassSet& allowed, std::string_view key) {
  const Field* e = element(key);
  if (!e || error_) {
    return {};
  }
  // Collected because decodeElement needs somewhere to report classes, then dropped: nothing
  // encloses the value at this level. After an error the partly built value is discarded as well.
  ClassNumbers found;
  Value value = decodeElement(e->element, allowed, found);
  return error_ ? Value() : value;
}

Value KeyedUnarchiver::decodeElement(ObjectRef element, const ClassSet& allowed, ClassNumbers& found) {
  // Every element costs one unit, null references included. An array record with two entries and
  // three null items costs 1 for the reference, 2 for the record and 3 for the items, 6 in all.
  if (!spend(1)) {
    return {};
  }
  using Kind = BinaryPropertyListView::Kind;
  switch (list_->kindOf(element)) {
    case Kind::UID: {
      auto id = list_->uid(element);
      return id ? decodeReference(*id, allowed, found) : fail("the archive holds a damaged reference");
    }
    case Kind::Array:
    case Kind::Dictionary:
    case Kind::Date:
      // Containers must be reached through a reference, so that each level of nesting passes
      // decodeRecord with its cycle and depth checks.
      return fail("the archive holds a container written in place");
    case Kind::Invalid:
      return fail("the archive holds a damaged value");
    default: {
      auto value = list_->scalar(element);
      return value ? std::move(*value) : fail("the archive holds a damaged value");
    }
  }
}

Value KeyedUnarchiver::decodeReference(std::uint64_t id, const ClassSet& allowed, ClassNumbers& found) {
  if (error_ || id == 0) {
    return {};
  }
  // Decodes on first use, and again when a container's value has already been moved out. A failed
  // decode has set the error and leaves the cache entry as it was.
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
  // A cached object may have been made under a different allowed set. If object 5 of class A was
  // decoded for a caller allowing A, a later request allowing only B finds it in the cache and
  // must fail here.
  for (std::size_t number : cached.classes) {
    const std::string& name = classNames_[number];
    if (!allowed.contains(name)) {
      return fail("the archive holds an object of class " + name +
                  ", which is not among the allowed classes " + listed(allowed));
    }
  }
  // Runs only after all classes passed, and passes them up so that an enclosing array or
  // dictionary records what it holds.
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
  // The record is still being built further up the call chain, so it contains itself directly or
  // through others. Without this test the recursion would go on until the depth or budget limit.
  if (inProgress_[id]) {
    fail("the archive contains a cycle");
    return std::nullopt;
  }
  if (depth_ >= KeyedArchiver::kMaxDepth) {
    fail("the archive is nested too deeply");
    return std::nullopt;
  }
  Record record;
  const Field* classField = nullptr;
  if (readRecord(objects_[id], record)) {
    classField = find(record, "$class");
  }
  // Running out of budget in readRecord has already set an error. Its other failures set none;
  // they leave classField null and are reported by the class check below.
  if (error_) {
    return std::nullopt;
  }
  const auto classIndex =
      classField && list_->kindOf(classField->element) == BinaryPropertyListView::Kind::Integer
          ? list_->scalar(classField->element)
          : std::nullopt;
  // A table of three names accepts the numbers 0 to 2. The sign is tested before the cast to an
  // unsigned type.
  if (!classIndex || !classIndex->isInteger() || *classIndex->asInteger() < 0 ||
      static_cast<std::uint64_t>(*classIndex->asInteger()) >= classNames_.size()) {
    fail("the archive holds an object record without a valid class");
    return std::nullopt;
  }
  const auto classNumber = static_cast<std::size_t>(*classIndex->asInteger());
  const std::string& className = classNames_[classNumber];
  auto field = [&record](std::string_view name) -> std::optional<ObjectRef> {
    const Field* f = find(record, name);
    return f ? std::optional(f->element) : std::nullopt;
  };

  // From here to the matching reset below no branch returns, so the mark and the depth are undone
  // on failure too. A new branch must keep to that.
  inProgress_[id] = true;
  ++depth_;
  Decoded result;
  // These three names are handled here before the allowed set or the registry is consulted, so
  // they need no permission from the caller.
  result.container = className == "pal.Date" || className == "pal.Array" || className == "pal.Dictionary";
  if (className == "pal.Date") {
    const auto time = field("time");
    const auto seconds = time && list_->kindOf(*time) == BinaryPropertyListView::Kind::Real
                             ? list_->scalar(*time)
                             : std::nullopt;
    if (!seconds) {
      fail("the archive holds a date without a time");
    } else {
      result.value = Value(Date{seconds->doubleValue()});
    }
  } else if (className == "pal.Array") {
    const auto itemsRef = field("items");
    const auto items = itemsRef ? list_->arrayItems(*itemsRef) : std::nullopt;
    if (!items) {
      fail("the archive holds an array without items");
    } else {
      Array values;
      // The count comes from the archive, and each item costs at least one unit, so no more than
      // budget_ items can be decoded. A claimed million items with 4200 units left reserves room
      // for 4200.
      values.reserve(std::min<std::uint64_t>(items->size(), budget_));
      for (std::uint64_t i = 0; i < items->size() && !error_; ++i) {
        values.push_back(decodeElement((*items)[i], allowed, result.classes));
      }
      result.value = Value(std::move(values));
    }
  } else if (className == "pal.Dictionary") {
    const auto keysRef = field("keys"), valuesRef = field("values");
    const auto keys = keysRef ? list_->arrayItems(*keysRef) : std::nullopt;
    const auto values = valuesRef ? list_->arrayItems(*valuesRef) : std::nullopt;
    if (!keys || !values || keys->size() != values->size()) {
      fail("the archive holds a dictionary whose keys and values do not pair up");
    } else {
      Dictionary dict;
      std::string buffer;
      for (std::uint64_t i = 0; i < keys->size() && !error_; ++i) {
        auto key = list_->string((*keys)[i], buffer);
        if (!key) {
          fail("the archive holds a dictionary key that is not a string");
          break;
        }
        // Copied because the view may lie in the buffer, which the next key reuses.
        std::string text(*key);
        // The end position is only a hint that speeds up keys arriving in ascending order. A
        // repeated key replaces the earlier value.
        dict.insert_or_assign(dict.end(), std::move(text),
                              decodeElement((*values)[i], allowed, result.classes));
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
    // Makes this record current so that the factory's decode calls read this object's fields. The
    // pointer refers to a local, so it must be popped before returning, which also makes the
    // enclosing record current again.
    records_.push_back(&record);
    Ref<Object> object = info->factory(*this);
    records_.pop_back();
    result.value = Value(std::move(object));
    addClass(result.classes, classNumber);
  }
  --depth_;
  inProgress_[id] = false;
  // An error anywhere below discards the result, so partly filled containers and objects never
  // enter the cache.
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
  // The error, not the value, decides the outcome: a null or absent root is a success that returns
  // an empty Value, while nullopt means failure.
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
