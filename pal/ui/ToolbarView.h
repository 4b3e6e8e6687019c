#pragma once
// pal::ToolbarView: draws a toolbar's items in a row, each its image above its label, the selected item on a
// rounded shade, and turns a press on an item into the toolbar's click. The band a host (or a window's frame
// picture) shows between the title bar and the content. Main thread only.

#include <optional>
#include <string>

#include "pal/ui/Toolbar.h"
#include "pal/ui/View.h"

namespace pal {

class ToolbarView : public View {
 public:
  static constexpr double kItemWidth = 72;
  static constexpr double kImageSide = 32;

  explicit ToolbarView(Rect frame) : View(frame) {}

  // Held weakly: the toolbar belongs to its window's controller.
  Ref<Toolbar> toolbar() const { return toolbar_.lock(); }
  void setToolbar(const Ref<Toolbar>& toolbar);

  // The item's rectangle (items are centred as a group); none when the toolbar has no such item.
  std::optional<Rect> rectForItem(const std::string& identifier) const;

  bool isFlipped() const override { return true; }
  void drawRect(Rect dirtyRect) override;
  void mouseDown(const Event& event) override;

  std::string className() const override { return "pal::ToolbarView"; }

 private:
  Rect rectForItemAtIndex(std::size_t index, std::size_t count) const;

  Weak<Toolbar> toolbar_;
};

}  // namespace pal
