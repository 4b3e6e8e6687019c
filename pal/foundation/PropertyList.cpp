#include "pal/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "pal/foundation/BinaryPropertyList.h"
#include "pal/foundation/FileUtils.h"

namespace pal {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch libplist counts dates from.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using MallocPtr = std::unique_ptr<T, MallocDeleter>;

void setError(Ref<Error>* error, std::int64_t code, const std::string& reason) {
  if (error) {
    *error = Error::make(kCocoaErrorDomain, code, {{kErrorLocalizedDescriptionKey, reason}});
  }
}

// --- Checks before libplist sees the bytes -------------------------------------------------------------
// libplist's binary reader recurses once per nesting level without a limit, and freeing a parsed tree
// recurses too, so a small hostile file can exhaust the stack. These scans bound the depth first.

std::uint64_t readBigEndian(const std::uint8_t* p, unsigned size) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) {
    v = (v << 8) | p[i];
  }
  return v;
}

// Answers an empty string when the binary property list's structure is sound and shallow enough,
// otherwise why not.
std::string checkBinaryStructure(std::span<const std::uint8_t> d) {
  constexpr std::size_t kHeader = 8, kTrailer = 32;
  if (d.size() < kHeader + kTrailer + 1) {
    return "binary property list too short";
  }
  const std::uint8_t* trailer = d.data() + d.size() - kTrailer;
  unsigned offsetSize = trailer[6];
  unsigned refSize = trailer[7];
  std::uint64_t count = readBigEndian(trailer + 8, 8);
  std::uint64_t top = readBigEndian(trailer + 16, 8);
  std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
  std::uint64_t tableEnd = d.size() - kTrailer;
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) {
    return "binary property list has bad integer sizes";
  }
  if (count == 0 || top >= count || tableOffset < kHeader || tableOffset > tableEnd ||
      count > (tableEnd - tableOffset) / offsetSize) {
    return "binary property list has a bad offset table";
  }
  std::vector<std::uint64_t> offsets(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    offsets[i] = readBigEndian(d.data() + tableOffset + i * offsetSize, offsetSize);
    if (offsets[i] < kHeader || offsets[i] >= tableOffset) {
      return "binary property list has an object outside its bounds";
    }
  }
  // The element count of the object at pos and where its contents start; false when it does not fit.
  auto countOf = [&](std::uint64_t& pos, std::uint64_t& n) -> bool {
    n = d[pos] & 0x0F;
    ++pos;
    if (n == 0x0F) {
      if (pos >= tableOffset || (d[pos] >> 4) != 0x1) {
        return false;
      }
      unsigned size = 1u << (d[pos] & 0x0F);
      if (size > 8 || pos + 1 + size > tableOffset) {
        return false;
      }
      n = readBigEndian(d.data() + pos + 1, size);
      pos += 1 + size;
    }
    return true;
  };
  // libplist aborts on a string or key with a NUL inside, so such a file is refused here.
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t pos = offsets[i];
    unsigned type = d[pos] >> 4;
    if (type != 0x5 && type != 0x6) {
      continue;
    }
    std::uint64_t n = 0;
    unsigned unit = type == 0x5 ? 1 : 2;
    if (!countOf(pos, n) || n > (tableOffset - pos) / unit) {
      return "binary property list has a string that overruns its bounds";
    }
    if (unit == 1) {
      if (std::memchr(d.data() + pos, 0, n)) {
        return "binary property list has a string with a NUL character";
      }
      continue;
    }
    for (std::uint64_t k = 0; k < n; ++k) {
      if (readBigEndian(d.data() + pos + k * unit, unit) == 0) {
        return "binary property list has a string with a NUL character";
      }
    }
  }
  // Where a container's references start and how many it has (none for a scalar); false when they do
  // not fit.
  auto children = [&](std::uint64_t index, std::uint64_t& at, std::uint64_t& refs) -> bool {
    at = offsets[index];
    refs = 0;
    unsigned type = d[at] >> 4;
    if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) {
      return true;
    }
    std::uint64_t n = 0;
    if (!countOf(at, n)) {
      return false;
    }
    refs = type == 0xD ? n * 2 : n;
    return !(type == 0xD && n > std::numeric_limits<std::uint64_t>::max() / 2) &&
           refs <= (tableOffset - at) / refSize;
  };
  // Iterative depth-first walk from the top object; a grey node met again is a cycle. A frame reads its
  // references from the data as it goes, so the walk allocates nothing per container.
  enum : std::uint8_t { White, Grey, Black };
  std::vector<std::uint8_t> colour(count, White);
  struct Frame {
    std::uint64_t node, at, refs, next;
  };
  std::vector<Frame> stack;
  stack.reserve(64);
  std::uint64_t at = 0, refs = 0;
  if (!children(top, at, refs)) {
    return "binary property list has a container that overruns its bounds";
  }
  colour[top] = Grey;
  stack.push_back({top, at, refs, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.refs) {
      colour[frame.node] = Black;
      stack.pop_back();
      continue;
    }
    const std::uint64_t kid = readBigEndian(d.data() + frame.at + frame.next * refSize, refSize);
    ++frame.next;
    if (kid >= count) {
      return "binary property list has a container that overruns its bounds";
    }
    if (colour[kid] == Grey) {
      return "binary property list contains a cycle";
    }
    if (colour[kid] == Black) {
      continue;
    }
    if (stack.size() >= static_cast<std::size_t>(PropertyList::kMaxDepth)) {
      return "binary property list is nested too deeply";
    }
    if (!children(kid, at, refs)) {
      return "binary property list has a container that overruns its bounds";
    }
    colour[kid] = Grey;
    stack.push_back({kid, at, refs, 0});
  }
  return {};
}

// A character reference ("&#NN;" or "&#xNN;" at text[pos]) that stands for U+0000.
bool isNulReference(std::string_view text, std::size_t pos) {
  std::size_t i = pos + 2;
  bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) {
    ++i;
  }
  std::size_t digits = 0;
  while (i < text.size() && text[i] == '0') {
    ++i;
    ++digits;
  }
  return digits > 0 && i < text.size() && text[i] == ';';
}

// Refuses what libplist's XML reader cannot take: a NUL character, raw or as a character reference (it
// asserts and aborts the process on one inside a string or key; XML allows neither), and nesting of
// <array> and <dict> elements deeper than kMaxDepth.
std::string checkXml(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return "XML property list holds a NUL character";
  }
  for (std::size_t pos = text.find("&#"); pos != std::string_view::npos; pos = text.find("&#", pos + 2)) {
    if (isNulReference(text, pos)) {
      return "XML property list holds a reference to the NUL character";
    }
  }
  int depth = 0;
  std::size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    std::string_view rest = text.substr(pos);
    if (rest.starts_with("<!--")) {
      std::size_t end = text.find("-->", pos + 4);
      pos = end == std::string_view::npos ? text.size() : end + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      std::size_t end = text.find("]]>", pos + 9);
      pos = end == std::string_view::npos ? text.size() : end + 3;
      continue;
    }
    std::size_t close = text.find('>', pos);
    if (close == std::string_view::npos) {
      break;
    }
    std::string_view tag = text.substr(pos + 1, close - pos - 1);
    bool closing = tag.starts_with("/");
    if (closing) {
      tag.remove_prefix(1);
    }
    bool selfClosing = tag.ends_with("/");
    std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    if ((name == "array" || name == "dict") && !selfClosing) {
      depth += closing ? -1 : 1;
      if (depth > PropertyList::kMaxDepth) {
        return "XML property list is nested too deeply";
      }
    }
    pos = close + 1;
  }
  return {};
}

// --- libplist tree <-> Value ---------------------------------------------------------------------------

std::optional<Value> toValue(plist_t node, int depth, std::string& why) {
  if (depth > PropertyList::kMaxDepth) {
    why = "property list is nested too deeply";
    return std::nullopt;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      std::uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double r = 0;
      plist_get_real_val(node, &r);
      return Value(r);
    }
    case PLIST_STRING: {
      char* raw = nullptr;
      plist_get_string_val(node, &raw);
      MallocPtr<char> s(raw);
      return Value(std::string(s ? s.get() : ""));
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      std::uint64_t length = 0;
      plist_get_data_val(node, &raw, &length);
      MallocPtr<char> data(raw);
      auto* p = reinterpret_cast<const std::uint8_t*>(data.get());
      return Value(p ? Bytes(p, p + length) : Bytes{});
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Value(Date{kSecondsFrom1970To2001 + sec + usec / 1e6});
    }
    case PLIST_UID: {
      std::uint64_t u = 0;
      plist_get_uid_val(node, &u);
      return PropertyList::uid(u);
    }
    case PLIST_ARRAY: {
      // Walked with an iterator: fetching item i by index walks the list from its start each time.
      Array items;
      items.reserve(plist_array_get_size(node));
      plist_array_iter rawIter = nullptr;
      plist_array_new_iter(node, &rawIter);
      MallocPtr<void> iter(rawIter);
      while (true) {
        plist_t child = nullptr;
        plist_array_next_item(node, iter.get(), &child);
        if (!child) {
          break;
        }
        auto item = toValue(child, depth + 1, why);
        if (!item) {
          return std::nullopt;
        }
        items.push_back(std::move(*item));
      }
      return Value(std::move(items));
    }
    case PLIST_DICT: {
      Dictionary dict;
      plist_dict_iter rawIter = nullptr;
      plist_dict_new_iter(node, &rawIter);
      MallocPtr<void> iter(rawIter);
      while (true) {
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter.get(), &rawKey, &item);
        MallocPtr<char> key(rawKey);
        if (!item) {
          break;
        }
        auto v = toValue(item, depth + 1, why);
        if (!v) {
          return std::nullopt;
        }
        dict.insert_or_assign(std::string(key ? key.get() : ""), std::move(*v));
      }
      return Value(std::move(dict));
    }
    default:
      why = "property list holds a node of unknown type";
      return std::nullopt;
  }
}

bool hasNul(const std::string& s) {
  return s.find('\0') != std::string::npos;
}

PlistPtr toPlist(const Value& value, int depth, std::string& why) {
  if (depth > PropertyList::kMaxDepth) {
    why = "value is nested too deeply for a property list";
    return nullptr;
  }
  switch (value.kind()) {
    case Value::Kind::Bool:
      return PlistPtr(plist_new_bool(*value.asBool() ? 1 : 0));
    case Value::Kind::Integer:
      return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(*value.asInteger())));
    case Value::Kind::Double:
      return PlistPtr(plist_new_real(*value.asDouble()));
    case Value::Kind::String:
      if (hasNul(*value.asString())) {
        why = "a property-list string cannot hold a NUL character";
        return nullptr;
      }
      return PlistPtr(plist_new_string(value.asString()->c_str()));
    case Value::Kind::Bytes: {
      const Bytes& b = *value.asBytes();
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    case Value::Kind::Date: {
      double t = value.asDate()->secondsSince1970 - kSecondsFrom1970To2001;
      double whole = std::floor(t);
      if (!std::isfinite(t) || whole < std::numeric_limits<std::int32_t>::min() ||
          whole >= std::numeric_limits<std::int32_t>::max()) {
        why = "date is outside the range a property list can hold";
        return nullptr;
      }
      auto sec = static_cast<std::int32_t>(whole);
      auto usec = static_cast<std::int32_t>(std::llround((t - whole) * 1e6));
      if (usec >= 1000000) {
        ++sec;
        usec -= 1000000;
      }
      return PlistPtr(plist_new_date(sec, usec));
    }
    case Value::Kind::Array: {
      PlistPtr array(plist_new_array());
      for (const Value& item : *value.asArray()) {
        PlistPtr node = toPlist(item, depth + 1, why);
        if (!node) {
          return nullptr;
        }
        plist_array_append_item(array.get(), node.release());
      }
      return array;
    }
    case Value::Kind::Dictionary: {
      if (auto uid = PropertyList::asUID(value)) {
        return PlistPtr(plist_new_uid(*uid));
      }
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : *value.asDictionary()) {
        if (hasNul(key)) {
          why = "a property-list key cannot hold a NUL character";
          return nullptr;
        }
        PlistPtr node = toPlist(item, depth + 1, why);
        if (!node) {
          return nullptr;
        }
        plist_dict_set_item(dict.get(), key.c_str(), node.release());
      }
      return dict;
    }
    case Value::Kind::Null:
      why = "null has no property-list form";
      return nullptr;
    case Value::Kind::Object:
      why = "an object has no property-list form";
      return nullptr;
  }
  why = "value of unknown kind";
  return nullptr;
}

constexpr std::string_view kBinaryMagic = "bplist00";

}  // namespace

Value PropertyList::uid(std::uint64_t uid) {
  // Built in place: archives make one of these for every reference they hold.
  Dictionary reference;
  reference.emplace(kUIDKey, static_cast<std::int64_t>(uid));
  return Value(std::move(reference));
}

std::optional<std::uint64_t> PropertyList::asUID(const Value& value) {
  const Dictionary* dict = value.asDictionary();
  if (!dict || dict->size() != 1) {
    return std::nullopt;
  }
  auto it = dict->find(kUIDKey);
  if (it == dict->end() || !it->second.isInteger() || *it->second.asInteger() < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(*it->second.asInteger());
}

bool PropertyList::isPropertyListValue(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Object:
      return false;
    case Value::Kind::Array:
      for (const Value& item : *value.asArray()) {
        if (!isPropertyListValue(item)) {
          return false;
        }
      }
      return true;
    case Value::Kind::Dictionary:
      for (const auto& [key, item] : *value.asDictionary()) {
        if (!isPropertyListValue(item)) {
          return false;
        }
      }
      return true;
    default:
      return true;
  }
}

std::optional<Value> PropertyList::read(std::span<const std::uint8_t> data,
                                        Ref<Error>* error,
                                        PropertyListFormat* format) {
  if (data.empty() || data.size() > std::numeric_limits<std::uint32_t>::max()) {
    setError(error, kPropertyListReadCorruptError,
             data.empty() ? "empty property list" : "property list too large");
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  bool binary = text.starts_with(kBinaryMagic);
  std::string why = binary ? checkBinaryStructure(data) : checkXml(text);
  if (!why.empty()) {
    setError(error, kPropertyListReadCorruptError, why);
    return std::nullopt;
  }
  if (binary) {
    auto value = BinaryPropertyList::read(data, kMaxDepth, why);
    if (!value) {
      setError(error, kPropertyListReadCorruptError, why);
      return std::nullopt;
    }
    if (format) {
      *format = PropertyListFormat::Binary;
    }
    return value;
  }
  plist_t raw = nullptr;
  plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &raw);
  PlistPtr root(raw);
  if (!root) {
    setError(error, kPropertyListReadCorruptError, "data is not a property list");
    return std::nullopt;
  }
  auto value = toValue(root.get(), 0, why);
  if (!value) {
    setError(error, kPropertyListReadCorruptError, why);
    return std::nullopt;
  }
  if (format) {
    *format = binary ? PropertyListFormat::Binary : PropertyListFormat::Xml;
  }
  return value;
}

std::optional<Value> PropertyList::readFile(const std::filesystem::path& path,
                                            Ref<Error>* error,
                                            PropertyListFormat* format) {
  auto bytes = FileUtils::readFile(path, error);
  if (!bytes) {
    return std::nullopt;
  }
  Ref<Error> refusal;
  auto value = read(*bytes, &refusal, format);
  if (!value) {
    // pal has no logger of its own; standard error is where the program's console log goes.
    std::fprintf(stderr, "Property list %s is refused: %s\n", path.c_str(),
                 refusal->localizedDescription().c_str());
    if (error) {
      Dictionary info = refusal->userInfo();
      info[kErrorFilePathKey] = path.string();
      *error = Error::make(refusal->domain(), refusal->code(), std::move(info));
    }
  }
  return value;
}

std::optional<Bytes> PropertyList::write(const Value& value, PropertyListFormat format, Ref<Error>* error) {
  std::string why;
  if (format == PropertyListFormat::Binary) {
    auto bytes = BinaryPropertyList::write(value, kMaxDepth, why);
    if (!bytes) {
      setError(error, kPropertyListWriteInvalidError, why);
    }
    return bytes;
  }
  PlistPtr root = toPlist(value, 0, why);
  if (!root) {
    setError(error, kPropertyListWriteInvalidError, why);
    return std::nullopt;
  }
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &raw, &length);
  MallocPtr<char> out(raw);
  if (!out) {
    setError(error, kPropertyListWriteInvalidError, "the property list could not be written");
    return std::nullopt;
  }
  auto* p = reinterpret_cast<const std::uint8_t*>(out.get());
  return Bytes(p, p + length);
}

bool PropertyList::writeFile(const std::filesystem::path& path,
                             const Value& value,
                             PropertyListFormat format,
                             Ref<Error>* error) {
  auto bytes = write(value, format, error);
  return bytes && FileUtils::writeFileAtomically(path, *bytes, error);
}

}  // namespace pal
