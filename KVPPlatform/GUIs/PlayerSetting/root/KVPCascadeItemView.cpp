/*
 * Builds a row from an item and turns clicks on it into one action. Setting an item decides on the
 * arrow, then passes title and image through their setters, which each end in layoutControls,
 * where the label and icon join the view tree and the parts are placed. A press on the row and the
 * arrow's own handler both finish in clickEnterButton, which sends the action to the target.
 * Hovering only changes a flag that drawRect reads.
 */
#include "KVPPlatform/GUIs/PlayerSetting/root/KVPCascadeItemView.h"

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "pal/ui/Font.h"
#include "pal/ui/GraphicsContext.h"

KVPCascadeItemView::KVPCascadeItemView(std::string title, pal::Ref<pal::Image> image)
    : KVPCascadeItemView(KVPCascadeItem::cascadeItemWithTitle(std::move(title), std::move(image))) {}

KVPCascadeItemView::KVPCascadeItemView(pal::Ref<KVPCascadeItem> item) : pal::Control(defaultFrame()) {
  setCascadeItem(std::move(item));
}

void KVPCascadeItemView::setCascadeItem(pal::Ref<KVPCascadeItem> item) {
  cascadeItem_ = std::move(item);
  // The arrow is settled before title and image, whose setters lay it out too. An item without a
  // page only detaches the arrow; the button is kept, so a reused row can show it again.
  if (cascadeItem_ && cascadeItem_->contentViewController()) {
    if (enterButton()->superview() != this) {
      addSubview(enterButton());
    }
  } else if (enterButton_) {
    enterButton_->removeFromSuperview();
  }
  setTitle(cascadeItem_ ? cascadeItem_->title() : std::string());
  setImage(cascadeItem_ ? cascadeItem_->image() : nullptr);
}

std::string KVPCascadeItemView::title() const {
  return titleLabel_ ? titleLabel_->stringValue() : std::string();
}

void KVPCascadeItemView::setTitle(const std::string& title) {
  titleLabel()->setStringValue(title);
  layoutControls();
}

pal::Ref<pal::Image> KVPCascadeItemView::image() const {
  return imageView_ ? imageView_->image() : nullptr;
}

void KVPCascadeItemView::setImage(pal::Ref<pal::Image> image) {
  // Dropping the view, not just its picture, lets layoutControls start the title at the right
  // inset alone instead of after an empty icon.
  if (!image) {
    if (imageView_) {
      imageView_->removeFromSuperview();
      imageView_.reset();
    }
  } else {
    imageView()->setImage(std::move(image));
  }
  layoutControls();
}

void KVPCascadeItemView::setImageEdgeInsets(pal::EdgeInsets insets) {
  imageEdgeInsets_ = insets;
  layoutControls();
}

const pal::Ref<pal::ImageView>& KVPCascadeItemView::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<pal::ImageView>();
  }
  return imageView_;
}

const pal::Ref<pal::TextField>& KVPCascadeItemView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = pal::TextField::labelWithString("");
    titleLabel_->setDrawsBackground(false);
    titleLabel_->setTextColor(pal::Color::whiteColor());
    titleLabel_->setFont(pal::Font::systemFont(14));
  }
  return titleLabel_;
}

const pal::Ref<MZRHoverButton>& KVPCascadeItemView::enterButton() {
  if (!enterButton_) {
    enterButton_ = std::make_shared<MZRHoverButton>(pal::Rect(0, 0, 16, 16));
    enterButton_->setBordered(false);
    enterButton_->setButtonType(pal::ButtonType::MomentaryChange);
    enterButton_->setTitle("");
    // The row owns its button, so the button never acts after the row has gone.
    enterButton_->setActionHandler([this](pal::Control&) { clickEnterButton(); });
    auto hover = KVPBundleImage::imageNamed("ico_settings_arrow_hover");
    auto normal = KVPBundleImage::imageNamed("ico_settings_arrow_normal");
    enterButton_->setFourStatusImages({hover, hover, normal, normal});
  }
  return enterButton_;
}

void KVPCascadeItemView::clickEnterButton() {
  // The local reference keeps the receiver alive while it performs the action. With no target the
  // cast yields null and nothing is sent.
  const pal::Ref<pal::Object> receiver = target();
  auto* answering = dynamic_cast<pal::ActionTarget*>(receiver.get());
  if (answering && !action().empty()) {
    answering->performAction(action(), *this);
  }
}

// Centres the parts vertically and places them from the left, the arrow from the right. With the
// default insets, a 20 x 20 icon in a 150 x 36 row sits at (17, 8) and the title starts at 17 + 20
// + 13 = 50; without an icon it starts at 13. The 16-point arrow sits at x = 150 - 16 - 10 = 124.
void KVPCascadeItemView::layoutControls() {
  const double height = frame().size.height;
  double titleX = imageEdgeInsets_.right;
  if (imageView_) {
    const pal::Ref<pal::Image> icon = imageView_->image();
    const double w = icon ? icon->width() : 0;
    const double h = icon ? icon->height() : 0;
    if (!imageView_->superview()) {
      addSubview(imageView_);
    }
    imageView_->setFrame({imageEdgeInsets_.left, (height - h) / 2, w, h});
    titleX = imageView_->frame().maxX() + imageEdgeInsets_.right;
  }
  const pal::Ref<pal::TextField>& label = titleLabel();
  if (!label->superview()) {
    addSubview(label);
  }
  const pal::Size fitted = label->intrinsicContentSize();
  label->setFrame({titleX, (height - fitted.height) / 2, fitted.width, fitted.height});
  if (enterButton_) {
    const pal::Size button = enterButton_->frame().size;
    enterButton_->setFrameOrigin({bounds().maxX() - button.width - 10, bounds().midY() - button.height / 2});
  }
}

bool KVPCascadeItemView::contains(const pal::Event& event) const {
  const pal::Point p = convertPointFromView(event.locationInWindow(), nullptr);
  const pal::Rect b = bounds();
  // The far edges are excluded: in a row 150 wide, x = 149.9 is inside and x = 150 is not, so
  // neighbouring rows never both claim a point.
  return p.x >= b.origin.x && p.y >= b.origin.y && p.x < b.maxX() && p.y < b.origin.y + b.size.height;
}

pal::View* KVPCascadeItemView::hitTest(pal::Point pointInSuperview) {
  pal::View* hit = pal::Control::hitTest(pointInSuperview);
  // Claiming hits on the label and icon brings the press and its release to this row's mouse
  // handlers.
  if (hit && wholeResponsable_ && hit != enterButton_.get()) {
    return this;
  }
  return hit;
}

void KVPCascadeItemView::mouseDown(const pal::Event& /*event*/) {
  // The release is awaited instead of tracked: only where it lands decides.
  awaitingMouseUp_ = wholeResponsable_;
}

void KVPCascadeItemView::mouseUp(const pal::Event& event) {
  if (!awaitingMouseUp_) {
    return;
  }
  // Cleared before the position is checked, so a release outside uses up the press and sends
  // nothing.
  awaitingMouseUp_ = false;
  if (contains(event)) {
    clickEnterButton();
  }
}

void KVPCascadeItemView::setHoverd(bool hoverd) {
  if (hoverd_ == hoverd) {
    return;
  }
  hoverd_ = hoverd;
  setNeedsDisplay(true);
}

void KVPCascadeItemView::drawRect(pal::Rect dirtyRect) {
  // Filled before the base draws, so that the base's drawing lands on top of the colour.
  if (hoverd_) {
    if (pal::GraphicsContext* context = pal::GraphicsContext::current()) {
      context->setFillColor(KVPPlayerSettingLayouts::colorWithHex("#0096FF"));
      context->fillRect(dirtyRect);
    }
  }
  pal::Control::drawRect(dirtyRect);
}
