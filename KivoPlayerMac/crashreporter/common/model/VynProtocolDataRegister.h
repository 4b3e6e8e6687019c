#pragma once
// VynProtocolDataRegister: the process-wide registry from command number to the class that reads that
// command's answer body. Only classes that read themselves from a body can be registered.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "KivoPlayerMac/crashreporter/common/model/VynLocalObjInitWithPovProtocol.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/StringUtils.h"

class VynProtocolDataRegister {
 public:
  // A registered class: its name and how to make an empty instance.
  struct ResponseObjectType {
    std::string className;
    std::function<pal::Ref<pal::Object>()> create;
  };

  static VynProtocolDataRegister& sharedInstance();

  // Registers T for the command, replacing an earlier class; a class that does not read itself from a
  // body is refused with a log line.
  template <class T>
  requires std::is_base_of_v<pal::Object, T>
  void registResponseObjectType(std::int32_t cmd) {
    const std::string name = std::make_shared<T>()->className();
    if constexpr (std::is_base_of_v<VynLocalObjInitWithPovProtocol, T>) {
      store(cmd, {name, [] { return std::static_pointer_cast<pal::Object>(std::make_shared<T>()); }});
    } else {
      VynLog::error(pal::format(
          "VynProtocolDataRegister::: clazz %s did not implemnt protocol VynLocalObjInitWithPovProtocol",
          name.c_str()));
    }
  }

  std::optional<ResponseObjectType> getResponseObjectType(std::int32_t cmd) const;
  // Removes a registration (for tests and for a module that goes away).
  void unregisterResponseObjectType(std::int32_t cmd);

 private:
  VynProtocolDataRegister() = default;
  void store(std::int32_t cmd, ResponseObjectType type);

  mutable std::mutex mutex_;
  std::map<std::int32_t, ResponseObjectType> types_;
};
