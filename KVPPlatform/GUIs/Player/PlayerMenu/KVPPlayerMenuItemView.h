#pragma once
// KVPPlayerMenuItemView: one row of the player's context menu, drawn with layers: an optional icon, the
// title, and at the right a submenu arrow, a tick and an optional subtitle. It restyles itself when
// highlighted or disabled and performs its menu item's action itself on mouse-up. Main thread only, except
// setTitle, which moves its layer work to the main thread.

#include <optional>
#include <string>

#include "pal/ui/Layer.h"
#include "pal/ui/TextLayer.h"
#include "pal/ui/TrackingArea.h"
#include "pal/ui/View.h"

// Inner margins of a row.
struct KVPEdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

class KVPPlayerMenuItemView : public pal::View {
 public:
  explicit KVPPlayerMenuItemView(pal::Rect frame);

  // Restyles the row for the pointer being over it (true) or not; a disabled row only clears its background.
  void updateHighlightState(bool highlighted);
  bool enable() const { return enable_; }
  // Greys the title and half-fades the icon when off; background and layout stay.
  void setEnable(bool enable);
  // Returns the row to its normal look and lays it out again each time it enters or leaves a window.
  void viewDidMoveToWindow() override;
  // Places the part layers in the row.
  void layoutSubLayer();

  const pal::Ref<pal::Image>& image() const { return image_; }
  void setImage(pal::Ref<pal::Image> image);
  // Shown in place of image while highlighted; takes effect at the next highlight change.
  const pal::Ref<pal::Image>& highlightImage() const { return highlightImage_; }
  void setHighlightImage(pal::Ref<pal::Image> image) { highlightImage_ = std::move(image); }
  const std::string& title() const { return title_; }
  // Also titles the enclosing menu item.
  void setTitle(std::string title);
  const std::string& subTitle() const { return subTitle_; }
  void setSubTitle(std::string subTitle);
  // The tick; takes effect at the next layout.
  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  const KVPEdgeInsets& pandding() const { return pandding_; }
  void setPandding(KVPEdgeInsets insets) { pandding_ = insets; }
  // Kept for subclasses; the row installs no tracking area itself.
  const pal::Ref<pal::TrackingArea>& trackingArea() const { return trackingArea_; }
  void setTrackingArea(pal::Ref<pal::TrackingArea> area) { trackingArea_ = std::move(area); }
  // The full title while the title is cut at its end, else none.
  const std::optional<std::string>& toolTip() const { return toolTip_; }

  // The usage-report action name, on the row and on its enclosing menu item.
  void setDataReportActionName(const std::string& name);

  // The part layers, made on first use.
  const pal::Ref<pal::Layer>& imageLayer();
  const pal::Ref<pal::Layer>& rightImageLayer();
  const pal::Ref<pal::TextLayer>& titleLayer();
  const pal::Ref<pal::TextLayer>& subTitleLayer();
  const pal::Ref<pal::TextLayer>& selectedLayer();
  void setImageLayer(pal::Ref<pal::Layer> layer) { imageLayer_ = std::move(layer); }
  void setRightImageLayer(pal::Ref<pal::Layer> layer) { rightImageLayer_ = std::move(layer); }
  void setTitleLayer(pal::Ref<pal::TextLayer> layer) { titleLayer_ = std::move(layer); }
  void setSubTitleLayer(pal::Ref<pal::TextLayer> layer) { subTitleLayer_ = std::move(layer); }
  void setSelectedLayer(pal::Ref<pal::TextLayer> layer) { selectedLayer_ = std::move(layer); }

  // Performs the enclosing item's action when it is enabled and has no submenu, closing the menu first.
  void mouseUp(const pal::Event& event) override;

  std::string className() const override { return "KVPPlayerMenuItemView"; }

 private:
  pal::Ref<pal::TextLayer> makeTextLayer(const char* hexColor);
  void applyTitle();
  void setTitleColor(const char* hexColor);

  bool selected_ = false;
  bool enable_ = true;
  bool highlighted_ = false;
  pal::Ref<pal::Image> image_;
  pal::Ref<pal::Image> highlightImage_;
  std::string title_;
  std::string subTitle_;
  double titleWidth_ = 0;  // natural width of the title, measured when it was set
  std::optional<std::string> toolTip_;
  pal::Ref<pal::Layer> imageLayer_;
  pal::Ref<pal::Layer> rightImageLayer_;
  pal::Ref<pal::TextLayer> titleLayer_;
  pal::Ref<pal::TextLayer> subTitleLayer_;
  pal::Ref<pal::TextLayer> selectedLayer_;
  pal::Ref<pal::TrackingArea> trackingArea_;
  KVPEdgeInsets pandding_{0, 15, 0, 10};
};
