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

// An object's marker and its largest count.
constexpr std::size_t kHeadBound = 1 + 1 + 8;
constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::uint64_t kDenseUids = 1u << 20;

unsigned bytesFor(std::uint64_t v) {
  return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFull ? 4 : 8;
}

std::uint8_t* put(std::uint8_t* p, std::uint64_t v, unsigned size) {
  for (unsigned i = size; i-- > 0;) {
    *p++ = static_cast<std::uint8_t>(v >> (8 * i));
  }
  return p;
}

std::uint8_t* marker(std::uint8_t* p, std::uint8_t type, std::uint64_t count) {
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

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::add(const Object& object,
                                                                  std::size_t payloadBound) {
  objects_.push_back(object);
  bound_ += kHeadBound + payloadBound;
  return static_cast<ObjectRef>(objects_.size() - 1);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::shared(
    std::uint64_t key,
    std::unordered_map<std::uint64_t, ObjectRef>& table,
    Kind kind) {
  auto [it, inserted] = table.try_emplace(key, 0);
  if (inserted) {
    it->second = add(Object{kind, 0, key, nullptr}, 16);
  }
  return it->second;
}

const char* BinaryPropertyListWriter::keep(std::string_view bytes) {
  if (bytes.empty()) {
    return "";
  }
  if (bytes.size() > chunkLeft_) {
    const std::size_t size = std::max(kChunkSize, bytes.size());
    chunks_.push_back(std::make_unique<char[]>(size));
    chunkNext_ = chunks_.back().get();
    chunkLeft_ = size;
  }
  char* at = chunkNext_;
  std::memcpy(at, bytes.data(), bytes.size());
  chunkNext_ += bytes.size();
  chunkLeft_ -= bytes.size();
  return at;
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addBool(bool value) {
  return shared(value ? 1 : 0, bools_, Kind::Bool);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addInteger(std::int64_t value) {
  return shared(static_cast<std::uint64_t>(value), ints_, Kind::Int);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addReal(double value) {
  return shared(std::bit_cast<std::uint64_t>(value), reals_, Kind::Real);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addUID(std::uint64_t uid) {
  if (uid >= kDenseUids) {
    return shared(uid, uids_, Kind::Uid);
  }
  if (uid >= denseUids_.size()) {
    denseUids_.resize(
        std::min<std::size_t>(kDenseUids, std::max<std::size_t>(uid + 1, denseUids_.size() * 2)), 0);
  }
  if (denseUids_[uid] == 0) {
    denseUids_[uid] = add(Object{Kind::Uid, 0, uid, nullptr}, 8) + 1;
  }
  return denseUids_[uid] - 1;
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addData(std::span<const std::uint8_t> data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  return add(Object{Kind::Data, static_cast<std::uint32_t>(data.size()), 0, keep(bytes)}, data.size());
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
  // UTF-16 takes at most two bytes for each byte of UTF-8.
  const ObjectRef ref =
      add(Object{Kind::String, static_cast<std::uint32_t>(text.size()), 0, kept}, 2 * text.size());
  strings_.emplace(std::string_view(kept, text.size()), ref);
  return ref;
}

std::optional<BinaryPropertyListWriter::ObjectRef> BinaryPropertyListWriter::addDate(
    double secondsSince1970) {
  const double t = secondsSince1970 - kSecondsFrom1970To2001;
  if (!std::isfinite(t) || std::floor(t) < std::numeric_limits<std::int32_t>::min() ||
      std::floor(t) >= std::numeric_limits<std::int32_t>::max()) {
    why_ = "date is outside the range a property list can hold";
    return std::nullopt;
  }
  return add(Object{Kind::Date, 0, std::bit_cast<std::uint64_t>(t), nullptr}, 8);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addArray(std::span<const ObjectRef> items) {
  const std::uint64_t first = refs_.size();
  refs_.insert(refs_.end(), items.begin(), items.end());
  return add(Object{Kind::Array, static_cast<std::uint32_t>(items.size()), first, nullptr}, 0);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addDictionary(
    std::span<const ObjectRef> keys,
    std::span<const ObjectRef> values) {
  const std::uint64_t first = refs_.size();
  refs_.insert(refs_.end(), keys.begin(), keys.end());
  refs_.insert(refs_.end(), values.begin(), values.end());
  return add(Object{Kind::Dict, static_cast<std::uint32_t>(keys.size() * 2), first, nullptr}, 0);
}

std::string_view BinaryPropertyListWriter::stringOf(ObjectRef string) const {
  const Object& object = objects_[string];
  return object.kind == Kind::String ? std::string_view(object.text, object.count) : std::string_view();
}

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
      if (auto uid = PropertyList::asUID(value)) {
        return addUID(*uid);
      }
      const Dictionary& dict = *value.asDictionary();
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

std::uint8_t* BinaryPropertyListWriter::emit(std::uint8_t* p, const Object& object, unsigned refSize) const {
  switch (object.kind) {
    case Kind::Bool:
      *p++ = object.number ? 0x09 : 0x08;
      return p;
    case Kind::Int: {
      // 1, 2 and 4 bytes read as unsigned, 8 bytes as signed.
      const auto v = static_cast<std::int64_t>(object.number);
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
      const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
      if (!ascii && decodeUtf8(text, codePoints_)) {
        std::size_t units = codePoints_.size();
        for (char32_t cp : codePoints_) {
          units += cp >= 0x10000 ? 1 : 0;
        }
        p = marker(p, kUtf16, units);
        for (char32_t cp : codePoints_) {
          if (cp >= 0x10000) {
            p = put(p, 0xD800 + ((cp - 0x10000) >> 10), 2);
            p = put(p, 0xDC00 + ((cp - 0x10000) & 0x3FF), 2);
          } else {
            p = put(p, cp, 2);
          }
        }
        return p;
      }
      // ASCII, or bytes that are not UTF-8 (a file name can be): kept as they are.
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
      p = marker(p, object.kind == Kind::Array ? kArray : kDict,
                 object.kind == Kind::Array ? object.count : object.count / 2);
      const ObjectRef* ref = refs_.data() + object.number;
      for (std::uint32_t i = 0; i < object.count; ++i) {
        p = put(p, ref[i], refSize);
      }
      return p;
    }
  }
  return p;
}

Bytes BinaryPropertyListWriter::finish(ObjectRef top) const {
  const unsigned refSize = bytesFor(objects_.size());
  // Every object fits in its payload plus a marker and a count; the offset table takes at most 8 bytes
  // per object.
  const std::size_t bound =
      kMagic.size() + bound_ + refs_.size() * refSize + objects_.size() * 8 + kTrailerSize;
  Bytes out(bound);
  std::uint8_t* const begin = out.data();
  std::uint8_t* p = std::copy(kMagic.begin(), kMagic.end(), begin);
  std::vector<std::uint64_t> offsets;
  offsets.reserve(objects_.size());
  for (const Object& object : objects_) {
    offsets.push_back(static_cast<std::uint64_t>(p - begin));
    p = emit(p, object, refSize);
  }
  const auto tableOffset = static_cast<std::uint64_t>(p - begin);
  const unsigned offsetSize = bytesFor(tableOffset);
  for (std::uint64_t offset : offsets) {
    p = put(p, offset, offsetSize);
  }
  p = std::fill_n(p, 6, std::uint8_t{0});
  *p++ = static_cast<std::uint8_t>(offsetSize);
  *p++ = static_cast<std::uint8_t>(refSize);
  p = put(p, objects_.size(), 8);
  p = put(p, top, 8);
  p = put(p, tableOffset, 8);
  out.resize(static_cast<std::size_t>(p - begin));
  return out;
}

}  // namespace pal
