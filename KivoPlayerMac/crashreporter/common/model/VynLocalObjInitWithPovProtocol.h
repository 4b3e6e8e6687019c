#pragma once
// VynLocalObjInitWithPovProtocol: an answer body class that fills a new instance from the decoded body.

#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"

class VynLocalObjInitWithPovProtocol {
 public:
  virtual ~VynLocalObjInitWithPovProtocol() = default;
  // Reads the body; answers false when the instance should not be delivered (the body did not decode).
  virtual bool initLocalObjWithPovBuffer(analyticskel::ZweInputStream& in) = 0;
};
