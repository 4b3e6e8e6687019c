/*
 * Draws one menu row out of sublayers: icon, title, subtitle, tick and submenu arrow. The layers
 * are made on first use and stay attached; setters store a value, update the layer and call
 * layoutSubLayer, which decides what is hidden and where the rest goes. Highlight and enabled
 * state are kept apart from the layout and change colours, images and opacity. A click ends in the
 * platform item's action, whose target is the KVPPlayerMenuItem that owns the row.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemView.h"

#include <cmath>
#include <utility>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/dispatch/MainThread.h"
#include "pal/ui/Window.h"

namespace {

constexpr char kTitleColor[] = "00070D";
constexpr char kGreyColor[] = "6D6F73";
constexpr char kHighlightColor[] = "#0096FF";
constexpr double kFontSize = 14;
constexpr double kIconSide = 20;
// The 20 point icon plus a gap of 10 before the title.
constexpr double kIconAdvance = 30;

pal::Color hexColor(const char* hex) {
  return Additionals::colorWithHexString(hex).value_or(pal::Color::blackColor());
}

// Headless there is no screen; one pixel per point, as a window of scale 1 draws.
double mainScreenBackingScaleFactor() {
  return 1;
}

// Places a layer of its own size at the right of what is placed, centred vertically; right moves left.
void placeAtRight(pal::Layer& layer, double& right, double height) {
  const pal::Rect frame = layer.frame();
  right = std::trunc(right - frame.size.width);
  layer.setFrame({{right, (height - frame.size.height) * 0.5}, frame.size});
}

}  // namespace

KVPPlayerMenuItemView::KVPPlayerMenuItemView(pal::Rect frame) : pal::View(frame) {
  // The host layer has to exist before any getter below runs, since each adds its new sublayer to
  // it.
  setLayer(pal::Layer::make());
  setWantsLayer(true);
}

const pal::Ref<pal::Layer>& KVPPlayerMenuItemView::imageLayer() {
  if (!imageLayer_) {
    imageLayer_ = pal::Layer::make();
    imageLayer_->setContentsGravity(pal::ContentsGravity::ResizeAspect);
    imageLayer_->setContentsScale(mainScreenBackingScaleFactor());
    layer()->addSublayer(imageLayer_);
  }
  return imageLayer_;
}

const pal::Ref<pal::Layer>& KVPPlayerMenuItemView::rightImageLayer() {
  if (!rightImageLayer_) {
    rightImageLayer_ = pal::Layer::make();
    rightImageLayer_->setContentsGravity(pal::ContentsGravity::ResizeAspect);
    rightImageLayer_->setContentsScale(mainScreenBackingScaleFactor());
    rightImageLayer_->setFrame({0, 0, 16, 16});
    rightImageLayer_->setContents(KVPBundleImage::imageNamed("ico_settings_arrow_normal"));
    layer()->addSublayer(rightImageLayer_);
  }
  return rightImageLayer_;
}

const pal::Ref<pal::TextLayer>& KVPPlayerMenuItemView::selectedLayer() {
  if (!selectedLayer_) {
    selectedLayer_ = pal::TextLayer::make();
    selectedLayer_->setFrame({0, 0, 16, 16});
    selectedLayer_->setContentsGravity(pal::ContentsGravity::ResizeAspect);
    selectedLayer_->setContents(KVPBundleImage::imageNamed("ico_Popou_Selectiont_normal"));
    // Hidden until a layout finds the row selected.
    selectedLayer_->setHidden(true);
    layer()->addSublayer(selectedLayer_);
  }
  return selectedLayer_;
}

// The new layer is already in the tree when it is returned; the caller keeps the reference so that
// it is made once.
pal::Ref<pal::TextLayer> KVPPlayerMenuItemView::makeTextLayer(const char* color) {
  auto text = pal::TextLayer::make();
  text->setContentsScale(mainScreenBackingScaleFactor());
  text->setForegroundColor(hexColor(color));
  text->setTruncationMode(pal::TextLayerTruncation::End);
  text->setAlignmentMode(pal::TextLayerAlignment::Left);
  text->setFont(pal::Font::systemFont(kFontSize));
  text->setFontSize(kFontSize);
  layer()->addSublayer(text);
  return text;
}

const pal::Ref<pal::TextLayer>& KVPPlayerMenuItemView::titleLayer() {
  if (!titleLayer_) {
    titleLayer_ = makeTextLayer(kTitleColor);
  }
  return titleLayer_;
}

const pal::Ref<pal::TextLayer>& KVPPlayerMenuItemView::subTitleLayer() {
  if (!subTitleLayer_) {
    subTitleLayer_ = makeTextLayer(kGreyColor);
  }
  return subTitleLayer_;
}

void KVPPlayerMenuItemView::setTitleColor(const char* color) {
  titleLayer()->setForegroundColor(hexColor(color));
  setNeedsDisplay(true);
}

void KVPPlayerMenuItemView::updateHighlightState(bool highlighted) {
  // Stored before the early return, because setEnable reads it to choose the title colour even if
  // the row was disabled when the highlight moved.
  highlighted_ = highlighted;
  // A disabled row takes no blue fill, and its grey title from setEnable is left untouched.
  if (!enable_) {
    layer()->setBackgroundColor(pal::Color::clearColor());
    setNeedsDisplay(true);
    return;
  }
  layer()->setBackgroundColor(highlighted ? hexColor(kHighlightColor) : pal::Color::clearColor());
  rightImageLayer()->setContents(
      KVPBundleImage::imageNamed(highlighted ? "ico_Popout_arrow_hover" : "ico_Popout_arrow_normal"));
  // Rows without a separate highlight image keep their normal icon on the blue fill.
  imageLayer()->setContents(highlighted && highlightImage_ ? highlightImage_ : image_);
  titleLayer()->setForegroundColor(highlighted ? pal::Color::whiteColor() : hexColor(kTitleColor));
  selectedLayer()->setContents(
      KVPBundleImage::imageNamed(highlighted ? "ico_Popou_Selectiont_hover" : "ico_Popou_Selectiont_normal"));
  setNeedsDisplay(true);
}

void KVPPlayerMenuItemView::setEnable(bool enable) {
  enable_ = enable;
  // An enabled row takes the title colour of its highlight state: white only on the blue fill, so that a
  // row enabled while its menu is shown keeps a readable title.
  if (!enable) {
    setTitleColor(kGreyColor);
  } else if (highlighted_) {
    titleLayer()->setForegroundColor(pal::Color::whiteColor());
  } else {
    setTitleColor(kTitleColor);
  }
  // The icon has no grey variant here, so it is dimmed to half opacity instead.
  imageLayer()->setOpacity(enable ? 1.0 : 0.5);
  setNeedsDisplay(true);
}

void KVPPlayerMenuItemView::viewDidMoveToWindow() {
  pal::View::viewDidMoveToWindow();
  // Clears a highlight left from the last time the row was shown.
  updateHighlightState(false);
  // The row is filled before menuItem() attaches it to its platform item, so earlier layouts may
  // have found no item and hidden the arrow. This pass takes the submenu into account.
  layoutSubLayer();
}

// Works inwards from both sides: the icon moves the left edge, then arrow, tick and subtitle move
// the right one, and the title gets what is left. For example, with edges at 10 and 140, an icon
// moves the left to 40, a 16 point tick moves the right to 124 and a subtitle 40.5 wide moves it
// to 83, leaving 43 points for the title.
void KVPPlayerMenuItemView::layoutSubLayer() {
  const double width = frame().size.width;
  const double height = frame().size.height;
  double x = std::trunc(pandding_.left);
  double right = width - pandding_.right;

  // Calling the getter first guarantees the layer exists, which is why the member can be used
  // directly below; the other layers follow the same pattern.
  imageLayer()->setHidden(!image_);
  if (image_) {
    imageLayer_->setFrame({x, (height - kIconSide) * 0.5, kIconSide, kIconSide});
    x = std::trunc(x + kIconAdvance);
  }
  right = std::trunc(right);

  const auto item = KVPMenuAdditions::enclosingMenuItem(*this);
  // A row with no enclosing item counts as having no submenu.
  const bool hasSubmenu = item && item->hasSubmenu();
  rightImageLayer()->setHidden(!hasSubmenu);
  if (hasSubmenu) {
    placeAtRight(*rightImageLayer_, right, height);
  }
  selectedLayer()->setHidden(!selected_);
  if (selected_) {
    placeAtRight(*selectedLayer_, right, height);
  }
  subTitleLayer()->setHidden(subTitle_.empty());
  if (!subTitle_.empty()) {
    placeAtRight(*subTitleLayer_, right, height);
  }
  titleLayer()->setHidden(title_.empty());
  if (!title_.empty()) {
    const double room = right - x;
    // The full title becomes the tooltip just when it will be cut off. The comparison needs the
    // measured width, as the layer's frame is about to be set to the available room.
    toolTip_ = titleWidth_ > room ? std::optional<std::string>(title_) : std::nullopt;
    // The height comes from the frame that applyTitle gave the layer, so the text has to be
    // measured before it is laid out.
    const double titleHeight = titleLayer_->frame().size.height;
    titleLayer_->setFrame({x, (height - titleHeight) * 0.5, room, titleHeight});
  }
  setNeedsDisplay(true);
}

void KVPPlayerMenuItemView::setImage(pal::Ref<pal::Image> image) {
  image_ = std::move(image);
  imageLayer()->setContents(image_);
  layoutSubLayer();
}

void KVPPlayerMenuItemView::setTitle(std::string title) {
  title_ = std::move(title);
  // Keeps the platform item's title the same as the drawn one; a row not yet attached skips this.
  if (auto item = KVPMenuAdditions::enclosingMenuItem(*this)) {
    item->setTitle(title_);
  }
  // On the main thread the title applies at once, also while the view is still being made (before any
  // shared owner exists).
  if (pal::MainThread::isCurrent()) {
    applyTitle();
    return;
  }
  // The posted call reads title_ when it runs, not when it is posted, so after several quick
  // changes the latest title is the one applied.
  pal::MainThread::post(std::static_pointer_cast<KVPPlayerMenuItemView>(shared_from_this()),
                        [](KVPPlayerMenuItemView& self) { self.applyTitle(); });
}

void KVPPlayerMenuItemView::applyTitle() {
  auto& text = titleLayer();
  text->setString(title_);
  const pal::Size size = text->preferredFrameSize();
  // Saved here because the layout overwrites the frame's width with the room available.
  titleWidth_ = size.width;
  text->setFrame({{0, 0}, size});
  layoutSubLayer();
}

void KVPPlayerMenuItemView::setSubTitle(std::string subTitle) {
  subTitle_ = std::move(subTitle);
  auto& text = subTitleLayer();
  text->setString(subTitle_);
  // The natural size is set before the layout, which places the subtitle by its width. An empty
  // subtitle is hidden there and takes no room.
  text->setFrame({{0, 0}, text->preferredFrameSize()});
  layoutSubLayer();
}

void KVPPlayerMenuItemView::setDataReportActionName(const std::string& name) {
  MZRDataReportResponder::setDataReportActionName(shared_from_this(), name);
  // The name is also given to the platform item if the row is attached to one at the time of the
  // call.
  if (auto item = KVPMenuAdditions::enclosingMenuItem(*this)) {
    MZRDataReportResponder::setDataReportActionName(item, name);
  }
}

void KVPPlayerMenuItemView::mouseUp(const pal::Event& /*event*/) {
  const auto item = KVPMenuAdditions::enclosingMenuItem(*this);
  // A row with a submenu has no action of its own to send. Both enabled flags are checked, since
  // the item and the view each keep one.
  if (!item || item->hasSubmenu() || !item->isEnabled() || !enable_) {
    return;
  }
  if (auto* menu = item->menu()) {
    // Tracking is cancelled before the action is sent, so the action does not run while the menu
    // is still being tracked.
    KVPDesktop::current()->cancelMenuTracking(*menu);
  }
  item->performAction();
}
