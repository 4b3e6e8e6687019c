#pragma once
// MZRPlayerWindowExtension: base of the small views at the right end of the player's title bar, and the
// loader that makes them by class name from a property-list resource. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/Object.h"
#include "pal/runtime/Class.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/View.h"

class MZRPlayerWindowExtension : public pal::Object {
 public:
  // The resource's class names lack this prefix; the loader puts it back.
  static constexpr const char* kClassPrefix = "MZR";

  MZRPlayerWindowExtension() = default;

  // The run-time class of the base, registered once.
  static pal::Class* extensionClass();
  // Registers extension class T under the name, below the base, making instances with T's default
  // constructor; registering the same name again answers the class already there.
  template <class T>
  static pal::Class* defineExtensionClass(std::string name) {
    static_assert(std::is_base_of_v<MZRPlayerWindowExtension, T>);
    return pal::ClassRegistry::shared().registerClass(std::move(name), extensionClass(),
                                                      [] { return std::make_shared<T>(); });
  }

  // Keeps the context weakly. false: the extension cannot work and is dropped.
  virtual bool initWithPlayerContext(const std::shared_ptr<KVPPlayerContext>& context);
  // The view placed in the title bar; none in the base.
  virtual pal::Ref<pal::View> entryView() { return nullptr; }

  std::shared_ptr<KVPPlayerContext> context() const { return context_.lock(); }
  pal::Size entrySize() const { return entrySize_; }
  void setEntrySize(pal::Size size) { entrySize_ = size; }
  // width: gap to the next thing on the right; height: gap below the bar's top edge.
  pal::Size spacing() const { return spacing_; }
  void setSpacing(pal::Size spacing) { spacing_ = spacing; }

  // The extensions the resource "<name>.plist" of the bundle lists, in its order (rightmost first). No
  // value when the file is missing or is not a dictionary; entries naming no proper subclass of the base,
  // or whose initialiser refuses, are skipped.
  static std::optional<std::vector<pal::Ref<MZRPlayerWindowExtension>>> loadExtensionsFromPlist(
      std::string_view name,
      const std::shared_ptr<KVPPlayerContext>& context,
      const pal::Bundle& bundle = *pal::Bundle::mainBundle());

  // A size in the platform's text form "{w, h}": the first two numbers in the text; what is missing reads
  // as 0.
  static pal::Size sizeFromString(std::string_view text);

  std::string className() const override { return "MZRPlayerWindowExtension"; }

 private:
  std::weak_ptr<KVPPlayerContext> context_;
  pal::Size entrySize_;
  pal::Size spacing_;
};
