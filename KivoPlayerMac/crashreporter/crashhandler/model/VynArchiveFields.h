/*
 * Gives each archive-table entry two closures: one reads a member of a pal::Object into a
 * pal::Value, the other writes a value back. The builders supply the conversion for their kind of
 * variable, and field() binds it to the member pointer. An unset optional or null reference is
 * read as a default pal::Value. When a stored value is of the wrong kind, the member keeps what it
 * had.
 */
#pragma once
// Builders of archive-table entries for the record classes: one per kind of variable, over a pointer to the
// member that holds it. Nested model classes are registered for decoding when their field is built.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynArchivable.h"
#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedUnarchiver.h"

namespace vynarchive {

// The closures cast pal::Object down to C without a check, so an entry may only be applied to a C
// or a class derived from it. They hold the member pointer and conversions by value and need
// nothing from the builder after it returns. The classes set stays empty except for nested
// objects, whose builders pass the archive name of T.
template <class C, class M>
VynArchiveField field(std::string name,
                      M C::*member,
                      std::function<pal::Value(const M&)> get,
                      std::function<void(M&, const pal::Value&)> set,
                      pal::KeyedUnarchiver::ClassSet classes = {}) {
  return {std::move(name),
          [member, get](const pal::Object& o) { return get(static_cast<const C&>(o).*member); },
          [member, set](pal::Object& o, const pal::Value& v) { set(static_cast<C&>(o).*member, v); },
          std::move(classes)};
}

template <class C>
VynArchiveField string(std::string name, std::optional<std::string> C::*member) {
  // C and the member type are spelled out because a lambda cannot be matched to a std::function
  // parameter by template deduction.
  return field<C, std::optional<std::string>>(
      std::move(name), member,
      [](const std::optional<std::string>& m) { return m ? pal::Value(*m) : pal::Value(); },
      [](std::optional<std::string>& m, const pal::Value& v) {
        // A default value is not text either, so a field that was stored unset stays unset in a
        // new object.
        if (const auto* s = v.asString()) {
          m = *s;
        }
      });
}

// Integers of any width; a stored number of another width is narrowed as a scalar variable would be.
template <class C, class I>
VynArchiveField integer(std::string name, I C::*member) {
  return field<C, I>(
      std::move(name), member, [](const I& m) { return pal::Value(static_cast<std::int64_t>(m)); },
      [](I& m, const pal::Value& v) {
        if (v.isNumber()) {
          // The cast keeps the low bits only: 300 read into a std::int8_t becomes 44.
          m = static_cast<I>(v.intValue());
        }
      });
}

template <class C>
VynArchiveField boolean(std::string name, bool C::*member) {
  return field<C, bool>(
      std::move(name), member, [](const bool& m) { return pal::Value(m); },
      [](bool& m, const pal::Value& v) {
        // Same number check as for integers, so a stored text leaves the flag alone.
        if (v.isNumber()) {
          m = v.boolValue();
        }
      });
}

template <class C>
VynArchiveField bytes(std::string name, std::optional<pal::Bytes> C::*member) {
  // The test is for presence, not size: a set but empty block is stored as bytes, an unset one as
  // a default value.
  return field<C, std::optional<pal::Bytes>>(
      std::move(name), member,
      [](const std::optional<pal::Bytes>& m) { return m ? pal::Value(*m) : pal::Value(); },
      [](std::optional<pal::Bytes>& m, const pal::Value& v) {
        if (const auto* b = v.asBytes()) {
          m = *b;
        }
      });
}

// A dictionary whose keys and values are texts; other entries of a stored dictionary are dropped.
template <class C>
VynArchiveField stringMap(std::string name, std::optional<std::map<std::string, std::string>> C::*member) {
  using Map = std::optional<std::map<std::string, std::string>>;
  return field<C, Map>(
      std::move(name), member,
      [](const Map& m) {
        // An unset map and an empty map are stored differently, the latter as an empty dictionary.
        if (!m) {
          return pal::Value();
        }
        pal::Dictionary d;
        for (const auto& [key, value] : *m) {
          d.emplace(key, value);
        }
        return pal::Value(std::move(d));
      },
      [](Map& m, const pal::Value& v) {
        if (const auto* d = v.asDictionary()) {
          // Emplacing first discards the old content, so the result is set even when no entry
          // qualifies: {"a": "x", "b": 5} gives {"a": "x"}, and {"b": 5} gives an empty map.
          m.emplace();
          for (const auto& [key, value] : *d) {
            if (const auto* s = value.asString()) {
              m->emplace(key, *s);
            }
          }
        }
      });
}

// A dictionary of any property-list values.
template <class C>
VynArchiveField dictionary(std::string name, std::optional<pal::Dictionary> C::*member) {
  // Unlike stringMap, this takes the stored dictionary whole, without filtering its values.
  return field<C, std::optional<pal::Dictionary>>(
      std::move(name), member,
      [](const std::optional<pal::Dictionary>& m) { return m ? pal::Value(*m) : pal::Value(); },
      [](std::optional<pal::Dictionary>& m, const pal::Value& v) {
        if (const auto* d = v.asDictionary()) {
          m = *d;
        }
      });
}

template <class C>
VynArchiveField stringArray(std::string name, std::optional<std::vector<std::string>> C::*member) {
  using List = std::optional<std::vector<std::string>>;
  return field<C, List>(
      std::move(name), member,
      [](const List& m) {
        if (!m) {
          return pal::Value();
        }
        return pal::Value(pal::Array(m->begin(), m->end()));
      },
      [](List& m, const pal::Value& v) {
        if (const auto* a = v.asArray()) {
          m.emplace();
          for (const auto& element : *a) {
            // No element is dropped here, so the list keeps its length and positions; one that is
            // not text goes through stringValue().
            m->push_back(element.stringValue());
          }
        }
      });
}

// Registers a nested model class for decoding (once per class; registering again replaces the entry).
template <class T>
void registerNestedClass() {
  // The factory needs T to be default-constructible. It fills a new object from the coder and
  // returns null if the coder holds an error afterwards, so a partly read object is not passed on.
  pal::Coding::registerClass(
      T::kArchiveClassName,
      [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
        auto object = std::make_shared<T>();
        object->initWithCoder(coder);
        return coder.error() ? nullptr : object;
      },
      true);
}

template <class C, class T>
VynArchiveField object(std::string name, pal::Ref<T> C::*member) {
  // This runs when the table holding the entry is built, that is on the first call for that table,
  // so the table must be requested before a nested T is decoded.
  registerNestedClass<T>();
  return field<C, pal::Ref<T>>(
      std::move(name), member, [](const pal::Ref<T>& m) { return m ? pal::Value(m) : pal::Value(); },
      [](pal::Ref<T>& m, const pal::Value& v) {
        // A value that is not a T gives null, and the member keeps its earlier reference.
        if (auto o = v.asObject<T>()) {
          m = std::move(o);
        }
      },
      {T::kArchiveClassName});
}

template <class C, class T>
VynArchiveField objectArray(std::string name, std::optional<std::vector<pal::Ref<T>>> C::*member) {
  registerNestedClass<T>();
  using List = std::optional<std::vector<pal::Ref<T>>>;
  return field<C, List>(
      std::move(name), member,
      [](const List& m) {
        if (!m) {
          return pal::Value();
        }
        pal::Array a;
        for (const auto& element : *m) {
          // Null references are left out, so the stored array can be shorter than the list: a,
          // null, b is stored as a, b. Decoding likewise drops elements that are not a T, so
          // positions in the list carry no meaning across an archive.
          if (element) {
            a.emplace_back(element);
          }
        }
        return pal::Value(std::move(a));
      },
      [](List& m, const pal::Value& v) {
        if (const auto* a = v.asArray()) {
          m.emplace();
          for (const auto& element : *a) {
            if (auto o = element.asObject<T>()) {
              m->push_back(std::move(o));
            }
          }
        }
      },
      {T::kArchiveClassName});
}

}  // namespace vynarchive
