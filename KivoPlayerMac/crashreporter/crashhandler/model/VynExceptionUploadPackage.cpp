/*
 * Converts the crash records to upload structures, then writes them through a stream over the
 * caller's buffer.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExceptionUploadPackage.h"

#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

void VynExceptionUploadPackage::createPOVModel(vyn::ExceptionUploadPackage& model) const {
  if (!list_) {
    return;
  }
  for (const auto& record : *list_) {
    vyn::ExceptionUpload upload;
    // A null entry still sends a structure of defaults, so the sent list is as long as list_.
    if (record) {
      record->createPOVModel(upload);
    }
    model.list.push_back(std::move(upload));
  }
}

void VynExceptionUploadPackage::setDataToBuffer(analyticskel::BufferWriter& writer) {
  vyn::ExceptionUploadPackage model;
  createPOVModel(model);
  analyticskel::ZweOutputStream out(writer);
  model.writeTo(out);
}
