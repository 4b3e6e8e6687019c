/*
 * Builds an error in the reporter's own domain and puts it in the caller's slot. With a null slot
 * no error object is made.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynErrorPopulator.h"

bool VynErrorPopulator::populateError(pal::Ref<pal::Error>* error,
                                      std::int64_t code,
                                      const std::string& description) {
  if (error == nullptr) {
    return false;
  }
  *error = pal::Error::make(kVynErrorDomain, code,
                            {{pal::kErrorLocalizedDescriptionKey, pal::Value(description)}});
  return true;
}
