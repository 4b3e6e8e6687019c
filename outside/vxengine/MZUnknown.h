#pragma once
// Component-object basics of the playback engine: interface ids, result codes and the IUnknown base that
// every engine interface except the global service starts with.

#include <cstdint>
#include <cstring>

namespace MZC {

// A 16-byte interface or option id, laid out as the usual GUID record.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

inline bool operator==(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// Results are signed 32-bit codes: 0 or positive is success, negative is failure.
using HRESULT = std::int32_t;

inline constexpr HRESULT MZ_OK = 0;
inline constexpr HRESULT MZ_FALSE = 1;
inline constexpr HRESULT MZ_E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT MZ_E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT MZ_E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT MZ_E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT MZ_E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT MZ_E_PENDING = static_cast<HRESULT>(0x8000000Au);
inline constexpr HRESULT MZ_E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);  // wrong state, or shut down
inline constexpr HRESULT MZ_E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT MZ_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

inline constexpr bool MZ_SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}
inline constexpr bool MZ_FAILED(HRESULT hr) {
  return hr < 0;
}

namespace MAC {

// {00000000-0000-0000-C000-000000000046}
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Reference-counted interface base. AddRef and Release answer the new count; the object destroys itself
// when the count reaches 0. QueryInterface answers MZ_E_POINTER for a null out pointer and
// MZ_E_NOINTERFACE for an id the object does not implement.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

}  // namespace MAC
}  // namespace MZC
