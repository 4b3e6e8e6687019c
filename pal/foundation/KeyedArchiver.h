#pragma once
// pal::KeyedArchiver: writes an object graph (objects that adopt pal::Coding, and values holding them)
// into a keyed archive, our own binary property-list format; shared objects are written once.
//
// Archive format (a binary property list, read back by KeyedUnarchiver):
//   {
//     "$archiver": "pal.KeyedArchiver",
//     "$version":  1,
//     "$top":      { "root": <element>, ... },        the top-level keys
//     "$classes":  [ "<class name>", ... ],            names of the classes used by records
//     "$objects":  [ "$null", <record>, ... ]          the object table; index 0 stands for nil
//   }
// An <element> is a bool, integer, real, string or data written in place, or a reference to an entry of
// "$objects" (a property-list UID; UID 0 is nil). Dictionaries are never written in place.
// A <record> is a dictionary with "$class": <index into "$classes"> and:
//   "pal.Date":       "time": real, seconds since 1970
//   "pal.Array":      "items": [ <element>, ... ]
//   "pal.Dictionary": "keys": [ string, ... ], "values": [ <element>, ... ] (same length)
//   any other class:  the keys that the object's encodeWithCoder wrote, each an <element>.
// Keys that an object writes and that begin with "$" are stored with one more "$" in front, so they
// never clash with "$class".

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pal/foundation/BinaryPropertyListWriter.h"
#include "pal/foundation/Coding.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

namespace pal {

// Codes in kCocoaErrorDomain.
inline constexpr std::int64_t kCoderReadCorruptError = 4864;
inline constexpr std::int64_t kCoderInvalidValueError = 4866;

class KeyedArchiver {
 public:
  static constexpr const char* kRootKey = "root";
  static constexpr const char* kArchiverName = "pal.KeyedArchiver";
  static constexpr std::int64_t kVersion = 1;
  // Deeper graphs are refused, on writing and on reading, so neither side can exhaust the stack.
  static constexpr int kMaxDepth = 128;

  // With secure coding required, every object's class must be registered with supportsSecureCoding.
  explicit KeyedArchiver(bool requiresSecureCoding = true);
  KeyedArchiver(const KeyedArchiver&) = delete;
  KeyedArchiver& operator=(const KeyedArchiver&) = delete;

  bool requiresSecureCoding() const { return requiresSecureCoding_; }

  // nullptr encodes nil. An object that does not adopt Coding, or that is met again while its own
  // encodeWithCoder is still running (a cycle), makes the archive fail.
  void encodeObject(const Ref<Object>& object, std::string_view key);
  // Any value; objects inside arrays and dictionaries are encoded as by encodeObject.
  void encodeValue(const Value& value, std::string_view key);
  void encodeBool(bool value, std::string_view key);
  void encodeInt64(std::int64_t value, std::string_view key);
  void encodeDouble(double value, std::string_view key);
  void encodeString(std::string_view value, std::string_view key);
  void encodeBytes(std::span<const std::uint8_t> value, std::string_view key);

  // Marks the archive as failed; the first error is kept.
  void failWithError(Ref<Error> error);
  const Ref<Error>& error() const { return error_; }

  // The finished archive, or empty with the error when encoding failed.
  std::optional<Bytes> encodedData(Ref<Error>* error = nullptr) const;

  // The root (an object or any value holding objects) under kRootKey.
  static std::optional<Bytes> archivedData(const Value& root,
                                           bool requiringSecureCoding = true,
                                           Ref<Error>* error = nullptr);
  // archivedData, written with FileUtils::writeFileAtomically.
  static bool archiveRootObjectToFile(const Value& root,
                                      const std::filesystem::path& path,
                                      bool requiringSecureCoding = true,
                                      Ref<Error>* error = nullptr);

  // The key as stored in a record ("$x" becomes "$$x").
  static std::string storedKey(std::string_view key);

 private:
  using ObjectRef = BinaryPropertyListWriter::ObjectRef;
  // An entry of a record: its key and value, as objects of the list being written.
  struct Field {
    ObjectRef key;
    ObjectRef value;
  };
  using Record = std::vector<Field>;

  // Each answers the element to store: a scalar, or a reference (UID 0 for nil and after a failure).
  ObjectRef encodeElement(const Value& value);
  ObjectRef encodeObjectReference(const Ref<Object>& object);
  ObjectRef reference(std::uint64_t id) { return writer_.addUID(id); }
  // Adds the record as a new entry of the object table.
  ObjectRef addRecord(Record& record);
  ObjectRef keyString(std::string_view key);
  // The record's dictionary, its keys in order.
  ObjectRef writeRecord(Record& record);
  ObjectRef classIndex(const std::string& name);
  void store(std::string_view key, ObjectRef element);
  void fail(const std::string& reason);
  // A record to fill, from those kept for reuse.
  Record takeRecord();
  void giveBack(Record record);

  // The archive goes straight into its binary property list: records are written as they are finished
  // and the object table refers to them, so no tree of values is built on the way.
  bool requiresSecureCoding_;
  mutable BinaryPropertyListWriter writer_;
  Record top_;
  std::vector<ObjectRef> classes_;     // the class names
  std::vector<ObjectRef> objects_;     // the object table: each entry's record
  std::vector<Record> records_;        // records being written, innermost last; empty at the top
  std::vector<Record> spare_;          // finished records' storage, for the next ones
  std::vector<ObjectRef> recordRefs_;  // a record's keys and values, as it is written
  std::map<std::string, std::int64_t, std::less<>> classIndexes_;
  struct Slot {
    std::uint64_t id;
    bool inProgress;  // its encodeWithCoder is running: meeting it again is a cycle
  };
  std::unordered_map<const Object*, Slot> objectIds_;
  int depth_ = 0;
  Ref<Error> error_;
};

}  // namespace pal
