/*
 * Maps command numbers to body classes under one mutex. Lookups hand out a copy of the entry, so
 * the caller creates its object without holding the lock, even if the registration is removed
 * meanwhile.
 */
#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"

VynProtocolDataRegister& VynProtocolDataRegister::sharedInstance() {
  static VynProtocolDataRegister instance;
  return instance;
}

std::optional<VynProtocolDataRegister::ResponseObjectType> VynProtocolDataRegister::getResponseObjectType(
    std::int32_t cmd) const {
  std::lock_guard lock(mutex_);
  const auto found = types_.find(cmd);
  if (found == types_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void VynProtocolDataRegister::unregisterResponseObjectType(std::int32_t cmd) {
  std::lock_guard lock(mutex_);
  types_.erase(cmd);
}

void VynProtocolDataRegister::store(std::int32_t cmd, ResponseObjectType type) {
  std::lock_guard lock(mutex_);
  // A later registration for the same command replaces the earlier one.
  types_.insert_or_assign(cmd, std::move(type));
}
