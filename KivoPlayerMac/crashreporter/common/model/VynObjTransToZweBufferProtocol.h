#pragma once
// VynObjTransToZweBufferProtocol: a request body that writes its own fields (top level, no structure
// head) into the writer it is given. A body that writes nothing is sent as an empty body.

#include "KivoPlayerMac/crashreporter/common/network/BufferWriter.h"

class VynObjTransToZweBufferProtocol {
 public:
  virtual ~VynObjTransToZweBufferProtocol() = default;
  virtual void setDataToBuffer(analyticskel::BufferWriter&) {}
};
