/*
 * Hands the player core a scripted engine and plays the global service's side of the conversation.
 * Constructing Engine registers two entry points, and the second returns the service member, from
 * which callers obtain the current player, the attributes object and the media info, each with a
 * reference added. A media-info query goes through BeginCreateMediaInfo, a callback on a detached
 * thread and then EndCreateMediaInfo. Calling fresh() before a player is created matters, because
 * CreatePlayer hands out whichever player is current.
 */
#include "CocoaZenbarPlayer/VortaPlayer/tests/ScriptedEngine.h"

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaEngine.h"

namespace scripted {

namespace {

// Upper-case hex without braces, 36 characters plus the terminator, so the 40-byte buffer is large
// enough.
std::string guidText(const MZC::GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return text;
}

}  // namespace

// A bool is logged as 1 or 0. Until CreateMediaInfoAttributes has set log, the call succeeds
// unrecorded.
MZC::HRESULT Attributes::SetBool(const MZC::GUID& option, bool value) {
  if (log)
    log->add("SetBool(" + guidText(option) + "," + std::to_string(value) + ")");
  return MZC::MZ_OK;
}

MZC::HRESULT Attributes::SetInt32(const MZC::GUID& option, std::int32_t value) {
  if (log)
    log->add("SetInt32(" + guidText(option) + "," + std::to_string(value) + ")");
  return MZC::MZ_OK;
}

GlobalService::~GlobalService() = default;

// A null pointer is logged as "SetDeviceGUID(null)" and an empty text as "SetDeviceGUID()".
// Narrowing to char keeps ASCII text only.
MZC::HRESULT GlobalService::SetDeviceGUID(const char32_t* guid) {
  std::string text = "SetDeviceGUID(";
  for (const char32_t* c = guid; c && *c; ++c)
    text += static_cast<char>(*c);
  return note(text + (guid ? ")" : "null)"));
}

MZC::HRESULT GlobalService::CreatePlayer(std::int32_t, MZPlayer::IVortaPlayer** out) {
  *out = nullptr;
  if (createResult < 0)
    return createResult;
  player->AddRef();
  *out = player.get();
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::BeginCreateMediaInfo(const char32_t*,
                                                 MZPlayer::IMediaInfoAttributes*,
                                                 MZPlayer::IAsyncCallback* callback,
                                                 void*) {
  log.add("BeginCreateMediaInfo");
  if (beginResult < 0)
    return beginResult;
  if (loseCallbacks)
    return MZC::MZ_OK;
  // Taken before the thread starts, since the caller may drop its own reference once this returns;
  // the thread releases it after Invoke.
  callback->AddRef();
  // The service lives for the process, so an answering thread may outlive the test that began it.
  std::thread([this, callback] {
    if (beforeAnswer)
      beforeAnswer();
    callback->Invoke(&asyncResult_);
    callback->Release();
  }).detach();
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::EndCreateMediaInfo(MZPlayer::IAsyncResult*, MZPlayer::IMediaInfo** out) {
  *out = nullptr;
  if (endResult < 0)
    return endResult;
  mediaInfo.AddRef();
  *out = &mediaInfo;
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::CreateMediaInfoAttributes(MZPlayer::IMediaInfoAttributes** out) {
  *out = nullptr;
  log.add("CreateMediaInfoAttributes");
  if (attributesResult < 0)
    return attributesResult;
  attributes.log = &log;
  attributes.AddRef();
  *out = &attributes;
  return MZC::MZ_OK;
}

Engine::Engine() {
  // The second lambda captures this, so the engine must outlive every use of the entry points;
  // shared() never deletes it.
  ZNPVortaEngine::setEntryPoints(
      {[](const char32_t*, std::int32_t, MZPlayer::SDK_UsingMode) { return MZC::MZ_OK; },
       [this]() -> MZPlayer::IGlobalService* { return &service; }});
}

Engine& Engine::shared() {
  static Engine* engine = new Engine();  // lives for the process: the adapter class keeps its engine
  return *engine;
}

Engine& Engine::fresh() {
  service.player = std::make_shared<Player>();
  service.mediaInfo.record = {};
  service.mediaInfo.infoResult = MZC::MZ_OK;
  service.mediaInfo.checkResult = MZC::MZ_OK;
  service.mediaInfo.hasCapture = false;
  service.loseCallbacks = false;
  service.beginResult = service.endResult = service.attributesResult = MZC::MZ_OK;
  service.createResult = MZC::MZ_OK;
  service.beforeAnswer = nullptr;
  return *this;
}

}  // namespace scripted
