/*
 * Keeps a set of indexes as a sorted vector of non-empty ranges with a gap between neighbours, so
 * lookups can use binary search and a long run costs one entry. Additions go through
 * addIndexesInRange, which merges to keep that form; removals and shifts build a new vector and
 * move it in. Stored ranges end at NotFound at the latest, so NotFound is never a member and can
 * stand for "no such index" in the answers.
 */
#include "pal/foundation/IndexSet.h"

#include <algorithm>

#include "pal/foundation/Exception.h"

namespace pal {

IndexSet::const_iterator& IndexSet::const_iterator::operator++() {
  // At the end there is no range to read, so a further step changes nothing.
  if (range_ == end_) {
    return *this;
  }
  ++index_;
  if (index_ >= range_->end()) {
    ++range_;
    index_ = range_ == end_ ? 0 : range_->location;
  }
  return *this;
}

IndexSet::IndexSet(std::size_t index) {
  addIndex(index);
}

IndexSet::IndexSet(Range range) {
  addIndexesInRange(range);
}

IndexSet::IndexSet(std::initializer_list<std::size_t> indexes) {
  for (auto index : indexes) {
    addIndex(index);
  }
}

void IndexSet::checkRange(Range range) {
  // Compares by subtraction, since location + length could wrap round. The first test keeps the
  // subtraction from wrapping: location NotFound - 1 passes with length 1 and throws with length
  // 2.
  if (range.location >= NotFound || range.length > NotFound - range.location) {
    throw RangeException("IndexSet: range {" + std::to_string(range.location) + ", " +
                         std::to_string(range.length) + "} reaches past the largest index");
  }
}

std::vector<Range>::const_iterator IndexSet::rangeAtOrAbove(std::size_t index) const {
  // Finds the first range whose exclusive end lies above the index; it either holds the index or
  // starts after it. With 2-4 and 8-9 stored, 4 finds 2-4, 5 finds 8-9 and 10 finds none.
  return std::upper_bound(ranges_.begin(), ranges_.end(), index,
                          [](std::size_t value, const Range& range) { return value < range.end(); });
}

std::size_t IndexSet::count() const {
  std::size_t total = 0;
  for (const auto& range : ranges_) {
    total += range.length;
  }
  return total;
}

std::size_t IndexSet::firstIndex() const {
  return ranges_.empty() ? NotFound : ranges_.front().location;
}

std::size_t IndexSet::lastIndex() const {
  return ranges_.empty() ? NotFound : ranges_.back().end() - 1;
}

std::size_t IndexSet::indexGreaterThanOrEqualToIndex(std::size_t index) const {
  auto it = rangeAtOrAbove(index);
  return it == ranges_.end() ? NotFound : std::max(it->location, index);
}

std::size_t IndexSet::indexGreaterThanIndex(std::size_t index) const {
  // NotFound - 1 is the largest possible index, so nothing follows it, and index + 1 below cannot
  // wrap.
  return index >= NotFound - 1 ? NotFound : indexGreaterThanOrEqualToIndex(index + 1);
}

std::size_t IndexSet::indexLessThanOrEqualToIndex(std::size_t index) const {
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), index,
                             [](std::size_t value, const Range& range) { return value < range.location; });
  // The search stops at the first range that starts above the index, so only the one before it can
  // hold the answer. With 2-4 and 8-9 stored, 6 gives 4, 9 gives 9 and 1 gives NotFound.
  if (it == ranges_.begin()) {
    return NotFound;
  }
  --it;
  return std::min(it->end() - 1, index);
}

std::size_t IndexSet::indexLessThanIndex(std::size_t index) const {
  return index == 0 ? NotFound : indexLessThanOrEqualToIndex(index - 1);
}

bool IndexSet::containsIndex(std::size_t index) const {
  auto it = rangeAtOrAbove(index);
  return it != ranges_.end() && it->location <= index;
}

bool IndexSet::containsIndexesInRange(Range range) const {
  if (range.length == 0) {
    return false;
  }
  auto it = rangeAtOrAbove(range.location);
  // Looking at one range is enough: touching ranges are merged, so an unbroken run is never split
  // over two entries.
  return it != ranges_.end() && it->location <= range.location && it->end() - range.location >= range.length;
}

bool IndexSet::containsIndexes(const IndexSet& other) const {
  return std::all_of(other.ranges_.begin(), other.ranges_.end(),
                     [this](const Range& range) { return containsIndexesInRange(range); });
}

std::size_t IndexSet::countOfIndexesInRange(Range range) const {
  // A length that runs past NotFound is cut there instead of throwing, unlike in
  // addIndexesInRange.
  std::size_t end = range.length > NotFound - range.location ? NotFound : range.end();
  std::size_t total = 0;
  for (auto it = rangeAtOrAbove(range.location); it != ranges_.end() && it->location < end; ++it) {
    // Adds the overlap with each range. For {4, 5}, which is 4-8, against 2-4 and 8-9 this is 1 +
    // 1 = 2.
    total += std::min(it->end(), end) - std::max(it->location, range.location);
  }
  return total;
}

bool IndexSet::intersectsIndexesInRange(Range range) const {
  return countOfIndexesInRange(range) > 0;
}

void IndexSet::addIndex(std::size_t index) {
  addIndexesInRange(Range{index, 1});
}

void IndexSet::addIndexesInRange(Range range) {
  // Leaves before the check, so an empty range is accepted at any location.
  if (range.length == 0) {
    return;
  }
  checkRange(range);
  // Every range that overlaps or touches the new one merges with it.
  auto first =
      std::lower_bound(ranges_.begin(), ranges_.end(), range.location,
                       [](const Range& existing, std::size_t value) { return existing.end() < value; });
  // The entries from first up to last are those to merge. Adding 5-7 to 2-4 and 8-9 selects both,
  // because touching counts, and leaves 2-9.
  auto last =
      std::upper_bound(first, ranges_.end(), range.end(),
                       [](std::size_t value, const Range& existing) { return value < existing.location; });
  std::size_t location = range.location;
  std::size_t end = range.end();
  if (first != last) {
    location = std::min(location, first->location);
    end = std::max(end, std::prev(last)->end());
  }
  // When nothing merges, the erased span is empty and marks the place that keeps the order.
  auto at = ranges_.erase(first, last);
  ranges_.insert(at, Range{location, end - location});
}

void IndexSet::addIndexes(const IndexSet& other) {
  for (const auto& range : other.ranges_) {
    addIndexesInRange(range);
  }
}

void IndexSet::removeIndex(std::size_t index) {
  // Removing NotFound is silently ignored, whereas addIndex throws for it.
  if (index < NotFound) {
    removeIndexesInRange(Range{index, 1});
  }
}

void IndexSet::removeIndexesInRange(Range range) {
  if (range.length == 0) {
    return;
  }
  std::size_t end = range.length > NotFound - range.location ? NotFound : range.end();
  std::vector<Range> kept;
  // Cutting a hole inside one range leaves two, hence the extra place: taking 4-5 out of 2-8 keeps
  // 2-3 and 6-8.
  kept.reserve(ranges_.size() + 1);
  for (const auto& existing : ranges_) {
    if (existing.end() <= range.location || existing.location >= end) {
      kept.push_back(existing);
      continue;
    }
    if (existing.location < range.location) {
      kept.push_back(Range{existing.location, range.location - existing.location});
    }
    if (existing.end() > end) {
      kept.push_back(Range{end, existing.end() - end});
    }
  }
  ranges_ = std::move(kept);
}

void IndexSet::removeIndexes(const IndexSet& other) {
  for (const auto& range : other.ranges_) {
    removeIndexesInRange(range);
  }
}

// A positive delta opens a gap at the index: 2-5 shifted at 4 by 3 becomes 2-3 and 7-8. A negative
// one drops the indexes just below it and closes up: 2-7 shifted at 5 by -2 loses 3 and 4 and
// becomes 2-5.
void IndexSet::shiftIndexesStartingAtIndex(std::size_t index, std::ptrdiff_t delta) {
  if (delta == 0 || ranges_.empty()) {
    return;
  }
  std::vector<Range> shifted;
  shifted.reserve(ranges_.size() + 1);
  // Appends [begin, end), merging with the previous range when they touch.
  auto append = [&shifted](std::size_t begin, std::size_t end) {
    if (begin >= end) {
      return;
    }
    // Closing a gap can bring two parts together, and they must become one entry to keep
    // neighbours apart.
    if (!shifted.empty() && shifted.back().end() >= begin) {
      shifted.back().length = std::max(shifted.back().end(), end) - shifted.back().location;
    } else {
      shifted.push_back(Range{begin, end - begin});
    }
  };
  if (delta > 0) {
    auto up = static_cast<std::size_t>(delta);
    // An index moved to NotFound or beyond is dropped.
    auto moveUp = [up](std::size_t value) { return value >= NotFound - up ? NotFound : value + up; };
    for (const auto& range : ranges_) {
      if (range.end() <= index) {
        append(range.location, range.end());
        continue;
      }
      if (range.location < index) {
        append(range.location, index);
      }
      // If both ends are capped at NotFound, the piece is empty and append skips it.
      append(moveUp(std::max(range.location, index)), moveUp(range.end()));
    }
  } else {
    // Negated as unsigned, because the lowest ptrdiff_t has no positive counterpart.
    auto down = static_cast<std::size_t>(0) - static_cast<std::size_t>(delta);
    std::size_t gapStart = index >= down ? index - down : 0;
    for (const auto& range : ranges_) {
      append(range.location, std::min(range.end(), gapStart));
      // Indexes from `index` on move down; those that would pass below 0 are dropped.
      std::size_t begin = std::max({range.location, index, down});
      // begin is at least down, so neither subtraction can wrap.
      if (range.end() > begin) {
        append(begin - down, range.end() - down);
      }
    }
  }
  ranges_ = std::move(shifted);
}

std::string IndexSet::description() const {
  std::string text = "(";
  for (const auto& range : ranges_) {
    // Anything beyond the opening bracket means a range came before. Ends are printed inclusive,
    // as in "(2-4 8)"; an empty set gives "()".
    if (text.size() > 1) {
      text += ' ';
    }
    text += std::to_string(range.location);
    if (range.length > 1) {
      text += '-' + std::to_string(range.end() - 1);
    }
  }
  return text + ")";
}

}  // namespace pal
