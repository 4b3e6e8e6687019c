#pragma once
// The engine's companion functions: GUID text parsing and waits on condition events.

#include <cstdint>
#include <memory>

#include "outside/vxengine/ConditionEvent.h"
#include "outside/vxengine/MZUnknown.h"

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces, either case. MZ_E_POINTER for
// a null argument, MZ_E_INVALIDARG for any other text.
MZC::HRESULT UUIDFromString(const char32_t* text, MZC::GUID* out);

inline constexpr std::uint32_t MZ_WAIT_TIMEOUT = 0xFFFFFFFFu;
inline constexpr std::uint32_t MZ_WAIT_INFINITE = 0xFFFFFFFFu;
inline constexpr std::uint32_t MAXIMUM_WAIT_OBJECTS = 64;

// Answers 0 once the event is set, MZ_WAIT_TIMEOUT when timeout milliseconds passed first (or for a null
// event). A timeout of MZ_WAIT_INFINITE waits without limit.
std::uint32_t WaitForSingleEvent(const std::shared_ptr<MZC::CConditionEvent>& event, std::uint32_t timeout);

// Answers the index of the first set event among count (1 to MAXIMUM_WAIT_OBJECTS) events, or
// MZ_WAIT_TIMEOUT when none was set in time or the arguments are invalid.
std::uint32_t WaitForMultipleEvent(const std::shared_ptr<MZC::CConditionEvent>* events,
                                   std::uint32_t count,
                                   std::uint32_t timeout);
