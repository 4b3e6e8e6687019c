#pragma once
// KVPCascadeItemView: the row view of the effects panel's root list: icon, title and an arrow button at the
// right for a row that opens a page. A click released inside the row (or on the arrow) sends the row's
// action to its target with the row as sender; the row fills itself with "#0096FF" while hovered.
// Main thread only.

#include "KVPPlatform/GUIs/PlayerSetting/root/KVPCascadeItem.h"
#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/View/MZRTrackingObject.h"
#include "pal/ui/Control.h"
#include "pal/ui/ImageView.h"
#include "pal/ui/TextField.h"

// Top, left, bottom, right: the left inset places the icon, the right one is the gap before the title.
inline constexpr pal::EdgeInsets kKVPCascadeItemViewDefaultImageEdgeInsets{0, 17, 0, 13};

class KVPCascadeItemView : public pal::Control, public MZRTrackingObject {
 public:
  static pal::Rect defaultFrame() { return {0, 0, 150, 36}; }
  static constexpr const char* kEnterAction = "clickEnterButton:";

  // A row for a new item without a page.
  KVPCascadeItemView(std::string title, pal::Ref<pal::Image> image);
  explicit KVPCascadeItemView(pal::Ref<KVPCascadeItem> item);

  const pal::Ref<KVPCascadeItem>& cascadeItem() const { return cascadeItem_; }
  // Shows the item: the arrow only for an item with a page, then its title and icon.
  void setCascadeItem(pal::Ref<KVPCascadeItem> item);
  std::string title() const;
  void setTitle(const std::string& title);
  pal::Ref<pal::Image> image() const;
  // No image drops the icon view; the next image makes a new one.
  void setImage(pal::Ref<pal::Image> image);

  bool wholeResponsable() const { return wholeResponsable_; }
  void setWholeResponsable(bool value) { wholeResponsable_ = value; }
  bool hoverd() const { return hoverd_; }
  pal::EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
  void setImageEdgeInsets(pal::EdgeInsets insets);

  // Made on first use.
  const pal::Ref<pal::ImageView>& imageView();
  const pal::Ref<pal::TextField>& titleLabel();
  const pal::Ref<MZRHoverButton>& enterButton();

  // Sends action() to target() with this row, when both are set and the target answers the action.
  void clickEnterButton();
  void layoutControls();

  // With wholeResponsable the press waits for its release, which opens the row when it lies inside it;
  // without, presses are ignored (the base gets none).
  void mouseDown(const pal::Event& event) override;
  // With wholeResponsable a press on the icon or the title is the row's own; the arrow keeps its presses.
  pal::View* hitTest(pal::Point pointInSuperview) override;
  void mouseUp(const pal::Event& event) override;
  void mouseHovered(const pal::Event& /*event*/) override { setHoverd(true); }
  void mouseUnhoverd(const pal::Event& /*event*/) override { setHoverd(false); }
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "KVPCascadeItemView"; }

 private:
  void setHoverd(bool hoverd);
  bool contains(const pal::Event& event) const;

  pal::Ref<KVPCascadeItem> cascadeItem_;
  bool wholeResponsable_ = true;
  bool hoverd_ = false;
  bool awaitingMouseUp_ = false;
  pal::EdgeInsets imageEdgeInsets_ = kKVPCascadeItemViewDefaultImageEdgeInsets;
  pal::Ref<pal::ImageView> imageView_;
  pal::Ref<pal::TextField> titleLabel_;
  pal::Ref<MZRHoverButton> enterButton_;
};
