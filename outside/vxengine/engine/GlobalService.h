/*
 * Media-info queries run in two halves. BeginCreateMediaInfo copies the path and options into a
 * job for the queue and returns at once; the worker later probes the file and passes the callback
 * a result, which EndCreateMediaInfo turns into the media info or the failure code.
 */
#pragma once
// vxengine::GlobalService: the process-wide engine service: log sink, host facts, players, and
// media-info queries answered one at a time on the service's own worker thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "outside/vxengine/MZPlayerInterfaces.h"

namespace vxengine {

class GlobalService : public MZPlayer::IGlobalService {
 public:
  static GlobalService& shared();

  MZC::HRESULT SetLogSink(MZPlayer::ILogSink* sink) override;
  MZC::HRESULT SetDeviceGUID(const char32_t* guid) override;
  MZC::HRESULT SetAppVersion(std::int32_t major,
                             std::int32_t minor,
                             std::int32_t patch,
                             std::int32_t build) override;
  MZC::HRESULT OnLogout() override;
  MZC::HRESULT CreatePlayer(std::int32_t kind, MZPlayer::IVortaPlayer** out) override;
  MZC::HRESULT BeginCreateMediaInfo(const char32_t* path,
                                    MZPlayer::IMediaInfoAttributes* attributes,
                                    MZPlayer::IAsyncCallback* callback,
                                    void* state) override;
  MZC::HRESULT EndCreateMediaInfo(MZPlayer::IAsyncResult* result, MZPlayer::IMediaInfo** out) override;
  MZC::HRESULT CreateMediaInfoAttributes(MZPlayer::IMediaInfoAttributes** out) override;

  // Jobs still queued are run, callbacks included, before the join returns.
  ~GlobalService() override;

 private:
  GlobalService();
  void post(std::function<void()> job);
  // Runs each job with mutex_ released, so a callback can begin another query without deadlock.
  void workerLoop();

  // Guards the queue, the stop flag, the GUID and the version.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::string deviceGuid_;
  std::int32_t version_[4] = {0, 0, 0, 0};
  std::thread worker_;
};

}  // namespace vxengine
