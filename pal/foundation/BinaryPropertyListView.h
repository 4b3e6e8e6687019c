#pragma once
// pal::BinaryPropertyListView: reads a binary property list ("bplist00") in place, object by object,
// without making a tree of values: a keyed archive is read record by record straight from its bytes.
//
// Every access checks its bounds: an object number past the table, an offset outside the objects, or a
// count that overruns the data answers Kind::Invalid or empty, never a read outside the bytes. The view
// does not follow references on its own, so it never recurses; the bytes must outlive it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pal/foundation/Value.h"

namespace pal {

class BinaryPropertyListView {
 public:
  // An object of the list, by its number in the offset table.
  using ObjectRef = std::uint64_t;
  enum class Kind { Bool, Integer, Real, Date, Data, String, UID, Array, Dictionary, Invalid };

  // The references held by an array, or by a dictionary (its keys, then its values).
  class Refs {
   public:
    Refs() = default;
    Refs(const std::uint8_t* at, std::uint64_t count, unsigned size) : at_(at), count_(count), size_(size) {}
    std::uint64_t size() const { return count_; }
    ObjectRef operator[](std::uint64_t i) const;

   private:
    const std::uint8_t* at_ = nullptr;
    std::uint64_t count_ = 0;
    unsigned size_ = 1;
  };

  // Empty, with `why` set, when the header, trailer or offset table is unsound.
  static std::optional<BinaryPropertyListView> open(std::span<const std::uint8_t> data, std::string& why);

  ObjectRef top() const { return top_; }
  std::uint64_t count() const { return count_; }
  // The total size of the list in bytes.
  std::size_t size() const { return d_.size(); }

  Kind kindOf(ObjectRef object) const;
  // A bool, integer, real, date, data or string as a value; empty for anything else or a damaged object.
  std::optional<Value> scalar(ObjectRef object) const;
  std::optional<std::uint64_t> uid(ObjectRef object) const;
  // An ASCII string viewed in place; a UTF-16 string converted into `buffer` (and viewed there).
  std::optional<std::string_view> string(ObjectRef object, std::string& buffer) const;
  std::optional<Refs> arrayItems(ObjectRef object) const;
  // Keys at [0, n), values at [n, 2n) of the answer, n being the number of entries.
  std::optional<Refs> dictionaryEntries(ObjectRef object) const;

 private:
  explicit BinaryPropertyListView(std::span<const std::uint8_t> data) : d_(data) {}
  // Where the object starts, or 0 when it lies outside the objects.
  std::uint64_t offsetOf(ObjectRef object) const;
  bool fits(std::uint64_t pos, std::uint64_t length) const;
  // The element count in the marker at `pos`; `pos` moves past the marker. False when it does not fit.
  bool countAt(std::uint64_t& pos, std::uint64_t& n) const;
  // The contents of data or a string: where they start and how many units they have.
  bool contents(ObjectRef object, std::uint64_t& pos, std::uint64_t& n, std::uint8_t& type) const;
  std::optional<Refs> refs(ObjectRef object, std::uint8_t type) const;

  std::span<const std::uint8_t> d_;
  unsigned offsetSize_ = 0, refSize_ = 0;
  std::uint64_t count_ = 0, top_ = 0, tableOffset_ = 0;
};

}  // namespace pal
