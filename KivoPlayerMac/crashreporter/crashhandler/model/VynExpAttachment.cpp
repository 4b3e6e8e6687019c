/*
 * Lists the archived fields of an attachment and copies them into the upload structure, where an
 * unset name or data leaves the existing value.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpAttachment.h"

#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"

const VynArchiveClass& VynExpAttachment::attachmentClass() {
  static const VynArchiveClass cls{kArchiveClassName,
                                   &localObjectClass(),
                                   {
                                       vynarchive::integer("type", &VynExpAttachment::type_),
                                       vynarchive::string("fileName", &VynExpAttachment::fileName_),
                                       vynarchive::bytes("data", &VynExpAttachment::data_),
                                   }};
  return cls;
}

void VynExpAttachment::createPOVModel(vyn::Attachment& model) const {
  // The type has no unset state, so it is copied every time, as 0 when never set.
  model.type = type_;
  if (fileName_) {
    model.fileName = *fileName_;
  }
  if (data_) {
    model.data = *data_;
  }
}
