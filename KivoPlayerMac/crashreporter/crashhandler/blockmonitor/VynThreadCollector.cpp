/*
 * Samples thread stacks into one reused capture buffer and turns them into either a bare run of
 * addresses or a complete encoded stall record. Both dump methods hold mutex_ while they fill and
 * read the buffer, let VynStackCollector do the sampling, and read a thread's frames up to its
 * count or the first zero. dumpLiveThreads turns the sampled frames into text under the lock,
 * releases it, then adds image, process, session and device values and encodes the record.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynThreadCollector.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynThreadInfo.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"
#include "pal/foundation/StringUtils.h"

namespace {

// A thread that does not answer within this time (it blocks the signal, say) keeps an empty stack.
constexpr long kPerThreadNanos = 50L * 1000 * 1000;
// Overall limit handed to the sampler for a full stall record, 2 s. At 50 ms a thread, 40 threads
// that do not answer add up to it, so a process with many blocked threads does not wait in
// proportion to their number.
constexpr long kTotalNanos = 2000L * 1000 * 1000;

// The kernel's thread id, the kind of number the capture's tid fields hold; a pthread_t could not
// be compared with them.
pid_t currentThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

// Wall-clock time, so it can jump when the system time is set; it suits a timestamp, not the
// measuring of a duration.
std::int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

VynThreadCollector& VynThreadCollector::sharedInstance() {
  static auto* collector = new VynThreadCollector();  // lives for the process
  return *collector;
}

VynThreadCollector::VynThreadCollector() : capture_(std::make_unique<VynCrashCapture>()) {
  // The walks run inside the sample signal's handler: the unwinder and the image table are made ready here.
  VynStackCollector::prepareUnwinder();
  VynBinaryImageCollector::sharedInstance().reloadBinarys();
}

void VynThreadCollector::dumpMainThreadStack(const std::function<void(std::uint64_t)>& address) {
  // On Linux the main thread's id equals the process id, so it is found without listing the
  // threads.
  const pid_t mainThread = static_cast<pid_t>(getpid());
  if (currentThreadId() == mainThread) {
    return;  // the main thread cannot sample itself while it stalls
  }
  std::lock_guard lock(mutex_);
  VynCrashCapture& capture = *capture_;
  // The buffer still holds the previous sample, perhaps of many threads. It is cut down to one
  // entry, and the frame count is cleared so that old addresses cannot pass for new ones.
  capture.threadCount = 1;
  capture.crashedIndex = -1;
  capture.threads[0].tid = mainThread;
  capture.threads[0].frameCount = 0;
  // With a single thread to wait for, the per-thread limit also serves as the total. A result of
  // zero means that no thread answered, and the callback is then not called.
  if (VynStackCollector::sampleOtherThreads(capture, currentThreadId(), kPerThreadNanos, kPerThreadNanos) ==
      0) {
    return;
  }
  // The callback runs with mutex_ held, so it must not call either dump method of this collector:
  // the mutex is not recursive and the thread would block on itself.
  for (std::size_t i = 0; i < capture.threads[0].frameCount && capture.threads[0].frames[i] != 0; ++i) {
    address(capture.threads[0].frames[i]);
  }
}

pal::Bytes VynThreadCollector::dumpLiveThreads() {
  const auto model = VynModelBase::getDefualtAnaModel();
  pal::Ref<VynExpObj> record = VynExpObj::make();
  const std::int64_t now = nowMillis();
  // One clock reading fills both time fields, so they agree exactly.
  record->setTime(now);
  record->setCashTime(now);
  record->setCrashType(std::string("103"));
  record->setExceptionType(std::string("NotSmoothFrameException"));
  record->setCausedBy(std::string("There are some notsmooth frames in the main thread"));
  record->setExcepitonAddress(std::string());
  record->setThreadName(std::string());
  record->setHash(std::string());
  record->setExpUid(VynDeviceUtil::generateUUID());
  record->setUserId(model->userid());
  record->setDeviceId(model->openudid());
  record->setAttachmentList(std::vector<pal::Ref<VynExpAttachment>>{});

  // Images loaded since the last stall are looked up too.
  VynBinaryImageCollector::sharedInstance().reloadBinarys();
  const std::vector<VynMachImageInfo> images =
      VynBinaryImageCollector::sharedInstance().collectBinaryImages();
  std::map<std::string, std::string> allStacks;
  {
    // Held until each stack has become text, not just while sampling: another sample would
    // overwrite the names and frames this loop is still reading.
    std::lock_guard lock(mutex_);
    VynCrashCapture& capture = *capture_;
    capture.crashThread = 0;
    if (VynStackCollector::listThreads(capture)) {
      VynStackCollector::sampleOtherThreads(capture, currentThreadId(), kPerThreadNanos, kTotalNanos);
    }
    for (std::size_t index = 0; index < capture.threadCount; ++index) {
      VynCrashCapture::Thread& sampled = capture.threads[index];
      VynThreadInfo thread;
      thread.threadIndex = static_cast<std::int32_t>(index);
      thread.threadName = sampled.name;
      std::vector<std::uint64_t> addresses;
      for (std::size_t i = 0; i < sampled.frameCount && sampled.frames[i] != 0; ++i) {
        addresses.push_back(sampled.frames[i]);
      }
      thread.threadStacks = VynStackCollector::sharedInstance().createAddrInfos(addresses);
      const std::string lines = thread.getCurrThreadStackLines();
      // The first listed thread supplies the record's own call stack; its lines also go into
      // allStacks like those of the others.
      if (index == 0) {
        record->setCallStack(lines);
      }
      // The position keeps threads of the same name apart: two threads named "worker" at 3 and 4
      // become "3|worker" and "4|worker". The map sorts these keys as text, so "10|..." comes
      // before "2|...".
      allStacks[pal::format("%d|%s", static_cast<int>(index), thread.threadName.c_str())] = lines;
    }
  }
  record->setAllStacks(std::move(allStacks));

  auto appInfo = std::make_shared<VynAppInfo>();
  appInfo->setProcessName(model->processName());
  appInfo->setVersion(model->appVersion());
  appInfo->setProcessUUID(model->executableUUID());
  appInfo->setCpuArchVersion(model->executableArch());
  appInfo->setProcessBaseAddr(model->executableBaseAddress());
  std::vector<pal::Ref<VynAppInfo>> imageInfos;
  for (const VynMachImageInfo& image : images) {
    auto info = std::make_shared<VynAppInfo>();
    info->setProcessName(image.sname);
    info->setProcessUUID(image.uuid);
    info->setCpuArchVersion(image.cpu);
    // The width of 18 includes the "0x", which leaves 16 digits: a base of 0x400000 is written as
    // 0x0000000000400000. The end address is base plus size in the same form.
    info->setProcessBaseAddr(pal::format("%#018llx", static_cast<unsigned long long>(image.base)));
    info->setEndAddress(pal::format("%#018llx", static_cast<unsigned long long>(image.base + image.size)));
    info->setPath(image.name);
    imageInfos.push_back(std::move(info));
  }
  record->setAppInfo(appInfo);
  record->setAppInfoList(std::move(imageInfos));

  const auto& shared = VynCrashData::expData();
  auto session = std::make_shared<VynAppSession>();
  session->setSessionId(model->sessionId());
  // The events are read without waiting: if another thread holds their lock, the record gets an
  // empty list instead of this thread hanging behind it.
  session->setEvents(shared ? shared->trySessionEvents().value_or(std::vector<std::string>{})
                            : std::vector<std::string>{});
  record->setSessionInfo(session);

  std::map<std::string, std::string> values;
  values["A9"] = pal::format("%f", VynDeviceUtil::getFreeMemory());
  values["A11"] = pal::format("%f", VynDeviceUtil::getFreeSpace());
  values["A10"] = pal::format("%f", VynDeviceUtil::getFreeSDCard());
  values["A2"] = pal::format("%lli", static_cast<long long>(model->diskSize()));
  values["A1"] = pal::format("%lli", static_cast<long long>(model->memSize()));
  values["A5"] = model->cpuArch();
  values["A13"] = VynDeviceUtil::isReet() ? "true" : "false";
  values["A24"] = model->osVer();
  values["A23"] = model->appVersion();
  values["A33"] = pal::format("%li", static_cast<long>(model->processId()));
  values["A31"] = pal::format("%li", static_cast<long>(model->parentProcId()));
  values["A34"] = model->processName();
  values["A32"] = model->parentProcName();
  const std::int64_t resume = model->resumeTime();
  const std::int64_t background = model->backGroundTime();
  // "false" when the resume time is positive and later than the background time, else "true" if a
  // background time is set. Resume 200 and background 100 give "false"; 100 and 200 give "true";
  // so do two equal nonzero times; both zero give "false".
  values["A36"] = (resume > background && resume > 0) ? "false" : (background != 0 ? "true" : "false");
  if (const auto identity = model->pIdentity()) {
    values["productIdentify"] = *identity;
  }
  if (shared) {
    // Merged last, so a scene value would replace an entry of the same key. The keys VynCrashData
    // builds start with "C01" to "C04" and so do not meet the ones above.
    for (const auto& [key, value] : shared->allSceneValues()) {
      values[key] = value;
    }
  }
  record->setValueMap(std::move(values));
  return record->encodeData();
}
