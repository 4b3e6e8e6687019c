/*
 * Lists the archived fields of a session record and copies the set ones into the upload structure.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynAppSession.h"

#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"

const VynArchiveClass& VynAppSession::appSessionClass() {
  static const VynArchiveClass cls{kArchiveClassName,
                                   &localObjectClass(),
                                   {
                                       vynarchive::string("sessionId", &VynAppSession::sessionId_),
                                       vynarchive::stringArray("events", &VynAppSession::events_),
                                   }};
  return cls;
}

void VynAppSession::createPOVModel(vyn::AppSession& model) const {
  if (sessionId_) {
    model.sessionId = *sessionId_;
  }
  if (events_) {
    // Events are appended, not replaced: two already in the structure and three here make five, so
    // pass a fresh structure to send just this record's events.
    model.events.insert(model.events.end(), events_->begin(), events_->end());
  }
}
