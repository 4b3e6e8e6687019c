#include "pal/foundation/BinaryPropertyList.h"

#include <cstring>
#include <limits>
#include <vector>

#include "pal/foundation/BinaryPropertyListView.h"
#include "pal/foundation/BinaryPropertyListWriter.h"
#include "pal/foundation/PropertyList.h"

namespace pal {
namespace {

// Makes the value tree of a list, reading through a view.
class Reader {
 public:
  Reader(const BinaryPropertyListView& view, int maxDepth, std::string& why)
      : view_(view), maxDepth_(maxDepth), why_(why), budget_(4 * (view.size() + view.count())) {}

  // Shared objects are read once per reference; the budget bounds them, so a small list cannot expand
  // without end.
  std::optional<Value> object(BinaryPropertyListView::ObjectRef ref, int depth) {
    using Kind = BinaryPropertyListView::Kind;
    if (depth > maxDepth_) {
      return failed("binary property list is nested too deeply");
    }
    if (budget_ == 0) {
      return failed("binary property list expands to too many values");
    }
    --budget_;
    switch (view_.kindOf(ref)) {
      case Kind::Invalid:
        return failed(ref < view_.count() ? "binary property list holds an object it cannot read"
                                          : "binary property list refers past its objects");
      case Kind::UID: {
        auto uid = view_.uid(ref);
        if (!uid) {
          return failed("binary property list has a reference that overruns its bounds");
        }
        return PropertyList::uid(*uid);
      }
      case Kind::Array: {
        auto items = view_.arrayItems(ref);
        if (!items) {
          return failed("binary property list has a container that overruns its bounds");
        }
        Array values;
        values.reserve(items->size());
        for (std::uint64_t i = 0; i < items->size(); ++i) {
          auto item = object((*items)[i], depth + 1);
          if (!item) {
            return std::nullopt;
          }
          values.push_back(std::move(*item));
        }
        return Value(std::move(values));
      }
      case Kind::Dictionary: {
        auto entries = view_.dictionaryEntries(ref);
        if (!entries) {
          return failed("binary property list has a container that overruns its bounds");
        }
        const std::uint64_t n = entries->size() / 2;
        Dictionary dict;
        for (std::uint64_t i = 0; i < n; ++i) {
          auto key = object((*entries)[i], depth + 1);
          if (!key) {
            return std::nullopt;
          }
          if (!key->isString()) {
            return failed("binary property list has a dictionary key that is not a string");
          }
          auto item = object((*entries)[n + i], depth + 1);
          if (!item) {
            return std::nullopt;
          }
          // Keys come sorted from every writer we know, so the end is the right place as a rule.
          dict.insert_or_assign(dict.end(), std::move(*key->asString()), std::move(*item));
        }
        return Value(std::move(dict));
      }
      default: {
        auto value = view_.scalar(ref);
        if (!value) {
          return failed("binary property list has an object that overruns its bounds");
        }
        return value;
      }
    }
  }

 private:
  std::optional<Value> failed(const char* reason) {
    why_ = reason;
    return std::nullopt;
  }

  const BinaryPropertyListView& view_;
  const int maxDepth_;
  std::string& why_;
  std::uint64_t budget_;
};

std::uint64_t readBigEndian(const std::uint8_t* p, unsigned size) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) {
    v = (v << 8) | p[i];
  }
  return v;
}

}  // namespace

// The readers of the tree recurse once per nesting level, so the depth is bounded here first, without
// recursion; every object's offset is checked once.
std::string BinaryPropertyList::checkStructure(std::span<const std::uint8_t> d, int maxDepth) {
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
    if (stack.size() >= static_cast<std::size_t>(maxDepth)) {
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

std::optional<Bytes> BinaryPropertyList::write(const Value& value, int maxDepth, std::string& why) {
  BinaryPropertyListWriter writer;
  auto top = writer.addValue(value, maxDepth);
  if (!top) {
    why = writer.why();
    return std::nullopt;
  }
  return writer.finish(*top);
}

std::optional<Value> BinaryPropertyList::read(std::span<const std::uint8_t> data,
                                              int maxDepth,
                                              std::string& why) {
  auto view = BinaryPropertyListView::open(data, why);
  if (!view) {
    return std::nullopt;
  }
  return Reader(*view, maxDepth, why).object(view->top(), 0);
}

}  // namespace pal
