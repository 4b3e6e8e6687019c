/*
 * Packs a field's tag and wire type into a head of one or two bytes, and unpacks it again.
 */
#include "KivoPlayerMac/crashreporter/common/network/DataHead.h"

#include "KivoPlayerMac/crashreporter/common/network/BufferReader.h"
#include "KivoPlayerMac/crashreporter/common/network/BufferWriter.h"

namespace analyticskel {

void DataHead::writeTo(BufferWriter& writer, std::uint8_t type, std::uint8_t tag) {
  if (tag < 15) {
    // The tag fills the high four bits: tag 3 with type 2 gives 0x32, while tag 20 with type 2
    // gives 0xF2 0x14.
    const std::uint8_t head = static_cast<std::uint8_t>((tag << 4) | type);
    writer.writeBuf(&head, 1);
  } else {
    const std::uint8_t head[2] = {static_cast<std::uint8_t>(0xF0 | type), tag};
    writer.writeBuf(head, 2);
  }
}

DataHead DataHead::peekFrom(const BufferReader& reader) {
  std::uint8_t first = 0;
  reader.peekBuf(&first, 1, 0);
  DataHead head;
  head.type = first & 0x0F;
  head.tag = first >> 4;
  head.length = 1;
  // A high half of 15 means that the real tag follows, which holds for tag 15 itself too.
  if (head.tag == 15) {
    reader.peekBuf(&head.tag, 1, 1);
    head.length = 2;
  }
  return head;
}

}  // namespace analyticskel
