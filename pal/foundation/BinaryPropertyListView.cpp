/*
 * Decodes objects of a binary property list directly from the caller's bytes. open() reads the
 * widths, the object count, the top object and the table position from the trailer, and the later
 * accesses rely on its checks. An accessor turns an object number into a position with offsetOf(),
 * reads the marker byte there, and makes sure the payload ends before the offset table begins.
 * Position 0 can stand for "no such object" because the magic lies there. Containers answer with a
 * Refs window onto their references, so following them, and stopping at a cycle, is left to the
 * caller.
 */
#include "pal/foundation/BinaryPropertyListView.h"

#include <bit>
#include <cstring>
#include <limits>

#include "pal/foundation/BinaryPropertyListFormat.h"
#include "pal/foundation/StringUtils.h"

namespace pal {
namespace {

using namespace bplist;

// The size is at most 8; with more, the leading bytes would be shifted out. The bytes 01 2C give
// 0x012C, which is 300.
std::uint64_t getBigEndian(const std::uint8_t* p, unsigned size) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) {
    v = (v << 8) | p[i];
  }
  return v;
}

// UTF-16 (big-endian) as UTF-8; an unpaired surrogate becomes U+FFFD.
void utf16(const std::uint8_t* p, std::uint64_t n, std::string& out) {
  out.clear();
  out.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    char32_t unit = static_cast<char32_t>(getBigEndian(p + 2 * i, 2));
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A following unit that is no low
    // surrogate is not consumed; the next round decodes it on its own.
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
}

}  // namespace

// The index is not checked, so the caller keeps it below size(). The number read may still lie
// past the table; offsetOf() answers 0 for it.
BinaryPropertyListView::ObjectRef BinaryPropertyListView::Refs::operator[](std::uint64_t i) const {
  return getBigEndian(at_ + i * size_, size_);
}

std::optional<BinaryPropertyListView> BinaryPropertyListView::open(std::span<const std::uint8_t> data,
                                                                   std::string& why) {
  if (data.size() < kMagic.size() + kTrailerSize + 1 ||
      std::memcmp(data.data(), kMagic.data(), kMagic.size()) != 0) {
    why = "binary property list too short";
    return std::nullopt;
  }
  BinaryPropertyListView view(data);
  const std::uint8_t* trailer = data.data() + data.size() - kTrailerSize;
  view.offsetSize_ = trailer[6];
  view.refSize_ = trailer[7];
  view.count_ = getBigEndian(trailer + 8, 8);
  view.top_ = getBigEndian(trailer + 16, 8);
  view.tableOffset_ = getBigEndian(trailer + 24, 8);
  const std::uint64_t tableEnd = data.size() - kTrailerSize;
  // The order of the tests matters: the width is known to be nonzero before the division, and the
  // table offset to be within tableEnd before the subtraction. Dividing also keeps a huge count
  // from wrapping a product. With 100 bytes tableEnd is 68, so a table at 60 with 2-byte offsets
  // has room for 4 objects.
  if (view.offsetSize_ < 1 || view.offsetSize_ > 8 || view.refSize_ < 1 || view.refSize_ > 8 ||
      view.count_ == 0 || view.top_ >= view.count_ || view.tableOffset_ < kMagic.size() ||
      view.tableOffset_ > tableEnd || view.count_ > (tableEnd - view.tableOffset_) / view.offsetSize_) {
    why = "binary property list has a bad offset table";
    return std::nullopt;
  }
  return view;
}

std::uint64_t BinaryPropertyListView::offsetOf(ObjectRef object) const {
  if (object >= count_) {
    return 0;
  }
  const std::uint64_t at = getBigEndian(d_.data() + tableOffset_ + object * offsetSize_, offsetSize_);
  // A nonzero answer lies inside the object area, so callers may read the marker byte there
  // without another check.
  return (at >= kMagic.size() && at < tableOffset_) ? at : 0;
}

bool BinaryPropertyListView::fits(std::uint64_t pos, std::uint64_t length) const {
  // Compared by subtraction because pos + length could wrap. The limit is the start of the offset
  // table, not the end of the data.
  return pos <= tableOffset_ && length <= tableOffset_ - pos;
}

bool BinaryPropertyListView::countAt(std::uint64_t& pos, std::uint64_t& n) const {
  // Counts up to 14 sit in the marker; 15 means an integer object holding the count follows. For
  // 5F 10 14 the second byte announces a one-byte integer, n becomes 20 and pos moves on by 3.
  // Callers still have to compare n with the room left.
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

// Goes by the marker alone, so an object whose payload is cut short has a kind here while scalar()
// answers empty for it.
BinaryPropertyListView::Kind BinaryPropertyListView::kindOf(ObjectRef object) const {
  const std::uint64_t pos = offsetOf(object);
  if (pos == 0) {
    return Kind::Invalid;
  }
  const std::uint8_t marker = d_[pos];
  switch (marker >> 4) {
    case kSimple:
      return (marker == 0x08 || marker == 0x09) ? Kind::Bool : Kind::Invalid;
    case kInt:
      return Kind::Integer;
    case kReal:
      return Kind::Real;
    case kDate:
      return Kind::Date;
    case kData:
      return Kind::Data;
    case kAscii:
    case kUtf16:
      return Kind::String;
    case kUid:
      return Kind::UID;
    case kArray:
      return Kind::Array;
    case kDict:
      return Kind::Dictionary;
    default:
      return Kind::Invalid;
  }
}

bool BinaryPropertyListView::contents(ObjectRef object,
                                      std::uint64_t& pos,
                                      std::uint64_t& n,
                                      std::uint8_t& type) const {
  pos = offsetOf(object);
  if (pos == 0) {
    return false;
  }
  type = d_[pos] >> 4;
  if (type != kData && type != kAscii && type != kUtf16) {
    return false;
  }
  const std::uint64_t unit = type == kUtf16 ? 2 : 1;
  // countAt() runs first and moves pos past the marker, so the division measures only the room
  // left for contents. Multiplying n by the unit instead could wrap.
  return countAt(pos, n) && n <= (tableOffset_ - pos) / unit;
}

std::optional<Value> BinaryPropertyListView::scalar(ObjectRef object) const {
  const std::uint64_t pos = offsetOf(object);
  if (pos == 0) {
    return std::nullopt;
  }
  const std::uint8_t marker = d_[pos];
  const std::uint8_t type = marker >> 4, low = marker & 0x0F;
  switch (type) {
    case kSimple:
      if (marker == 0x08 || marker == 0x09) {
        return Value(marker == 0x09);
      }
      return std::nullopt;
    case kInt: {
      const unsigned size = 1u << low;
      if (low > 4 || !fits(pos + 1, size)) {
        return std::nullopt;
      }
      // 16-byte integers keep their low 64 bits; 8 bytes are signed, fewer unsigned.
      const std::uint8_t* p = d_.data() + pos + 1 + (size == 16 ? 8 : 0);
      return Value(static_cast<std::int64_t>(getBigEndian(p, size == 16 ? 8 : size)));
    }
    case kReal: {
      if ((low != 2 && low != 3) || !fits(pos + 1, 1u << low)) {
        return std::nullopt;
      }
      const std::uint64_t bits = getBigEndian(d_.data() + pos + 1, 1u << low);
      return Value(low == 2 ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))
                            : std::bit_cast<double>(bits));
    }
    case kDate:
      if (low != 3 || !fits(pos + 1, 8)) {
        return std::nullopt;
      }
      return Value(
          Date{kSecondsFrom1970To2001 + std::bit_cast<double>(getBigEndian(d_.data() + pos + 1, 8))});
    case kData: {
      std::uint64_t at = 0, n = 0;
      std::uint8_t kind = 0;
      if (!contents(object, at, n, kind)) {
        return std::nullopt;
      }
      return Value(Bytes(d_.data() + at, d_.data() + at + n));
    }
    case kAscii:
    case kUtf16: {
      std::string buffer;
      auto text = string(object, buffer);
      if (!text) {
        return std::nullopt;
      }
      // string() returns a view of either the buffer or the list's bytes. Only in the first case
      // does the buffer own the text and can be moved into the value; otherwise the text is
      // copied.
      return text->data() == buffer.data() ? Value(std::move(buffer)) : Value(std::string(*text));
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string_view> BinaryPropertyListView::string(ObjectRef object, std::string& buffer) const {
  std::uint64_t pos = 0, n = 0;
  std::uint8_t type = 0;
  if (!contents(object, pos, n, type) || type == kData) {
    return std::nullopt;
  }
  if (type == kAscii) {
    // Bytes above 0x7F pass through unchanged, which is how a string that the writer stored as raw
    // bytes comes back intact.
    return std::string_view(reinterpret_cast<const char*>(d_.data() + pos), n);
  }
  utf16(d_.data() + pos, n, buffer);
  return std::string_view(buffer);
}

std::optional<std::uint64_t> BinaryPropertyListView::uid(ObjectRef object) const {
  const std::uint64_t pos = offsetOf(object);
  if (pos == 0 || (d_[pos] >> 4) != kUid) {
    return std::nullopt;
  }
  // Unlike an integer's, the low nibble is the length less one, not a power of two: 0x81 announces
  // 2 bytes.
  const unsigned size = (d_[pos] & 0x0F) + 1u;
  if (size > 8 || !fits(pos + 1, size)) {
    return std::nullopt;
  }
  return getBigEndian(d_.data() + pos + 1, size);
}

std::optional<BinaryPropertyListView::Refs> BinaryPropertyListView::refs(ObjectRef object,
                                                                         std::uint8_t type) const {
  std::uint64_t pos = offsetOf(object);
  if (pos == 0 || (d_[pos] >> 4) != type) {
    return std::nullopt;
  }
  std::uint64_t n = 0;
  if (!countAt(pos, n)) {
    return std::nullopt;
  }
  // Checked before doubling, since a wrapped total could pass the room test below.
  if (type == kDict && n > std::numeric_limits<std::uint64_t>::max() / 2) {
    return std::nullopt;
  }
  const std::uint64_t total = type == kDict ? n * 2 : n;
  if (total > (tableOffset_ - pos) / refSize_) {
    return std::nullopt;
  }
  return Refs(d_.data() + pos, total, refSize_);
}

std::optional<BinaryPropertyListView::Refs> BinaryPropertyListView::arrayItems(ObjectRef object) const {
  return refs(object, kArray);
}

std::optional<BinaryPropertyListView::Refs> BinaryPropertyListView::dictionaryEntries(
    ObjectRef object) const {
  return refs(object, kDict);
}

}  // namespace pal
