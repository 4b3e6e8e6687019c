#pragma once
// VynExceptionUploadPackage: the body of command 630, a list of crash records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynObjTransToZweBufferProtocol.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/ExceptionUploadStructs.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"
#include "pal/foundation/Object.h"

class VynExceptionUploadPackage : public pal::Object, public VynObjTransToZweBufferProtocol {
 public:
  static constexpr std::int32_t kCommand = 630;

  void createPOVModel(vyn::ExceptionUploadPackage& model) const;
  // Writes the list of records at tag 0.
  void setDataToBuffer(analyticskel::BufferWriter& writer) override;
  std::string className() const override { return "VynExceptionUploadPackage"; }

  VYN_PROPERTY(std::optional<std::vector<pal::Ref<VynExpObj>>>, list, setList);
};
