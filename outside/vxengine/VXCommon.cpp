/*
 * Turns GUID text into its binary record and blocks a thread on one or several condition events.
 * The parser checks the whole text before it writes, so a failed parse leaves the caller's record
 * untouched. The wait on several events hangs one shared listener on each of them and, once its
 * loop ends, takes it off again before it answers.
 */
#include "outside/vxengine/VXCommon.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "pal/foundation/StringUtils.h"

namespace {

// Only ASCII code points can be hexadecimal digits.
std::optional<unsigned> hexDigit(char32_t c) {
  // The range test comes before the cast: without it U+0141 would be narrowed to 0x41 and pass as
  // the digit 'A'.
  const int value = c < 0x80 ? pal::hexDigitValue(static_cast<char>(c)) : -1;
  return value < 0 ? std::nullopt : std::optional<unsigned>(static_cast<unsigned>(value));
}

}  // namespace

MZC::HRESULT UUIDFromString(const char32_t* text, MZC::GUID* out) {
  if (!text || !out)
    return MZC::MZ_E_POINTER;
  std::u32string s(text);
  if (s.size() == 38 && s.front() == U'{' && s.back() == U'}')
    s = s.substr(1, 36);
  if (s.size() != 36)
    return MZC::MZ_E_INVALIDARG;
  std::uint8_t bytes[16];
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != U'-')
        return MZC::MZ_E_INVALIDARG;
      ++i;
      continue;
    }
    auto hi = hexDigit(s[i]);
    // Reading one past i stays inside the text: the groups have 8, 4, 4, 4 and 12 characters, all
    // even, so the last pair starts at 34 of 36.
    auto lo = hexDigit(s[i + 1]);
    if (!hi || !lo || n >= 16)
      return MZC::MZ_E_INVALIDARG;
    bytes[n++] = static_cast<std::uint8_t>(*hi << 4 | *lo);
    i += 2;
  }
  if (n != 16)
    return MZC::MZ_E_INVALIDARG;
  // The text gives the numeric fields most significant byte first, so shifts build them whatever
  // the host's byte order: "12345678" becomes 0x12345678. Data4 keeps the text order.
  out->Data1 =
      std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
  out->Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  out->Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i)
    out->Data4[i] = bytes[8 + i];
  return MZC::MZ_OK;
}

std::uint32_t WaitForSingleEvent(const std::shared_ptr<MZC::CConditionEvent>& event, std::uint32_t timeout) {
  if (!event)
    return MZ_WAIT_TIMEOUT;
  return event->WaitFor(timeout);
}

std::uint32_t WaitForMultipleEvent(const std::shared_ptr<MZC::CConditionEvent>* events,
                                   std::uint32_t count,
                                   std::uint32_t timeout) {
  if (!events || count == 0 || count > MAXIMUM_WAIT_OBJECTS)
    return MZ_WAIT_TIMEOUT;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!events[i])
      return MZ_WAIT_TIMEOUT;
  }
  // One listener per event wakes this waiter; the events are re-tested in index order after every wake.
  struct Waiter {
    std::mutex mutex;
    std::condition_variable condition;
    std::uint64_t wakes = 0;
  };
  auto waiter = std::make_shared<Waiter>();
  // The listener shares ownership of the waiter, so a call still running when the wait returns
  // finds the mutex alive.
  auto listener = std::make_shared<std::function<void()>>([waiter] {
    std::lock_guard lock(waiter->mutex);
    ++waiter->wakes;
    waiter->condition.notify_all();
  });
  for (std::uint32_t i = 0; i < count; ++i)
    events[i]->AddListener(listener);
  auto firstSet = [&]() -> std::optional<std::uint32_t> {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (events[i]->Pred())
        return i;
    }
    return std::nullopt;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  std::uint32_t answer = MZ_WAIT_TIMEOUT;
  std::unique_lock lock(waiter->mutex);
  while (true) {
    // The count is taken before the events are tested. An event set between the test and the wait
    // raises wakes above seen, so the predicate already holds and the wake is not lost.
    const std::uint64_t seen = waiter->wakes;
    lock.unlock();
    auto index = firstSet();
    lock.lock();
    if (index) {
      answer = *index;
      break;
    }
    auto changed = [&] { return waiter->wakes != seen; };
    if (timeout == MZ_WAIT_INFINITE) {
      waiter->condition.wait(lock, changed);
    } else if (!waiter->condition.wait_until(lock, deadline, changed)) {
      // One last test after the deadline lets an event set at the final moment win over the
      // timeout.
      lock.unlock();
      if (auto last = firstSet())
        answer = *last;
      lock.lock();
      break;
    }
  }
  lock.unlock();
  for (std::uint32_t i = 0; i < count; ++i)
    events[i]->RemoveListener(listener);
  return answer;
}
