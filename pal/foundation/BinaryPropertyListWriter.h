#pragma once
// pal::BinaryPropertyListWriter: builds a binary property list ("bplist00") object by object, in time
// linear in its size, and writes it out in one buffer sized in advance.
//
// A caller adds the objects bottom up (a container after the objects it holds) and names the top object
// at the end. Strings, integers, reals, booleans and UIDs are stored once and shared; a string that is
// valid UTF-8 and not ASCII is stored as UTF-16, any other string as its bytes. The writer copies what it
// is given, so nothing added needs to outlive the call. A keyed archive holds tens of thousands of objects,
// so the writer allocates nothing per object beyond its own tables.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pal/foundation/Value.h"

namespace pal {

class BinaryPropertyListWriter {
 public:
  // An object of the list, as containers and the top refer to it.
  using ObjectRef = std::uint32_t;

  BinaryPropertyListWriter() = default;
  BinaryPropertyListWriter(const BinaryPropertyListWriter&) = delete;
  BinaryPropertyListWriter& operator=(const BinaryPropertyListWriter&) = delete;

  ObjectRef addBool(bool value);
  ObjectRef addInteger(std::int64_t value);
  ObjectRef addReal(double value);
  ObjectRef addUID(std::uint64_t uid);
  ObjectRef addData(std::span<const std::uint8_t> data);
  // Empty, with why() set, for a string holding a NUL character.
  std::optional<ObjectRef> addString(std::string_view text);
  // Empty, with why() set, for a date outside the range libplist holds (so both forms take the same dates).
  std::optional<ObjectRef> addDate(double secondsSince1970);
  ObjectRef addArray(std::span<const ObjectRef> items);
  // keys[i] (string objects) pairs with values[i].
  ObjectRef addDictionary(std::span<const ObjectRef> keys, std::span<const ObjectRef> values);
  // A whole value, nested at most maxDepth deep; a dictionary {"CF$UID": n} becomes a UID. Empty, with
  // why() set, when the value has no property-list form (null, an object, NUL in a string or key, a date
  // out of range, nesting too deep).
  std::optional<ObjectRef> addValue(const Value& value, int maxDepth);

  // The text of a string object (valid until the writer goes).
  std::string_view stringOf(ObjectRef string) const;

  // The list so far with `top` as its top object. Adding more afterwards is allowed.
  Bytes finish(ObjectRef top) const;

  const std::string& why() const { return why_; }

 private:
  enum class Kind : std::uint8_t { Bool, Int, Real, Date, Data, String, Uid, Array, Dict };
  struct Object {
    Kind kind;
    std::uint32_t count = 0;   // bytes of data or a string; refs of a container (dictionary: keys + values)
    std::uint64_t number = 0;  // UID, or the bits of a number or date;
                               // a string's UTF-16 code units + 1 (0: stored as its bytes)
    // Bytes of data or a string, or a container's refs (ObjectRefs, aligned), in the writer's own storage.
    const char* text = nullptr;
  };

  // `size`: the bytes the object takes in the list, references aside.
  ObjectRef add(const Object& object, std::size_t size);
  ObjectRef shared(std::uint64_t key, std::unordered_map<std::uint64_t, ObjectRef>& table, Kind kind);
  // A copy of the bytes in storage that never moves, so views of it stay valid.
  const char* keep(std::string_view bytes);
  // A copy of both runs of refs, one after the other, in the same storage; counted in refCount_.
  const char* keepRefs(std::span<const ObjectRef> first, std::span<const ObjectRef> second);
  // Room for `bytes` at the given alignment in that storage.
  char* reserve(std::size_t bytes, std::size_t alignment);
  std::optional<ObjectRef> flatten(const Value& value, int depth, int maxDepth);
  std::vector<ObjectRef>& scratchAt(int depth);
  std::uint8_t* emit(std::uint8_t* p, const Object& object, unsigned refSize) const;

  // The objects in blocks that never move: an archive holds a hundred thousand of them, and a growing
  // vector copied each into fresh memory at every doubling (page faults dominated the writer's time).
  static constexpr std::size_t kObjectsPerBlock = 4096;
  std::vector<std::unique_ptr<Object[]>> objectBlocks_;
  std::size_t objectCount_ = 0;
  std::size_t refCount_ = 0;  // the references of all containers
  std::size_t size_ = 0;      // bytes the objects take, references aside
  std::unordered_map<std::string_view, ObjectRef> strings_;
  std::unordered_map<std::uint64_t, ObjectRef> bools_, ints_, reals_, uids_;
  std::vector<ObjectRef> denseUids_;  // object + 1 for each small UID, 0 for none: archives number densely
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunkLeft_ = 0;
  char* chunkNext_ = nullptr;
  std::vector<std::vector<ObjectRef>> scratch_;  // a container's refs at each depth of addValue
  mutable std::vector<char32_t> codePoints_;
  std::string why_;
};

}  // namespace pal
