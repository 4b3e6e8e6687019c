#include "pal/foundation/Coding.h"

#include <map>
#include <mutex>

#include "pal/foundation/Exception.h"
#include "pal/foundation/NoDestructor.h"

namespace pal {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, Coding::ClassInfo, std::less<>> classes;
};

// Built on first use, so registering from anywhere never races static initialisation, and never destroyed:
// a background queue may still be encoding an archive while the process exits.
Registry& registry() {
  static NoDestructor<Registry> instance;
  return instance.get();
}

}  // namespace

bool Coding::isReservedClassName(std::string_view name) {
  return name == "pal.Array" || name == "pal.Dictionary" || name == "pal.Date";
}

void Coding::registerClass(std::string name, Factory factory, bool supportsSecureCoding) {
  if (name.empty() || isReservedClassName(name) || !factory) {
    throw InvalidArgumentException("cannot register coding class '" + name + "'");
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  ClassInfo info{name, std::move(factory), supportsSecureCoding};
  r.classes.insert_or_assign(std::move(name), std::move(info));
}

std::optional<Coding::ClassInfo> Coding::registeredClass(std::string_view name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(name);
  if (it == r.classes.end()) {
    return std::nullopt;
  }
  return it->second;
}

}  // namespace pal
