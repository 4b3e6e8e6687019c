#pragma once
// pal::IndexSet: a sorted set of unsigned indexes kept as disjoint, non-adjacent ranges, with the shifting
// that list and grid views need when items are inserted or removed. pal::Range is a location and a length.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace pal {

// "No such index": the answer of first/last and the neighbour queries when there is none.
inline constexpr std::size_t NotFound = SIZE_MAX;

struct Range {
  std::size_t location = 0;
  std::size_t length = 0;

  std::size_t end() const { return location + length; }  // one past the last index
  bool contains(std::size_t index) const { return index >= location && index - location < length; }
  bool operator==(const Range&) const = default;
};

class IndexSet {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::size_t*;
    using reference = std::size_t;

    const_iterator() = default;
    std::size_t operator*() const { return index_; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      auto copy = *this;
      ++*this;
      return copy;
    }
    bool operator==(const const_iterator& other) const {
      return range_ == other.range_ && (range_ == end_ || index_ == other.index_);
    }

   private:
    friend class IndexSet;
    using RangeIt = std::vector<Range>::const_iterator;
    const_iterator(RangeIt range, RangeIt end)
        : range_(range), end_(end), index_(range == end ? 0 : range->location) {}
    RangeIt range_{};
    RangeIt end_{};
    std::size_t index_ = 0;
  };

  IndexSet() = default;
  explicit IndexSet(std::size_t index);
  explicit IndexSet(Range range);
  IndexSet(std::initializer_list<std::size_t> indexes);

  std::size_t count() const;
  bool isEmpty() const { return ranges_.empty(); }
  std::size_t firstIndex() const;
  std::size_t lastIndex() const;
  // Neighbours of an index; NotFound when there is none.
  std::size_t indexGreaterThanIndex(std::size_t index) const;
  std::size_t indexGreaterThanOrEqualToIndex(std::size_t index) const;
  std::size_t indexLessThanIndex(std::size_t index) const;
  std::size_t indexLessThanOrEqualToIndex(std::size_t index) const;

  bool containsIndex(std::size_t index) const;
  bool containsIndexesInRange(Range range) const;  // every index of a non-empty range
  bool containsIndexes(const IndexSet& other) const;
  bool intersectsIndexesInRange(Range range) const;
  std::size_t countOfIndexesInRange(Range range) const;

  // Adding NotFound, or a range that reaches past it, throws a RangeException.
  void addIndex(std::size_t index);
  void addIndexesInRange(Range range);
  void addIndexes(const IndexSet& other);
  void removeIndex(std::size_t index);
  void removeIndexesInRange(Range range);
  void removeIndexes(const IndexSet& other);
  void removeAllIndexes() { ranges_.clear(); }

  // Moves `index` and every index above it by `delta`. Inserting (delta > 0) opens an empty gap of delta
  // indexes at `index`, splitting a range that spans it. Removing (delta < 0) closes the gap below `index`:
  // the indexes in [index + delta, index) are dropped and the ones from `index` on move down onto them.
  // Indexes that would fall below 0 or reach NotFound are dropped.
  void shiftIndexesStartingAtIndex(std::size_t index, std::ptrdiff_t delta);

  const std::vector<Range>& ranges() const { return ranges_; }
  const_iterator begin() const { return const_iterator(ranges_.begin(), ranges_.end()); }
  const_iterator end() const { return const_iterator(ranges_.end(), ranges_.end()); }

  bool operator==(const IndexSet&) const = default;
  // "(1-3 5)": for logs and test failures.
  std::string description() const;

 private:
  static void checkRange(Range range);
  // The first range whose end is above index (the one that holds index, or the next above it).
  std::vector<Range>::const_iterator rangeAtOrAbove(std::size_t index) const;

  std::vector<Range> ranges_;  // sorted, disjoint, never adjacent, never empty
};

}  // namespace pal
