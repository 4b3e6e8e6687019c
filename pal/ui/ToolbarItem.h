#pragma once
// pal::ToolbarItem: one button of a window toolbar (identifier, labels, image, target and action). A headless
// model: a desktop host shows it and calls click(); tests call click() directly. Main thread only.

#include <string>
#include <string_view>

#include "pal/foundation/Object.h"
#include "pal/ui/Image.h"

namespace pal {

// Something that performs named actions sent by toolbar items (and by objects that replay them). The sender
// may be any object; answers false when the action is not one it knows.
class ToolbarActionTarget {
 public:
  virtual ~ToolbarActionTarget() = default;
  virtual bool performToolbarAction(std::string_view action, const Ref<Object>& sender) = 0;
};

class ToolbarItem : public Object {
 public:
  explicit ToolbarItem(std::string itemIdentifier) : itemIdentifier_(std::move(itemIdentifier)) {}

  const std::string& itemIdentifier() const { return itemIdentifier_; }

  const std::string& label() const { return label_; }
  void setLabel(std::string label) { label_ = std::move(label); }
  const std::string& paletteLabel() const { return paletteLabel_; }
  void setPaletteLabel(std::string label) { paletteLabel_ = std::move(label); }
  const Ref<Image>& image() const { return image_; }
  void setImage(Ref<Image> image) { image_ = std::move(image); }

  // The target is held weakly; it performs the action when it is a ToolbarActionTarget.
  Ref<Object> target() const { return target_.lock(); }
  void setTarget(const Ref<Object>& target) { target_ = target; }
  const std::string& action() const { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // Sends the action to the target with this item as sender; false when there is no action, no target or
  // the target does not perform it.
  bool sendAction();

  std::string className() const override { return "pal::ToolbarItem"; }
  std::string description() const override;

 private:
  std::string itemIdentifier_;
  std::string label_;
  std::string paletteLabel_;
  Ref<Image> image_;
  Weak<Object> target_;
  std::string action_;
  bool enabled_{true};
};

}  // namespace pal
