#include "pal/foundation/BinaryPropertyList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pal/foundation/PropertyList.h"

namespace pal {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch binary property lists count dates from.
constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

// Object markers (high nibble).
enum : std::uint8_t {
  kSimple = 0x0,
  kInt = 0x1,
  kReal = 0x2,
  kDate = 0x3,
  kData = 0x4,
  kAscii = 0x5,
  kUtf16 = 0x6,
  kUid = 0x8,
  kArray = 0xA,
  kDict = 0xD,
};

unsigned bytesFor(std::uint64_t v) {
  return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFull ? 4 : 8;
}

std::uint64_t getBigEndian(const std::uint8_t* p, unsigned size) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) {
    v = (v << 8) | p[i];
  }
  return v;
}

// The code points of valid UTF-8 text, or nothing when the bytes are not valid UTF-8.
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

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// --- Writing ---------------------------------------------------------------------------------------------

// The writer flattens the value into a table of small, trivially copyable objects (the references of all
// containers sit in one shared vector), then emits them into one buffer sized in advance. A keyed archive
// holds tens of thousands of objects, so nothing here allocates per object.
class Writer {
 public:
  Writer(int maxDepth, std::string& why)
      : maxDepth_(maxDepth), why_(why), scratch_(static_cast<std::size_t>(std::max(maxDepth, 0)) + 2) {}

  std::optional<Bytes> write(const Value& root) {
    if (!flattenValue(root, 0)) {
      return std::nullopt;
    }
    refSize_ = bytesFor(objects_.size());
    // Every object fits in its payload plus a marker and a count; the offset table takes at most 8 bytes
    // per object.
    const std::size_t bound =
        kMagic.size() + bound_ + refs_.size() * refSize_ + objects_.size() * 8 + kTrailerSize;
    Bytes out(bound);
    std::uint8_t* const begin = out.data();
    std::uint8_t* p = std::copy(kMagic.begin(), kMagic.end(), begin);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& object : objects_) {
      offsets.push_back(static_cast<std::uint64_t>(p - begin));
      p = emit(p, object);
    }
    const auto tableOffset = static_cast<std::uint64_t>(p - begin);
    const unsigned offsetSize = bytesFor(tableOffset);
    for (std::uint64_t offset : offsets) {
      p = put(p, offset, offsetSize);
    }
    p = std::fill_n(p, 6, std::uint8_t{0});
    *p++ = static_cast<std::uint8_t>(offsetSize);
    *p++ = static_cast<std::uint8_t>(refSize_);
    p = put(p, objects_.size(), 8);
    p = put(p, 0, 8);
    p = put(p, tableOffset, 8);
    out.resize(static_cast<std::size_t>(p - begin));
    return out;
  }

 private:
  enum class Kind : std::uint8_t { Bool, Int, Real, Date, Data, String, Uid, Array, Dict };
  struct Object {
    Kind kind;
    std::uint32_t refCount = 0;        // array items; dictionary keys then values
    const Value* value = nullptr;      // the value, or null for a dictionary key
    const std::string* key = nullptr;  // a dictionary key (Kind::String)
    std::uint64_t number = 0;          // UID, or the bits of a number or date; a container's first ref
  };
  // Objects of the format's own marker and largest count.
  static constexpr std::size_t kHeadBound = 1 + 1 + 8;

  bool fail(const char* reason) {
    why_ = reason;
    return false;
  }

  std::uint32_t add(const Object& object, std::size_t payloadBound) {
    objects_.push_back(object);
    bound_ += kHeadBound + payloadBound;
    return static_cast<std::uint32_t>(objects_.size() - 1);
  }

  std::optional<std::uint32_t> stringObject(const std::string& text, const Value* value) {
    if (text.find('\0') != std::string::npos) {
      fail("a property-list string cannot hold a NUL character");
      return std::nullopt;
    }
    auto [it, inserted] = strings_.try_emplace(std::string_view(text), 0);
    if (inserted) {
      // UTF-16 takes at most two bytes for each byte of UTF-8.
      it->second = add(Object{Kind::String, 0, value, value ? nullptr : &text, 0}, 2 * text.size());
    }
    return it->second;
  }

  std::optional<std::uint32_t> shared(std::uint64_t key,
                                      std::unordered_map<std::uint64_t, std::uint32_t>& table,
                                      Kind kind,
                                      const Value& value) {
    auto [it, inserted] = table.try_emplace(key, 0);
    if (inserted) {
      it->second = add(Object{kind, 0, &value, nullptr, key}, 16);
    }
    return it->second;
  }

  std::optional<std::uint32_t> uidObject(std::uint64_t uid, const Value& value) {
    // Archives number their references densely from 0, so a table indexed by the reference serves them.
    if (uid < kDenseUids) {
      if (uid >= uidObjects_.size()) {
        uidObjects_.resize(
            std::min<std::size_t>(kDenseUids, std::max<std::size_t>(uid + 1, uidObjects_.size() * 2)), 0);
      }
      if (uidObjects_[uid] == 0) {
        uidObjects_[uid] = add(Object{Kind::Uid, 0, &value, nullptr, uid}, 8) + 1;
      }
      return uidObjects_[uid] - 1;
    }
    return shared(uid, uids_, Kind::Uid, value);
  }

  void setRefs(std::uint32_t index, const std::vector<std::uint32_t>& refs) {
    objects_[index].number = refs_.size();
    objects_[index].refCount = static_cast<std::uint32_t>(refs.size());
    refs_.insert(refs_.end(), refs.begin(), refs.end());
  }

  // Adds the value and everything inside it; the value's own object comes before its children.
  std::optional<std::uint32_t> flattenValue(const Value& value, int depth) {
    if (depth > maxDepth_) {
      fail("value is nested too deeply for a property list");
      return std::nullopt;
    }
    switch (value.kind()) {
      case Value::Kind::Bool:
        return shared(*value.asBool() ? 1 : 0, bools_, Kind::Bool, value);
      case Value::Kind::Integer:
        return shared(static_cast<std::uint64_t>(*value.asInteger()), ints_, Kind::Int, value);
      case Value::Kind::Double:
        return shared(std::bit_cast<std::uint64_t>(*value.asDouble()), reals_, Kind::Real, value);
      case Value::Kind::String:
        return stringObject(*value.asString(), &value);
      case Value::Kind::Bytes:
        return add(Object{Kind::Data, 0, &value, nullptr, 0}, value.asBytes()->size());
      case Value::Kind::Date: {
        const double t = value.asDate()->secondsSince1970 - kSecondsFrom1970To2001;
        // The range libplist holds, so both forms take the same dates.
        if (!std::isfinite(t) || std::floor(t) < std::numeric_limits<std::int32_t>::min() ||
            std::floor(t) >= std::numeric_limits<std::int32_t>::max()) {
          fail("date is outside the range a property list can hold");
          return std::nullopt;
        }
        return add(Object{Kind::Date, 0, &value, nullptr, std::bit_cast<std::uint64_t>(t)}, 8);
      }
      case Value::Kind::Array: {
        const std::uint32_t index = add(Object{Kind::Array, 0, &value, nullptr, 0}, 0);
        for (const Value& item : *value.asArray()) {
          auto ref = flattenValue(item, depth + 1);
          if (!ref) {
            return std::nullopt;
          }
          // Gathered after the child is flattened: the child uses the next depth's scratch only.
          scratchAt(depth).push_back(*ref);
        }
        setRefs(index, scratchAt(depth));
        scratchAt(depth).clear();
        return index;
      }
      case Value::Kind::Dictionary: {
        if (auto uid = PropertyList::asUID(value)) {
          return uidObject(*uid, value);
        }
        const Dictionary& dict = *value.asDictionary();
        const std::uint32_t index = add(Object{Kind::Dict, 0, &value, nullptr, 0}, 0);
        std::vector<std::uint32_t>& refs = scratchAt(depth);
        refs.resize(dict.size() * 2);
        std::size_t i = 0;
        for (const auto& [key, item] : dict) {
          if (key.find('\0') != std::string::npos) {
            fail("a property-list key cannot hold a NUL character");
            return std::nullopt;
          }
          auto keyRef = stringObject(key, nullptr);
          auto valueRef = flattenValue(item, depth + 1);
          if (!keyRef || !valueRef) {
            return std::nullopt;
          }
          refs[i] = *keyRef;
          refs[dict.size() + i] = *valueRef;
          ++i;
        }
        setRefs(index, refs);
        refs.clear();
        return index;
      }
      case Value::Kind::Null:
        fail("null has no property-list form");
        return std::nullopt;
      case Value::Kind::Object:
        fail("an object has no property-list form");
        return std::nullopt;
    }
    fail("value of unknown kind");
    return std::nullopt;
  }

  // The references of the container being flattened at `depth`; each depth has its own, made up front, so
  // a reference to one stays valid while the container's children are flattened.
  std::vector<std::uint32_t>& scratchAt(int depth) { return scratch_[static_cast<std::size_t>(depth)]; }

  static std::uint8_t* put(std::uint8_t* p, std::uint64_t v, unsigned size) {
    for (unsigned i = size; i-- > 0;) {
      *p++ = static_cast<std::uint8_t>(v >> (8 * i));
    }
    return p;
  }

  static std::uint8_t* marker(std::uint8_t* p, std::uint8_t type, std::uint64_t count) {
    if (count < 0x0F) {
      *p++ = static_cast<std::uint8_t>(type << 4 | count);
      return p;
    }
    *p++ = static_cast<std::uint8_t>(type << 4 | 0x0F);
    const unsigned size = bytesFor(count);
    *p++ = static_cast<std::uint8_t>(kInt << 4 | std::countr_zero(size));
    return put(p, count, size);
  }

  std::uint8_t* emit(std::uint8_t* p, const Object& object) {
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
      case Kind::Data: {
        const Bytes& data = *object.value->asBytes();
        p = marker(p, kData, data.size());
        return std::copy(data.begin(), data.end(), p);
      }
      case Kind::String: {
        const std::string& text = object.key ? *object.key : *object.value->asString();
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
                   object.kind == Kind::Array ? object.refCount : object.refCount / 2);
        const std::uint32_t* ref = refs_.data() + object.number;
        for (std::uint32_t i = 0; i < object.refCount; ++i) {
          p = put(p, ref[i], refSize_);
        }
        return p;
      }
    }
    return p;
  }

  static constexpr std::uint64_t kDenseUids = 1u << 20;

  const int maxDepth_;
  std::string& why_;
  std::vector<Object> objects_;
  std::vector<std::uint32_t> refs_;
  std::vector<std::vector<std::uint32_t>> scratch_;
  std::size_t bound_ = 0;
  std::unordered_map<std::string_view, std::uint32_t> strings_;
  std::unordered_map<std::uint64_t, std::uint32_t> bools_, ints_, reals_, uids_;
  std::vector<std::uint32_t> uidObjects_;  // object + 1 for each reference below kDenseUids, 0 for none
  std::vector<char32_t> codePoints_;
  unsigned refSize_ = 1;
};

// --- Reading ---------------------------------------------------------------------------------------------

class Reader {
 public:
  Reader(std::span<const std::uint8_t> data, int maxDepth, std::string& why)
      : d_(data), maxDepth_(maxDepth), why_(why) {}

  std::optional<Value> read() {
    if (d_.size() < kMagic.size() + kTrailerSize + 1 ||
        std::memcmp(d_.data(), kMagic.data(), kMagic.size()) != 0) {
      return failed("binary property list too short");
    }
    const std::uint8_t* trailer = d_.data() + d_.size() - kTrailerSize;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    count_ = getBigEndian(trailer + 8, 8);
    const std::uint64_t top = getBigEndian(trailer + 16, 8);
    tableOffset_ = getBigEndian(trailer + 24, 8);
    const std::uint64_t tableEnd = d_.size() - kTrailerSize;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count_ == 0 || top >= count_ ||
        tableOffset_ < kMagic.size() || tableOffset_ > tableEnd ||
        count_ > (tableEnd - tableOffset_) / offsetSize_) {
      return failed("binary property list has a bad offset table");
    }
    // Shared objects are read once per reference; bounded so a small list cannot expand without end.
    budget_ = 4 * (d_.size() + count_);
    return object(top, 0);
  }

 private:
  std::optional<Value> failed(const char* reason) {
    why_ = reason;
    return std::nullopt;
  }

  // Where object `index` starts, or 0 when its offset lies outside the objects.
  std::uint64_t offsetOf(std::uint64_t index) const {
    const std::uint64_t at = getBigEndian(d_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
    return (at >= kMagic.size() && at < tableOffset_) ? at : 0;
  }

  bool fits(std::uint64_t pos, std::uint64_t length) const {
    return pos <= tableOffset_ && length <= tableOffset_ - pos;
  }

  // The element count in the marker at `pos`; `pos` moves past the marker. False when it does not fit.
  bool countAt(std::uint64_t& pos, std::uint64_t& n) const {
    n = d_[pos] & 0x0F;
    ++pos;
    if (n != 0x0F) {
      return true;
    }
    if (!fits(pos, 1) || (d_[pos] >> 4) != kInt) {
      return false;
    }
    const unsigned size = 1u << (d_[pos] & 0x0F);
    if (size > 8 || !fits(pos + 1, size)) {
      return false;
    }
    n = getBigEndian(d_.data() + pos + 1, size);
    pos += 1 + size;
    return true;
  }

  std::optional<Value> object(std::uint64_t index, int depth) {
    if (depth > maxDepth_) {
      return failed("binary property list is nested too deeply");
    }
    if (budget_ == 0) {
      return failed("binary property list expands to too many values");
    }
    --budget_;
    std::uint64_t pos = offsetOf(index);
    if (pos == 0) {
      return failed("binary property list has an object outside its bounds");
    }
    const std::uint8_t marker = d_[pos];
    const std::uint8_t type = marker >> 4, low = marker & 0x0F;
    switch (type) {
      case kSimple:
        if (marker == 0x08 || marker == 0x09) {
          return Value(marker == 0x09);
        }
        return failed("binary property list holds an object of an unsupported kind");
      case kInt: {
        const unsigned size = 1u << low;
        if (low > 4 || !fits(pos + 1, size)) {
          return failed("binary property list has an integer that overruns its bounds");
        }
        // 16-byte integers keep their low 64 bits; 8 bytes are signed, fewer unsigned.
        const std::uint8_t* p = d_.data() + pos + 1 + (size == 16 ? 8 : 0);
        return Value(static_cast<std::int64_t>(getBigEndian(p, size == 16 ? 8 : size)));
      }
      case kReal: {
        if ((low != 2 && low != 3) || !fits(pos + 1, 1u << low)) {
          return failed("binary property list has a real that overruns its bounds");
        }
        const std::uint64_t bits = getBigEndian(d_.data() + pos + 1, 1u << low);
        return Value(low == 2 ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))
                              : std::bit_cast<double>(bits));
      }
      case kDate:
        if (low != 3 || !fits(pos + 1, 8)) {
          return failed("binary property list has a date that overruns its bounds");
        }
        return Value(
            Date{kSecondsFrom1970To2001 + std::bit_cast<double>(getBigEndian(d_.data() + pos + 1, 8))});
      case kData:
      case kAscii:
      case kUtf16: {
        std::uint64_t n = 0;
        const std::uint64_t unit = type == kUtf16 ? 2 : 1;
        if (!countAt(pos, n) || n > (tableOffset_ - pos) / unit) {
          return failed("binary property list has data or a string that overruns its bounds");
        }
        const std::uint8_t* p = d_.data() + pos;
        if (type == kData) {
          return Value(Bytes(p, p + n));
        }
        if (type == kAscii) {
          return Value(std::string(reinterpret_cast<const char*>(p), n));
        }
        return Value(utf16(p, n));
      }
      case kUid: {
        const unsigned size = low + 1u;
        if (size > 8 || !fits(pos + 1, size)) {
          return failed("binary property list has a reference that overruns its bounds");
        }
        return PropertyList::uid(getBigEndian(d_.data() + pos + 1, size));
      }
      case kArray:
      case kDict: {
        std::uint64_t n = 0;
        if (!countAt(pos, n)) {
          return failed("binary property list has a container that overruns its bounds");
        }
        const std::uint64_t refs = type == kDict ? n * 2 : n;
        if ((type == kDict && n > std::numeric_limits<std::uint64_t>::max() / 2) ||
            refs > (tableOffset_ - pos) / refSize_) {
          return failed("binary property list has a container that overruns its bounds");
        }
        auto ref = [&](std::uint64_t i) { return getBigEndian(d_.data() + pos + i * refSize_, refSize_); };
        if (type == kArray) {
          Array items;
          items.reserve(n);
          for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t child = ref(i);
            auto item = child < count_ ? object(child, depth + 1)
                                       : failed("binary property list refers past its objects");
            if (!item) {
              return std::nullopt;
            }
            items.push_back(std::move(*item));
          }
          return Value(std::move(items));
        }
        Dictionary dict;
        for (std::uint64_t i = 0; i < n; ++i) {
          const std::uint64_t keyRef = ref(i), valueRef = ref(n + i);
          if (keyRef >= count_ || valueRef >= count_) {
            return failed("binary property list refers past its objects");
          }
          auto key = object(keyRef, depth + 1);
          if (!key) {
            return std::nullopt;
          }
          if (!key->isString()) {
            return failed("binary property list has a dictionary key that is not a string");
          }
          auto item = object(valueRef, depth + 1);
          if (!item) {
            return std::nullopt;
          }
          // Keys come sorted from every writer we know, so the end is the right place as a rule.
          dict.insert_or_assign(dict.end(), std::move(*key->asString()), std::move(*item));
        }
        return Value(std::move(dict));
      }
      default:
        return failed("binary property list holds an object of an unsupported kind");
    }
  }

  // UTF-16 (big-endian) as UTF-8; an unpaired surrogate becomes U+FFFD.
  static std::string utf16(const std::uint8_t* p, std::uint64_t n) {
    std::string out;
    out.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      char32_t unit = static_cast<char32_t>(getBigEndian(p + 2 * i, 2));
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n) {
        const auto low = static_cast<char32_t>(getBigEndian(p + 2 * (i + 1), 2));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          ++i;
          continue;
        }
      }
      appendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit);
    }
    return out;
  }

  std::span<const std::uint8_t> d_;
  const int maxDepth_;
  std::string& why_;
  unsigned offsetSize_ = 0, refSize_ = 0;
  std::uint64_t count_ = 0, tableOffset_ = 0, budget_ = 0;
};

}  // namespace

std::optional<Bytes> BinaryPropertyList::write(const Value& value, int maxDepth, std::string& why) {
  return Writer(maxDepth, why).write(value);
}

std::optional<Value> BinaryPropertyList::read(std::span<const std::uint8_t> data,
                                              int maxDepth,
                                              std::string& why) {
  return Reader(data, maxDepth, why).read();
}

}  // namespace pal
