#pragma once
// pal::KeyedUnarchiver: reads a keyed archive written by KeyedArchiver (format described there) and
// makes its objects again, only of the classes the caller allows. Any fault in the archive (garbage,
// truncation, a bad reference, a cycle, excessive depth, a class that is not allowed or not registered)
// becomes a pal::Error; no object of a class that is not allowed is ever made.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/BinaryPropertyListView.h"
#include "pal/foundation/Coding.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

namespace pal {

class KeyedUnarchiver {
 public:
  using ClassSet = std::set<std::string, std::less<>>;

  // Empty, with the error, when the data is not a keyed archive.
  static std::unique_ptr<KeyedUnarchiver> forReadingFromData(std::span<const std::uint8_t> data,
                                                             Ref<Error>* error = nullptr);

  // The root value; empty with the error when the archive is unsound or holds a class not in `allowed`.
  // Strings, data, numbers, dates, arrays and dictionaries are always allowed.
  static std::optional<Value> unarchivedObjectOfClasses(const ClassSet& allowed,
                                                        std::span<const std::uint8_t> data,
                                                        Ref<Error>* error = nullptr);
  static std::optional<Value> unarchivedObjectOfClassesFromFile(const ClassSet& allowed,
                                                                const std::filesystem::path& path,
                                                                Ref<Error>* error = nullptr);
  template <class T>
  static Ref<T> unarchivedObjectOfClass(const std::string& className,
                                        std::span<const std::uint8_t> data,
                                        Ref<Error>* error = nullptr) {
    auto value = unarchivedObjectOfClasses({className}, data, error);
    return value ? value->asObject<T>() : nullptr;
  }

  // The value for a key of the current record (the top level, or the object being made). Objects of
  // classes outside `allowed`, anywhere inside the value, fail the whole decoding and answer null.
  // An absent key answers null.
  Value decodeObjectOfClasses(const ClassSet& allowed, std::string_view key);
  template <class T>
  Ref<T> decodeObjectOfClass(const std::string& className, std::string_view key) {
    return decodeObjectOfClasses({className}, key).asObject<T>();
  }
  // A value without objects of any custom class.
  Value decodeValue(std::string_view key) { return decodeObjectOfClasses({}, key); }

  // Typed reads answer false, 0, 0.0 or empty when the key is absent or holds another kind.
  bool containsValueForKey(std::string_view key) const;
  bool decodeBool(std::string_view key) const;
  std::int64_t decodeInt64(std::string_view key) const;
  double decodeDouble(std::string_view key) const;
  std::optional<std::string> decodeString(std::string_view key) const;
  std::optional<Bytes> decodeBytes(std::string_view key) const;

  // Marks the decoding as failed (the first error is kept); later decodes answer nil.
  void failWithError(Ref<Error> error);
  const Ref<Error>& error() const { return error_; }

 private:
  using ObjectRef = BinaryPropertyListView::ObjectRef;
  // Numbers of entries of the class table.
  using ClassNumbers = std::vector<std::size_t>;
  struct Decoded {
    Value value;
    ClassNumbers classes;  // custom classes inside, checked against each caller's allowed set
    // A container (array, dictionary, date) is handed out by moving it out of the cache, since archives
    // seldom share one; a later use decodes its record again. Objects stay cached: they are shared.
    bool container = false;
    bool taken = false;
  };
  // An entry of a record (or of the top level): its key and the element stored for it.
  struct Field {
    std::string_view key;
    ObjectRef element;
  };
  using Record = std::vector<Field>;

  KeyedUnarchiver() = default;
  bool load(std::span<const std::uint8_t> data);
  // The entries of a dictionary of the list; false when it is not one or is damaged. Keys are viewed in
  // the archive's bytes, or kept in keyText_ when they had to be converted.
  bool readRecord(ObjectRef dictionary, Record& record);
  static const Field* find(const Record& record, std::string_view key);
  const Field* element(std::string_view key) const;
  // Both add the classes inside the value to `found`.
  Value decodeElement(ObjectRef element, const ClassSet& allowed, ClassNumbers& found);
  Value decodeReference(std::uint64_t id, const ClassSet& allowed, ClassNumbers& found);
  static void addClass(ClassNumbers& classes, std::size_t number);
  std::optional<Decoded> decodeRecord(std::uint64_t id, const ClassSet& allowed);
  Value fail(const std::string& reason);
  // Takes `cost` elements from the budget; false (after failing) when it runs out.
  bool spend(std::uint64_t cost);
  // The registry's entry for a class of the class table, looked up once per archive.
  const std::optional<Coding::ClassInfo>& registeredClass(std::size_t classNumber);

  // The archive is read in place from its bytes (an XML archive is first rewritten in the binary form).
  Bytes bytes_;
  std::optional<BinaryPropertyListView> list_;
  std::deque<std::string> keyText_;
  Record top_;
  // Indexed by object number: the element of the list that holds each record.
  std::vector<ObjectRef> objects_;
  std::vector<std::string> classNames_;
  // Indexed by class number: the registry's entry, and whether it has been looked up.
  std::vector<std::optional<Coding::ClassInfo>> classInfos_;
  std::vector<bool> classLookedUp_;
  std::vector<const Record*> records_;  // records being decoded, innermost last; empty at the top
  // Indexed by object number: what each decoded record made, and which records are being decoded.
  std::vector<std::optional<Decoded>> decoded_;
  std::vector<bool> inProgress_;
  // Elements that decoding may still read: a container used from many places is decoded again at every
  // use, so a small archive of shared containers could otherwise expand without end.
  std::uint64_t budget_ = 0;
  int depth_ = 0;
  Ref<Error> error_;
};

}  // namespace pal
