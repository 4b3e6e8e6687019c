#pragma once
// MZRImageView: a layer-backed view that shows its image as layer contents with a named gravity;
// dragging on it moves the window.

#include <optional>
#include <string>

#include "pal/ui/Image.h"
#include "pal/ui/View.h"

// Gravity names; each value is its own name.
inline constexpr const char* kMZRImageViewGravityCenter = "kMZRImageViewGravityCenter";
inline constexpr const char* kMZRImageViewGravityTop = "kMZRImageViewGravityTop";
inline constexpr const char* kMZRImageViewGravityBottom = "kMZRImageViewGravityBottom";
inline constexpr const char* kMZRImageViewGravityLeft = "kMZRImageViewGravityLeft";
inline constexpr const char* kMZRImageViewGravityRight = "kMZRImageViewGravityRight";
inline constexpr const char* kMZRImageViewGravityTopLeft = "kMZRImageViewGravityTopLeft";
inline constexpr const char* kMZRImageViewGravityTopRight = "kMZRImageViewGravityTopRight";
inline constexpr const char* kMZRImageViewGravityBottomLeft = "kMZRImageViewGravityBottomLeft";
inline constexpr const char* kMZRImageViewGravityBottomRight = "kMZRImageViewGravityBottomRight";
inline constexpr const char* kMZRImageViewGravityResize = "kMZRImageViewGravityResize";
inline constexpr const char* kMZRImageViewGravityResizeAspect = "kMZRImageViewGravityResizeAspect";
inline constexpr const char* kMZRImageViewGravityResizeAspectFill = "kMZRImageViewGravityResizeAspectFill";

class MZRImageView : public pal::View {
 public:
  explicit MZRImageView(pal::Rect frame = {});

  const pal::Ref<pal::Image>& image() const { return image_; }
  // Takes effect at the next layer update.
  void setImage(pal::Ref<pal::Image> image) { image_ = std::move(image); }
  const std::optional<std::string>& contentsGravity() const { return contentsGravity_; }
  // A different name is stored and the view marked as needing display; an equal one does nothing.
  void setContentsGravity(std::optional<std::string> gravity);
  // The layer gravity for contentsGravity (resize-aspect for an unknown name or none).
  std::string imageLayerContentsGravity() const;

  bool wantsUpdateLayer() const override { return true; }
  void updateLayer() override;
  bool mouseDownCanMoveWindow() const { return true; }

  std::string className() const override { return "MZRImageView"; }

 protected:
  void imageViewInstanceInitialize();

 private:
  pal::Ref<pal::Image> image_;
  std::optional<std::string> contentsGravity_;
};
