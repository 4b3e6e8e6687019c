/*
 * Builds a binary property list in two phases. The add methods record each new object as a small
 * Object, copy its text, data or references into the writer's chunks, and add its encoded length
 * to size_; strings, numbers, booleans and UIDs first look for an equal object and reuse its ref.
 * finish() can then work out the widths and the total size before it writes, and emit() encodes
 * the records in the order they were added. The phases must agree to the byte: a size given to
 * add() has to be what emit() later writes, references aside. A failed add leaves its reason in
 * why_, and objects added before it stay in the list.
 */
#include "pal/foundation/BinaryPropertyListWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "pal/foundation/BinaryPropertyListFormat.h"
#include "pal/foundation/PropertyList.h"

namespace pal {
namespace {

using namespace bplist;

constexpr std::size_t kChunkSize = 64 * 1024;
// UIDs below this bound are looked up by index in denseUids_, which thus never exceeds 1,048,576
// entries of 4 bytes; larger ones go to the map uids_.
constexpr std::uint64_t kDenseUids = 1u << 20;

// Only powers of two come out, because an integer marker stores the width as its logarithm: 255
// takes 1 byte, 256 takes 2, and 65536 takes 4 rather than 3.
unsigned bytesFor(std::uint64_t v) {
  return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFull ? 4 : 8;
}

// Writes the low `size` bytes, highest first, and returns the position after them so that calls
// can be chained. The caller provides the room.
std::uint8_t* put(std::uint8_t* p, std::uint64_t v, unsigned size) {
  for (unsigned i = size; i-- > 0;) {
    *p++ = static_cast<std::uint8_t>(v >> (8 * i));
  }
  return p;
}

// The bytes marker() writes for a count.
std::size_t markerSize(std::uint64_t count) {
  // The long form is the marker, an integer marker and the count. A string of 300 bytes starts 5F
  // 11 01 2C, so this gives 2 + 2 = 4.
  return count < 0x0F ? 1 : 2 + bytesFor(count);
}

std::uint8_t* marker(std::uint8_t* p, std::uint8_t type, std::uint64_t count) {
  // A count of exactly 15 needs the long form too, since 15 in the low nibble is the sign that the
  // count follows.
  if (count < 0x0F) {
    *p++ = static_cast<std::uint8_t>(type << 4 | count);
    return p;
  }
  *p++ = static_cast<std::uint8_t>(type << 4 | 0x0F);
  const unsigned size = bytesFor(count);
  *p++ = static_cast<std::uint8_t>(kInt << 4 | std::countr_zero(size));
  return put(p, count, size);
}

// The code points of valid UTF-8 text; false when the bytes are not valid UTF-8.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte decides the length; a stray continuation byte (0x80 to 0xBF) matches no
    // pattern and gets 0.
    unsigned length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      return false;
    }
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (unsigned k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) {
        return false;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    // Refuses a code point written in more bytes than it needs: C0 80 decodes to 0, below the 0x80
    // that two bytes must reach. Surrogates are refused as well, so emit() creates them only in
    // pairs. After a failure `out` may hold the code points decoded so far.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    out.push_back(cp);
    i += length;
  }
  return true;
}

}  // namespace

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::add(const Object& object, std::size_t size) {
  // A count that is a multiple of the block size means that the blocks are full, or that there are
  // none yet. The ref returned is the object's index, and finish() fills the offset table in that
  // same order.
  if (objectCount_ % kObjectsPerBlock == 0) {
    objectBlocks_.emplace_back(new Object[kObjectsPerBlock]);
  }
  objectBlocks_.back()[objectCount_ % kObjectsPerBlock] = object;
  size_ += size;
  return static_cast<ObjectRef>(objectCount_++);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::shared(
    std::uint64_t key,
    std::unordered_map<std::uint64_t, ObjectRef>& table,
    Kind kind) {
  // A single lookup both finds and inserts. The 0 is a placeholder, replaced below by the real ref
  // before anyone can read it; add() does not touch the table, so the iterator stays valid.
  auto [it, inserted] = table.try_emplace(key, 0);
  if (inserted) {
    // Integers of 1, 2 and 4 bytes read as unsigned, so a negative one takes 8.
    const std::size_t size = kind == Kind::Bool ? 1
                             : kind == Kind::Int
                                 ? 1 + (static_cast<std::int64_t>(key) < 0 ? 8 : bytesFor(key))
                             : kind == Kind::Uid ? 1 + bytesFor(key)
                                                 : 9;
    it->second = add(Object{kind, 0, key, nullptr}, size);
  }
  return it->second;
}

char* BinaryPropertyListWriter::reserve(std::size_t bytes, std::size_t alignment) {
  // The outer modulo turns a full step into none: with alignment 4, an address ending in 6 needs 2
  // bytes of padding and one ending in 8 needs 0.
  std::size_t padding = (alignment - reinterpret_cast<std::uintptr_t>(chunkNext_) % alignment) % alignment;
  // The rest of the old chunk is given up. A request larger than kChunkSize gets a chunk of its
  // own size, which it fills completely. The first request always lands here, as chunkLeft_ starts
  // at 0.
  if (bytes + padding > chunkLeft_) {
    const std::size_t size = std::max(kChunkSize, bytes);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    chunkNext_ = chunks_.back().get();
    chunkLeft_ = size;
    padding = 0;  // new[] aligns for any fundamental type
  }
  char* at = chunkNext_ + padding;
  chunkNext_ = at + bytes;
  chunkLeft_ -= bytes + padding;
  return at;
}

const char* BinaryPropertyListWriter::keep(std::string_view bytes) {
  // An empty view may carry a null pointer, which must not reach memcpy; the literal gives a valid
  // address and uses no storage.
  if (bytes.empty()) {
    return "";
  }
  char* at = reserve(bytes.size(), 1);
  std::memcpy(at, bytes.data(), bytes.size());
  return at;
}

const char* BinaryPropertyListWriter::keepRefs(std::span<const ObjectRef> first,
                                               std::span<const ObjectRef> second) {
  const std::size_t count = first.size() + second.size();
  // References are counted apart from size_ because their width depends on the final number of
  // objects, known only in finish().
  refCount_ += count;
  if (count == 0) {
    return "";
  }
  char* at = reserve(count * sizeof(ObjectRef), alignof(ObjectRef));
  if (!first.empty()) {
    std::memcpy(at, first.data(), first.size_bytes());
  }
  if (!second.empty()) {
    std::memcpy(at + first.size_bytes(), second.data(), second.size_bytes());
  }
  return at;
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addBool(bool value) {
  return shared(value ? 1 : 0, bools_, Kind::Bool);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addInteger(std::int64_t value) {
  return shared(static_cast<std::uint64_t>(value), ints_, Kind::Int);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addReal(double value) {
  // Keyed by bit pattern, not by numeric equality: 0.0 and -0.0 stay separate objects, and a NaN
  // finds itself again.
  return shared(std::bit_cast<std::uint64_t>(value), reals_, Kind::Real);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addUID(std::uint64_t uid) {
  if (uid >= kDenseUids) {
    return shared(uid, uids_, Kind::Uid);
  }
  // Grows at least twofold but never past the bound, so a run of rising UIDs does not resize on
  // each call. From empty, UID 5 makes 6 slots and UID 6 then makes 12.
  if (uid >= denseUids_.size()) {
    denseUids_.resize(
        std::min<std::size_t>(kDenseUids, std::max<std::size_t>(uid + 1, denseUids_.size() * 2)), 0);
  }
  // Slots hold the ref plus one, because ref 0 is a real object and 0 has to mean that the UID is
  // not stored yet.
  if (denseUids_[uid] == 0) {
    denseUids_[uid] = add(Object{Kind::Uid, 0, uid, nullptr}, 1 + bytesFor(uid)) + 1;
  }
  return denseUids_[uid] - 1;
}

// Data is not looked up first, so equal data added twice becomes two objects.
BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addData(std::span<const std::uint8_t> data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  return add(Object{Kind::Data, static_cast<std::uint32_t>(data.size()), 0, keep(bytes)},
             markerSize(data.size()) + data.size());
}

std::optional<BinaryPropertyListWriter::ObjectRef> BinaryPropertyListWriter::addString(
    std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    why_ = "a property-list string cannot hold a NUL character";
    return std::nullopt;
  }
  if (auto it = strings_.find(text); it != strings_.end()) {
    return it->second;
  }
  const char* kept = keep(text);
  // Valid UTF-8 that is not ASCII is stored as UTF-16 (number: its code units + 1); ASCII, and bytes that
  // are not UTF-8 (a file name can be), as they are (number 0).
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  std::uint64_t units = 0;
  if (!ascii && decodeUtf8(text, codePoints_)) {
    units = codePoints_.size();
    for (char32_t cp : codePoints_) {
      // A code point beyond U+FFFF takes two code units. For "é" followed by U+1F600 there are 2
      // code points and 3 units, so number becomes 4 and the size 1 + 6 = 7 bytes, while count
      // stays the 6 bytes of UTF-8.
      units += cp >= 0x10000 ? 1 : 0;
    }
  }
  const std::size_t size = units ? markerSize(units) + 2 * units : markerSize(text.size()) + text.size();
  const ObjectRef ref =
      add(Object{Kind::String, static_cast<std::uint32_t>(text.size()), units ? units + 1 : 0, kept}, size);
  // The key must view the kept copy, not the caller's text, which may be gone after this call.
  strings_.emplace(std::string_view(kept, text.size()), ref);
  return ref;
}

std::optional<BinaryPropertyListWriter::ObjectRef> BinaryPropertyListWriter::addDate(
    double secondsSince1970) {
  const double t = secondsSince1970 - kSecondsFrom1970To2001;
  // NaN would pass both comparisons, so finiteness is tested first. Counted from 2001, -2147483648
  // is still accepted, while 2147483647 is already refused.
  if (!std::isfinite(t) || std::floor(t) < std::numeric_limits<std::int32_t>::min() ||
      std::floor(t) >= std::numeric_limits<std::int32_t>::max()) {
    why_ = "date is outside the range a property list can hold";
    return std::nullopt;
  }
  return add(Object{Kind::Date, 0, std::bit_cast<std::uint64_t>(t), nullptr}, 9);
}

// The refs are not checked; they must have come from this writer. Their bytes are left out of the
// size, since keepRefs() counts them.
BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addArray(std::span<const ObjectRef> items) {
  return add(Object{Kind::Array, static_cast<std::uint32_t>(items.size()), 0, keepRefs(items, {})},
             markerSize(items.size()));
}

// Both spans must have the same length: count is taken as twice the number of keys, and emit()
// reads that many refs from the joined copy.
BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addDictionary(
    std::span<const ObjectRef> keys,
    std::span<const ObjectRef> values) {
  return add(Object{Kind::Dict, static_cast<std::uint32_t>(keys.size() * 2), 0, keepRefs(keys, values)},
             markerSize(keys.size()));
}

// The ref must come from this writer. An object that is not a string gives an empty view.
std::string_view BinaryPropertyListWriter::stringOf(ObjectRef string) const {
  const Object& object = objectBlocks_[string / kObjectsPerBlock][string % kObjectsPerBlock];
  return object.kind == Kind::String ? std::string_view(object.text, object.count) : std::string_view();
}

// Growing scratch_ moves the vectors inside it, so a reference from an earlier call is invalid
// after a call with a greater depth. The vectors keep their capacity, which later containers at
// the same depth reuse.
std::vector<BinaryPropertyListWriter::ObjectRef>& BinaryPropertyListWriter::scratchAt(int depth) {
  if (scratch_.size() <= static_cast<std::size_t>(depth)) {
    scratch_.resize(static_cast<std::size_t>(depth) + 1);
  }
  return scratch_[static_cast<std::size_t>(depth)];
}

std::optional<BinaryPropertyListWriter::ObjectRef> BinaryPropertyListWriter::addValue(const Value& value,
                                                                                      int maxDepth) {
  return flatten(value, 0, maxDepth);
}

std::optional<BinaryPropertyListWriter::ObjectRef> BinaryPropertyListWriter::flatten(const Value& value,
                                                                                     int depth,
                                                                                     int maxDepth) {
  // The top value is at depth 0, so with maxDepth 1 an array of numbers passes and an array of
  // arrays of numbers fails. The limit also bounds the recursion.
  if (depth > maxDepth) {
    why_ = "value is nested too deeply for a property list";
    return std::nullopt;
  }
  switch (value.kind()) {
    case Value::Kind::Bool:
      return addBool(*value.asBool());
    case Value::Kind::Integer:
      return addInteger(*value.asInteger());
    case Value::Kind::Double:
      return addReal(*value.asDouble());
    case Value::Kind::String:
      return addString(*value.asString());
    case Value::Kind::Bytes:
      return addData(*value.asBytes());
    case Value::Kind::Date:
      return addDate(value.asDate()->secondsSince1970);
    case Value::Kind::Array: {
      // Each depth gathers its refs in its own scratch vector; the children use the next depth's only,
      // and the scratch is taken by reference again after them, since a deeper child may grow scratch_.
      scratchAt(depth).clear();
      for (const Value& item : *value.asArray()) {
        auto ref = flatten(item, depth + 1, maxDepth);
        if (!ref) {
          return std::nullopt;
        }
        scratchAt(depth).push_back(*ref);
      }
      return addArray(scratchAt(depth));
    }
    case Value::Kind::Dictionary: {
      // Asked before the dictionary is taken apart, so that a UID leaves no key string or
      // dictionary object in the list.
      if (auto uid = PropertyList::asUID(value)) {
        return addUID(*uid);
      }
      const Dictionary& dict = *value.asDictionary();
      // Keys fill the first half and values the second, as the format lays them out. With 3
      // entries, the entry at index 1 goes to slots 1 and 4.
      scratchAt(depth).assign(dict.size() * 2, 0);
      std::size_t i = 0;
      for (const auto& [key, item] : dict) {
        if (key.find('\0') != std::string::npos) {
          why_ = "a property-list key cannot hold a NUL character";
          return std::nullopt;
        }
        auto keyRef = addString(key);
        auto valueRef = flatten(item, depth + 1, maxDepth);
        if (!keyRef || !valueRef) {
          return std::nullopt;
        }
        std::vector<ObjectRef>& refs = scratchAt(depth);
        refs[i] = *keyRef;
        refs[dict.size() + i] = *valueRef;
        ++i;
      }
      const std::vector<ObjectRef>& refs = scratchAt(depth);
      return addDictionary(std::span(refs).first(dict.size()), std::span(refs).subspan(dict.size()));
    }
    case Value::Kind::Null:
      why_ = "null has no property-list form";
      return std::nullopt;
    case Value::Kind::Object:
      why_ = "an object has no property-list form";
      return std::nullopt;
  }
  why_ = "value of unknown kind";
  return std::nullopt;
}

// Writes without a bounds check, relying on the buffer finish() sized from the recorded lengths.
// The end it returns is the next object's offset.
std::uint8_t* BinaryPropertyListWriter::emit(std::uint8_t* p, const Object& object, unsigned refSize) const {
  switch (object.kind) {
    case Kind::Bool:
      *p++ = object.number ? 0x09 : 0x08;
      return p;
    case Kind::Int: {
      // 1, 2 and 4 bytes read as unsigned, 8 bytes as signed.
      const auto v = static_cast<std::int64_t>(object.number);
      // Has to choose the same width as shared() counted. 200 becomes 10 C8, and -1 becomes 13
      // followed by eight FF bytes.
      const unsigned size = v < 0 ? 8 : bytesFor(object.number);
      *p++ = static_cast<std::uint8_t>(kInt << 4 | std::countr_zero(size));
      return put(p, object.number, size);
    }
    case Kind::Real:
      *p++ = kReal << 4 | 3;
      return put(p, object.number, 8);
    case Kind::Date:
      *p++ = kDate << 4 | 3;
      return put(p, object.number, 8);
    case Kind::Data:
      p = marker(p, kData, object.count);
      return std::copy_n(reinterpret_cast<const std::uint8_t*>(object.text), object.count, p);
    case Kind::String: {
      const std::string_view text(object.text, object.count);
      if (object.number != 0) {
        // This cannot fail, since addString() set number only after decoding the same bytes.
        // codePoints_ is scratch shared by the whole writer, so two finish() calls on one writer
        // must not run at the same time.
        decodeUtf8(text, codePoints_);
        p = marker(p, kUtf16, object.number - 1);
        for (char32_t cp : codePoints_) {
          if (cp >= 0x10000) {
            // For U+1F600 the remainder is 0xF600: its upper bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            p = put(p, 0xD800 + ((cp - 0x10000) >> 10), 2);
            p = put(p, 0xDC00 + ((cp - 0x10000) & 0x3FF), 2);
          } else {
            p = put(p, cp, 2);
          }
        }
        return p;
      }
      p = marker(p, kAscii, text.size());
      return std::copy(text.begin(), text.end(), p);
    }
    case Kind::Uid: {
      const unsigned size = bytesFor(object.number);
      *p++ = static_cast<std::uint8_t>(kUid << 4 | (size - 1));
      return put(p, object.number, size);
    }
    case Kind::Array:
    case Kind::Dict: {
      // A dictionary's count covers keys and values, but its marker states the number of entries,
      // hence the half.
      p = marker(p, object.kind == Kind::Array ? kArray : kDict,
                 object.kind == Kind::Array ? object.count : object.count / 2);
      for (std::uint32_t i = 0; i < object.count; ++i) {
        ObjectRef ref;
        std::memcpy(&ref, object.text + i * sizeof(ObjectRef), sizeof ref);
        p = put(p, ref, refSize);
      }
      return p;
    }
  }
  return p;
}

Bytes BinaryPropertyListWriter::finish(ObjectRef top) const {
  // Every object's size is known as it is added, so the list is written into a buffer of its exact size,
  // each offset straight into the table after the objects.
  const unsigned refSize = bytesFor(objectCount_);
  // For an array holding just `true`, the two objects take 2 bytes and the one reference 1, so the
  // table starts at 8 + 2 + 1 = 11 and the whole list has 11 + 2 + 32 = 45 bytes.
  const std::uint64_t tableOffset = kMagic.size() + size_ + refCount_ * refSize;
  // The table lies after all objects, so a width that holds its offset holds each of theirs.
  const unsigned offsetSize = bytesFor(tableOffset);
  Bytes out(tableOffset + objectCount_ * offsetSize + kTrailerSize);
  std::uint8_t* const begin = out.data();
  std::uint8_t* p = std::copy(kMagic.begin(), kMagic.end(), begin);
  std::uint8_t* table = begin + tableOffset;
  for (std::size_t i = 0; i < objectCount_; ++i) {
    // The offset is recorded before emit() moves p past the object.
    table = put(table, static_cast<std::uint64_t>(p - begin), offsetSize);
    p = emit(p, objectBlocks_[i / kObjectsPerBlock][i % kObjectsPerBlock], refSize);
  }
  // The table pointer has now reached the trailer. Six zero bytes, two widths and three 8-byte
  // numbers make up its 32 bytes, in the order BinaryPropertyListView::open() reads them.
  p = std::fill_n(table, 6, std::uint8_t{0});
  *p++ = static_cast<std::uint8_t>(offsetSize);
  *p++ = static_cast<std::uint8_t>(refSize);
  p = put(p, objectCount_, 8);
  // Not checked here: `top` must be a ref from this writer, as the reader refuses a list whose top
  // is not below the object count.
  p = put(p, top, 8);
  put(p, tableOffset, 8);
  return out;
}

}  // namespace pal
