#pragma once
// pal::DraggingItem: one thing being dragged: the writer that puts it on the drag pasteboard, the frame
// its image starts from (in the source view's coordinates) and that image.

#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Image.h"
#include "pal/ui/PasteboardWriting.h"

namespace pal {

class DraggingItem : public Object {
 public:
  // Throws InvalidArgumentException for a null writer.
  static Ref<DraggingItem> make(Ref<PasteboardWriting> writer);

  const Ref<PasteboardWriting>& item() const { return writer_; }
  Rect draggingFrame() const { return frame_; }
  void setDraggingFrame(Rect frame) { frame_ = frame; }
  // The image shown while dragging, or nullptr.
  const Ref<Image>& image() const { return image_; }
  void setDraggingFrame(Rect frame, Ref<Image> contents) {
    frame_ = frame;
    image_ = std::move(contents);
  }

  std::string className() const override { return "pal::DraggingItem"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  DraggingItem(PrivateTag, Ref<PasteboardWriting> writer) : writer_(std::move(writer)) {}

 private:
  Ref<PasteboardWriting> writer_;
  Rect frame_;
  Ref<Image> image_;
};

}  // namespace pal
