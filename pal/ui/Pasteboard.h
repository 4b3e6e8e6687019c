#pragma once
// pal::Pasteboard: a headless pasteboard of items, each a value per type, as a drag carries it. File
// names travel as an array of paths under kPasteboardTypeFileNames; the application adds its own types.
// A desktop host copies it to and from its own drag and drop. Main thread only.

#include <functional>
#include <vector>

#include "pal/ui/PasteboardItem.h"

namespace pal {

inline constexpr const char* kPasteboardTypeFileNames = "NSFilenamesPboardType";
inline constexpr const char* kPasteboardTypeString = "public.utf8-plain-text";

class Pasteboard : public Object {
 public:
  static Ref<Pasteboard> make(std::string name = {});

  const std::string& name() const { return name_; }
  // Empties the pasteboard and starts a new generation of contents.
  void clearContents();
  // Adds one item per writer with the values it offers; writers that offer nothing are left out.
  void writeObjects(const std::vector<const PasteboardWriting*>& writers);
  const std::vector<Ref<PasteboardItem>>& pasteboardItems() const { return items_; }
  // Counts up on every clearContents.
  int changeCount() const { return changeCount_; }

  // Called after every write of objects (the desktop host copies the general pasteboard on from there).
  void setChangeHandler(std::function<void(Pasteboard&)> handler) { changeHandler_ = std::move(handler); }

  // The types of all items, each once, in the order first seen.
  std::vector<std::string> types() const;
  // The value of that type of the first item that has one, or none.
  std::optional<Value> propertyListForType(const std::string& type) const;

  // Replaces the contents with one item holding the paths.
  void setFileNames(const std::vector<std::string>& paths);
  // The paths of every item's file-names value, in order; non-text entries are skipped.
  std::vector<std::string> fileNames() const;

  std::string className() const override { return "pal::Pasteboard"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  Pasteboard(PrivateTag, std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
  std::vector<Ref<PasteboardItem>> items_;
  int changeCount_ = 0;
  std::function<void(Pasteboard&)> changeHandler_;
};

}  // namespace pal
