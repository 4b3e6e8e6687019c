/*
 * Converts between property-list bytes and Value trees. Reading first checks the raw bytes for
 * structure and depth, then hands binary data to BinaryPropertyList and lets libplist parse the
 * rest, whose node tree toValue copies into a Value. Writing goes the other way: binary straight
 * through BinaryPropertyList, XML through a libplist tree built by toPlist. The recursive helpers
 * report failure by an empty result plus a reason in a shared string, which the public methods
 * turn into an Error. The file variants wrap these with FileUtils.
 */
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

// Frees a node together with all its children, so only the root of a tree, or a node not yet
// attached to one, may be held by a PlistPtr.
struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist hands out strings, data, iterators and XML text allocated with malloc, so they must go
// back through free and not delete.
struct MallocDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using MallocPtr = std::unique_ptr<T, MallocDeleter>;

// Callers may pass a null error when they don't want the reason; nothing is built then.
void setError(Ref<Error>* error, std::int64_t code, const std::string& reason) {
  if (error) {
    *error = Error::make(kCocoaErrorDomain, code, {{kErrorLocalizedDescriptionKey, reason}});
  }
}

// --- Checks before libplist sees the bytes -------------------------------------------------------------

// A character reference ("&#NN;" or "&#xNN;" at text[pos]) that stands for U+0000.
bool isNulReference(std::string_view text, std::size_t pos) {
  // Skips the "&#". The caller found those two characters at pos, so the index is at most
  // text.size().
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
  // Only zeros followed directly by ";" count: "&#0;" and "&#x00;" match, while "&#10;" has no
  // leading zero and "&#010;" meets a "1" after it.
  return digits > 0 && i < text.size() && text[i] == ';';
}

// Refuses what libplist's XML reader cannot take: a NUL character, raw or as a character reference (it
// asserts and aborts the process on one inside a string or key; XML allows neither), and nesting of
// <array> and <dict> elements deeper than kMaxDepth.
std::string checkXml(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return "XML property list holds a NUL character";
  }
  // The whole text is searched, comments and CDATA sections included, so a NUL reference there is
  // refused too.
  for (std::size_t pos = text.find("&#"); pos != std::string_view::npos; pos = text.find("&#", pos + 2)) {
    if (isNulReference(text, pos)) {
      return "XML property list holds a reference to the NUL character";
    }
  }
  // Counts open containers with a flat scan instead of a parser, so that the depth is known before
  // libplist builds its tree. Other elements don't change the count.
  int depth = 0;
  std::size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    std::string_view rest = text.substr(pos);
    // Tags inside comments and CDATA sections are only text and must not count as nesting. An
    // unterminated section moves pos to the end of the text, which ends the loop.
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
    // The name ends at white space or "/", so a tag with attributes still counts and "<arrays>" is
    // not taken for an array.
    std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    // A self-closing "<array/>" opens and closes at once, so it leaves the depth as it is.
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
  // The root is at depth 0. With a limit of 512, a scalar inside 512 nested arrays sits at depth
  // 512 and passes; inside 513 it is refused.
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
      // The cast keeps the 64 bits as they are, so 18446744073709551615 comes out as -1.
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
      // Takes ownership of the copy libplist made, so it is freed on return; a null result reads
      // as an empty string.
      MallocPtr<char> s(raw);
      return Value(std::string(s ? s.get() : ""));
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      std::uint64_t length = 0;
      plist_get_data_val(node, &raw, &length);
      MallocPtr<char> data(raw);
      auto* p = reinterpret_cast<const std::uint8_t*>(data.get());
      // Empty data may come back as a null pointer, which must not be used to form a range.
      return Value(p ? Bytes(p, p + length) : Bytes{});
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Shifts from the 2001 epoch to the 1970 one that Date uses: second 0 becomes 978307200.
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
      // The iterator belongs to us and is freed on each way out, including the early return. The
      // children it yields stay owned by the array and must not be freed here.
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
        // The key is a fresh copy on each round, so it gets an owner before the end-of-dictionary
        // test.
        MallocPtr<char> key(rawKey);
        if (!item) {
          break;
        }
        auto v = toValue(item, depth + 1, why);
        if (!v) {
          return std::nullopt;
        }
        // If the iterator gives the same key twice, the later entry replaces the earlier one.
        dict.insert_or_assign(std::string(key ? key.get() : ""), std::move(*v));
      }
      return Value(std::move(dict));
    }
    // An unexpected node fails the whole read instead of being dropped, so a caller never gets a
    // tree with silent gaps.
    default:
      why = "property list holds a node of unknown type";
      return std::nullopt;
  }
}

// libplist takes strings and keys as C strings, which would be cut at the first NUL: "a\0b" would
// be stored as "a". toPlist refuses such text instead.
bool hasNul(const std::string& s) {
  return s.find('\0') != std::string::npos;
}

// Builds the libplist tree bottom up and gives the caller ownership of its root. On failure it
// returns null with why filled in, and the partly built containers free themselves and the
// children already attached.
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
      // The floor keeps the microseconds non-negative for dates before 2001: t = -0.25 splits into
      // second -1 and 750000 microseconds.
      double t = value.asDate()->secondsSince1970 - kSecondsFrom1970To2001;
      double whole = std::floor(t);
      // This test must come before the casts, since converting an out-of-range or NaN double to
      // int32 is undefined. The upper bound is exclusive so that the carry below can add a second
      // without overflow.
      if (!std::isfinite(t) || whole < std::numeric_limits<std::int32_t>::min() ||
          whole >= std::numeric_limits<std::int32_t>::max()) {
        why = "date is outside the range a property list can hold";
        return nullptr;
      }
      auto sec = static_cast<std::int32_t>(whole);
      auto usec = static_cast<std::int32_t>(std::llround((t - whole) * 1e6));
      // Rounding can reach a full second: 5.9999998 gives second 5 and 1000000 microseconds, which
      // is carried to second 6 and 0.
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
        // The array takes the node over, so it is released here; keeping it in the PlistPtr would
        // free it twice. The dictionary case below does the same.
        plist_array_append_item(array.get(), node.release());
      }
      return array;
    }
    case Value::Kind::Dictionary: {
      // Must be tried before the ordinary dictionary path, or an archive reference would lose its
      // UID type.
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

// Exactly these eight leading bytes select the binary reader; all other data is treated as XML.
constexpr std::string_view kBinaryMagic = "bplist00";

}  // namespace

Value PropertyList::uid(std::uint64_t uid) {
  // Built in place: archives make one of these for every reference they hold.
  Dictionary reference;
  // Stored as a signed integer, so asUID recognises the result for values up to INT64_MAX.
  reference.emplace(kUIDKey, static_cast<std::int64_t>(uid));
  return Value(std::move(reference));
}

// Strict on purpose: a second entry, a non-integer or a negative number makes it an ordinary
// dictionary, which toPlist then writes as such.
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

// Judges by kind alone, descending into containers. Depth, NUL characters and date range are not
// looked at, so toPlist can still refuse a value that passes here.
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
  // libplist takes the length as a 32-bit number, so larger input is refused before the cast
  // further down could cut it.
  if (data.empty() || data.size() > std::numeric_limits<std::uint32_t>::max()) {
    setError(error, kPropertyListReadCorruptError,
             data.empty() ? "empty property list" : "property list too large");
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  bool binary = text.starts_with(kBinaryMagic);
  // Runs before either parser touches the data. An empty reason means the checks passed.
  std::string why = binary ? BinaryPropertyList::checkStructure(data, kMaxDepth) : checkXml(text);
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
  // The status is not consulted: raw stays null when parsing fails, and the test on root catches
  // that.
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
  // A local error is used so that the reason can be logged even when the caller passed no error.
  // Each failing return in read sets it, which the dereference below relies on; a new failure path
  // in read must do so too.
  Ref<Error> refusal;
  auto value = read(*bytes, &refusal, format);
  if (!value) {
    // pal has no logger of its own; standard error is where the program's console log goes.
    std::fprintf(stderr, "Property list %s is refused: %s\n", path.c_str(),
                 refusal->localizedDescription().c_str());
    if (error) {
      // The error is rebuilt from a copy of its info with the path added, since read knows only
      // the bytes and not where they came from.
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
  // libplist allocates the XML text and reports its length; MallocPtr frees it after the bytes are
  // copied out.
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
  // Nothing is written when the conversion fails, so an existing file keeps its content.
  return bytes && FileUtils::writeFileAtomically(path, *bytes, error);
}

}  // namespace pal
