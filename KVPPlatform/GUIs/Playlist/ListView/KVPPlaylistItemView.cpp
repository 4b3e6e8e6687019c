/*
 * Draws one playlist entry with layers that are made on first use and placed in updateLayer(), the
 * one place where the view model's state becomes visible. Model changes, hovering and reuse don't
 * touch the layout themselves; they record state and ask for a redraw. The model is observed only
 * while the cell is in a window, and its notifications are passed to the main thread first.
 * Hovering also adds the play button, which shares the cell's target and action. Presses go past
 * the cell to the next responder.
 */
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistItemView.h"

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/MainThread.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Window.h"

namespace {

constexpr double kBadgeHeight = 30;
constexpr double kCornerRadius = 4;

// Text that doesn't parse as a colour gives a clear one, so a bad value draws nothing instead of
// failing.
pal::Color hexColor(std::string_view hex) {
  return Additionals::colorWithHexString(hex).value_or(pal::Color::clearColor());
}

std::vector<pal::Color> brandGradient() {
  return {hexColor("#5B4DFF"), hexColor("#0DC2FF")};
}

// Puts the layer into the parent unless it is there already (so its place among its siblings stays).
void attach(const pal::Ref<pal::Layer>& layer, pal::Layer& parent) {
  // Adding a layer again would move it to the top of its siblings, and updateLayer() calls this on
  // each redraw.
  if (layer->superlayer() != &parent) {
    parent.addSublayer(layer);
  }
}

// Resetting the reference matters as much as removing the layer: the getters build a layer only
// when the reference is null, so the next call starts from the default look.
void detachAndDrop(pal::Ref<pal::Layer>& layer) {
  if (layer) {
    layer->removeFromSuperlayer();
    layer.reset();
  }
}

// A Ref to a text or gradient layer can't bind to the non-const Ref<Layer>& above, so those types
// need this template.
template <class T>
void detachAndDrop(pal::Ref<T>& layer) {
  if (layer) {
    layer->removeFromSuperlayer();
    layer.reset();
  }
}

}  // namespace

KVPPlaylistItemView::KVPPlaylistItemView(pal::Rect frame) : pal::Control(frame) {
  setWantsLayer(true);
}

KVPPlaylistItemView::~KVPPlaylistItemView() {
  // Ends the observations while the model they were made on is still held.
  modelObservations_.clear();
}

void KVPPlaylistItemView::setViewModel(pal::Ref<KVPPlaylistItemViewModel> model) {
  if (model == viewModel_) {
    return;
  }
  // The old model has to be let go of first: addModelKVO() returns at once while the observed flag
  // is set, and the new model would stay unwatched.
  removeModelKVO();
  viewModel_ = std::move(model);
  // Outside a window the model is only stored; viewDidMoveToWindow() starts the observation later.
  if (window()) {
    addModelKVO();
  }
  setNeedsDisplay(true);
}

void KVPPlaylistItemView::setHoverd(bool hovered) {
  if (hovered == hoverd_) {
    return;
  }
  hoverd_ = hovered;
  setNeedsDisplay(true);
}

void KVPPlaylistItemView::setTarget(const pal::Ref<pal::Object>& target) {
  pal::Control::setTarget(target);
  if (playButton_) {
    playButton_->setTarget(target);
  }
}

void KVPPlaylistItemView::setAction(std::string action) {
  // The button gets its copy before the string is moved into the base class. A button that doesn't
  // exist yet picks up the action in playButton().
  if (playButton_) {
    playButton_->setAction(action);
  }
  pal::Control::setAction(std::move(action));
}

void KVPPlaylistItemView::addModelKVO() {
  // The flag makes repeated calls harmless, as both setViewModel() and viewDidMoveToWindow() may
  // ask for the observation.
  if (viewModelObservered_ || !viewModel_) {
    return;
  }
  // The handlers hold the cell weakly because the cell owns their tokens, and a notification may
  // still be on its way to the main thread when the cell goes.
  pal::Weak<KVPPlaylistItemView> weak = sharedFrom<KVPPlaylistItemView>();
  for (const char* key : {KVPPlaylistItemViewModelThumbnailKey, KVPPlaylistItemViewModelDurationKey,
                          KVPPlaylistItemViewModelProgressKey, KVPPlaylistItemViewModelIsPlayingKey,
                          KVPPlaylistItemViewModelIsSelectedKey}) {
    modelObservations_.push_back(viewModel_->addObserver(
        key, pal::KeyValueObservingOptionNew,
        [weak](pal::Object&, const std::string&, const pal::KeyValueChange&) {
          pal::MainThread::run(weak, [](KVPPlaylistItemView& self) { self.modelDidChange(); });
        }));
  }
  viewModelObservered_ = true;
}

void KVPPlaylistItemView::removeModelKVO() {
  if (!viewModelObservered_) {
    return;
  }
  modelObservations_.clear();
  viewModelObservered_ = false;
}

void KVPPlaylistItemView::modelDidChange() {
  setNeedsDisplay(true);
}

// Leaving the window ends the observation and clears the tool tip, so a cell that isn't shown does
// no work for model changes.
void KVPPlaylistItemView::viewDidMoveToWindow() {
  if (window()) {
    addModelKVO();
  } else {
    removeModelKVO();
    removeAllToolTips();
  }
}

// Drops the layers instead of resetting them one property at a time. This matters most for the
// thumbnail: updateLayer() replaces its contents only when the model has a picture, so a kept
// layer would show the previous entry's. The view model stays until setViewModel() brings another.
void KVPPlaylistItemView::prepareForReuse() {
  detachAndDrop(selectionLayer_);
  detachAndDrop(playingIdentifierLayer_);
  detachAndDrop(thumbnailTextLayer_);
  detachAndDrop(thumbnailLayer_);
  detachAndDrop(titleLayer_);
  detachAndDrop(titleBackgroundLayer_);
  detachAndDrop(progressInnerLayer_);
  detachAndDrop(progressLayer_);
  hoverd_ = false;
  removeAllToolTips();
  setNeedsDisplay(true);
}

// pal::Control would track the press with the cell's own pal::Cell and keep it; the responder's default
// hands it to the next responder, the grid's matrix view.
void KVPPlaylistItemView::mouseDown(const pal::Event& event) {
  pal::Responder::mouseDown(event);
}

void KVPPlaylistItemView::mouseDragged(const pal::Event& event) {
  pal::Responder::mouseDragged(event);
}

void KVPPlaylistItemView::mouseUp(const pal::Event& event) {
  pal::Responder::mouseUp(event);
}

void KVPPlaylistItemView::mouseHovered(const pal::Event&) {
  const auto& button = playButton();
  // A button that already has a superview is left where it is, so repeated hover events don't add
  // it again.
  if (!button->superview()) {
    const pal::Rect thumbnail = thumbnailLayer()->frame();
    const pal::Size size = button->frame().size;
    // The centre is taken from the layout before hovering but suits both: going from W - 14 to W
    // wide lowers the thumbnail's centre by 7 / 1.35, about 5.19, and losing the top margin raises
    // it by 5.
    button->setFrameOrigin({thumbnail.midX() - size.width / 2, thumbnail.midY() - size.height / 2});
    addSubview(button);
  }
  setHoverd(true);
}

void KVPPlaylistItemView::mouseUnhoverd(const pal::Event&) {
  // Uses the field and not playButton(), which would build a button just to remove it.
  if (playButton_) {
    playButton_->removeFromSuperview();
  }
  setHoverd(false);
}

std::optional<std::string> KVPPlaylistItemView::stringForToolTip(pal::Point point) const {
  if (!titleLayer_ || !viewModel_ || !titleLayer_->frame().containsPoint(point)) {
    return std::nullopt;
  }
  return viewModel_->title();
}

void KVPPlaylistItemView::removeAllToolTips() {
  toolTipRect_.reset();
  // With this value in place the next updateLayer() registers the title's rectangle again.
  toolTipTag_ = kNoToolTip;
}

double KVPPlaylistItemView::backingScale() const {
  // A cell outside a window has no screen to ask and counts as scale 1.
  const pal::Window* w = window();
  return w ? w->backingScaleFactor() : 1;
}

// ---- Layers ----

const pal::Ref<pal::Layer>& KVPPlaylistItemView::selectionLayer() {
  if (!selectionLayer_) {
    selectionLayer_ = pal::Layer::make();
    selectionLayer_->setCornerRadius(kCornerRadius);
    selectionLayer_->setBorderWidth(1);
    selectionLayer_->setBorderColor(hexColor("#0096FF"));
  }
  return selectionLayer_;
}

const pal::Ref<pal::Layer>& KVPPlaylistItemView::thumbnailLayer() {
  if (!thumbnailLayer_) {
    thumbnailLayer_ = pal::Layer::make();
    thumbnailLayer_->setContents(KVPBundleImage::imageNamed("img_list_default"));
    thumbnailLayer_->setContentsGravity(pal::ContentsGravity::ResizeAspectFill);
    thumbnailLayer_->setBackgroundColor(pal::Color::blackColor());
    thumbnailLayer_->setMasksToBounds(true);
  }
  return thumbnailLayer_;
}

const pal::Ref<pal::TextLayer>& KVPPlaylistItemView::thumbnailTextLayer() {
  if (!thumbnailTextLayer_) {
    thumbnailTextLayer_ = pal::TextLayer::make();
    thumbnailTextLayer_->setBackgroundColor(pal::Color::blackColor().withAlphaComponent(0.4));
    thumbnailTextLayer_->setCornerRadius(2);
    thumbnailTextLayer_->setFontSize(12);
    thumbnailTextLayer_->setForegroundColor(pal::Color::whiteColor());
    thumbnailTextLayer_->setAlignmentMode(pal::TextLayerAlignment::Center);
    // With the anchor in the corner, a change of width extends the overlay to the right and leaves
    // its origin in place.
    thumbnailTextLayer_->setAnchorPoint({0, 0});
    thumbnailTextLayer_->setFrame({6, 8, 0, 18});
    thumbnailTextLayer_->setAutoresizingMask(pal::LayerMaxXMargin | pal::LayerMaxYMargin);
  }
  return thumbnailTextLayer_;
}

const pal::Ref<pal::GradientLayer>& KVPPlaylistItemView::playingIdentifierLayer() {
  if (playingIdentifierLayer_) {
    return playingIdentifierLayer_;
  }
  auto badge = pal::GradientLayer::make();
  badge->setColors(brandGradient());
  badge->setLocations(std::vector<double>{0, 1});
  badge->setStartPoint({0, 0.5});
  badge->setEndPoint({1, 0.5});
  // updateLayer() makes the badge before it gives the thumbnail its frame, so the width set below
  // can be out of date, or 0 on a new thumbnail; this mask lets it follow.
  badge->setAutoresizingMask(pal::LayerWidthSizable);
  badge->setFrame({0, 0, thumbnailLayer()->frame().size.width, kBadgeHeight});

  auto icon = pal::Layer::make();
  const auto image = KVPBundleImage::imageNamed("ico_nowplaying");
  icon->setContents(image);
  const pal::Size iconSize = image ? pal::Size{double(image->width()), double(image->height())} : pal::Size{};
  // The same inset is used on the left as above and below: a 16 high icon gets (30 - 16) / 2 = 7.
  const double inset = (kBadgeHeight - iconSize.height) / 2;
  icon->setFrame(pal::Rect{inset, inset, iconSize.width, iconSize.height}.integral());
  badge->addSublayer(icon);

  auto text = pal::TextLayer::make();
  text->setContentsScale(backingScale());
  pal::AttributedString playing(pal::Bundle::mainBundle()->localizedString("playing...", "", ""),
                                {pal::Font::systemFont(14), pal::Color::whiteColor(), {}});
  // Measured before the string is moved into the layer.
  const pal::Size textSize = playing.size();
  text->setAttributedString(std::move(playing));
  const pal::Rect iconFrame = icon->frame();
  // Adding the icon's x to its right edge repeats the left inset as the gap: a 16 wide icon at 7
  // ends at 23, and the text starts at 30.
  text->setFrame({iconFrame.origin.x + iconFrame.maxX(), (kBadgeHeight - textSize.height) / 2, textSize.width,
                  textSize.height});
  badge->addSublayer(text);

  playingIdentifierLayer_ = std::move(badge);
  return playingIdentifierLayer_;
}

const pal::Ref<pal::TextLayer>& KVPPlaylistItemView::titleLayer() {
  if (!titleLayer_) {
    titleLayer_ = pal::TextLayer::make();
    titleLayer_->setFontSize(14);
    titleLayer_->setFont(pal::Font::systemFont(14));
    titleLayer_->setTruncationMode(pal::TextLayerTruncation::Middle);
    titleLayer_->setWrapped(true);
  }
  return titleLayer_;
}

const pal::Ref<pal::Layer>& KVPPlaylistItemView::titleBackgroundLayer() {
  if (!titleBackgroundLayer_) {
    titleBackgroundLayer_ = pal::Layer::make();
    titleBackgroundLayer_->setBackgroundColor(pal::Color::whiteColor().withAlphaComponent(0.2));
  }
  return titleBackgroundLayer_;
}

const pal::Ref<pal::Layer>& KVPPlaylistItemView::progressLayer() {
  if (!progressLayer_) {
    progressLayer_ = pal::Layer::make();
    progressLayer_->setBackgroundColor(pal::Color::whiteColor().withAlphaComponent(0.5));
    const auto& fill = progressInnerLayer();
    // The anchor lies in the middle of the left edge, so the fill grows to the right from the
    // start of the bar.
    fill->setAnchorPoint({0, 0.5});
    fill->setFrame(progressLayer_->bounds());
    fill->setAutoresizingMask(pal::LayerHeightSizable);
    progressLayer_->addSublayer(fill);
  }
  return progressLayer_;
}

const pal::Ref<pal::GradientLayer>& KVPPlaylistItemView::progressInnerLayer() {
  if (!progressInnerLayer_) {
    progressInnerLayer_ = pal::GradientLayer::make();
    progressInnerLayer_->setCornerRadius(1);
    progressInnerLayer_->setColors(brandGradient());
    progressInnerLayer_->setLocations(std::vector<double>{0, 1});
    progressInnerLayer_->setStartPoint({0, 0.5});
    progressInnerLayer_->setEndPoint({1, 0.5});
  }
  return progressInnerLayer_;
}

const pal::Ref<pal::Button>& KVPPlaylistItemView::playButton() {
  if (playButton_) {
    return playButton_;
  }
  auto button = std::make_shared<pal::Button>();
  auto image = KVPBundleImage::imageNamed("ico_lis_playt_larg_normal");
  const pal::Size size = image ? pal::Size{double(image->width()), double(image->height())} : pal::Size{};
  button->setFrame({0, 0, size.width, size.height});
  button->setBordered(false);
  button->setButtonType(pal::ButtonType::MomentaryChange);
  button->setImage(std::move(image));
  button->setAlternateImage(KVPBundleImage::imageNamed("ico_lis_playt_large_highlight"));
  MZRDataReportResponder::setDataReportActionName(button, "点击播放");
  // The button starts with the cell's current target and action; later changes reach it through
  // setTarget() and setAction().
  button->setTarget(pal::Control::target());
  button->setAction(pal::Control::action());
  playButton_ = std::move(button);
  return playButton_;
}

// ---- Update ----

void KVPPlaylistItemView::updateLayer() {
  pal::Layer& cellLayer = *layer();
  const auto& thumbnail = thumbnailLayer();
  const auto& overlay = thumbnailTextLayer();
  const auto& title = titleLayer();
  const auto& titleBackground = titleBackgroundLayer();
  // The order of these calls fixes the stacking on the first update: the title lowest, its
  // background above it and the thumbnail over both. The overlay belongs to the thumbnail and
  // moves with it.
  attach(title, cellLayer);
  attach(titleBackground, cellLayer);
  attach(thumbnail, cellLayer);
  attach(overlay, *thumbnail);

  const bool playing = viewModel_ && viewModel_->isPlaying();
  if (playing) {
    attach(playingIdentifierLayer(), *thumbnail);
  } else {
    detachAndDrop(playingIdentifierLayer_);
  }

  if (viewModel_) {
    // A model without a picture leaves the contents as they are, which on a new layer is the
    // default image.
    if (auto image = viewModel_->thumbnail()) {
      thumbnail->setContents(std::move(image));
    }
    title->setString(viewModel_->title());
    if (auto text = viewModel_->thumbnailTitle()) {
      const double width = text->size().width;
      overlay->setAttributedString(std::move(*text));
      // The text is centred, so the extra 10 gives 5 on either side: a 40 wide text gets a 50 wide
      // overlay. The width was read before the text was moved away.
      overlay->setFrame({6, 8, width + 10, 18});
    }
  }

  const pal::Rect b = bounds();
  const double W = b.size.width;
  const double H = b.size.height;
  const double Y = b.origin.y;
  const double k = kThumbnailAspect;
  // Read before the branches below change it. Coming from the unhovered layout it is 4, and the
  // title's background then reaches 4 points up behind the thumbnail.
  const double previousRadius = thumbnail->cornerRadius();
  if (!hoverd_) {
    // The y axis points up, so the thumbnail hangs 5 below the top edge. In a 174 x 170 cell it is
    // 160 wide and about 118.5 high, starts at about y 46.5, and leaves the title some 31.5 below
    // it.
    const double tw = W - 14;
    const double th = tw / k;
    const pal::Rect thumbFrame{7, Y + H - th - 5, tw, th};
    thumbnail->setFrame(thumbFrame.integral());
    thumbnail->setCornerRadius(kCornerRadius);
    title->setFrame(pal::Rect{7, 0, W - 14, H - th - 20}.integral());
    titleBackground->setFrame(pal::Rect{7, thumbFrame.origin.y, W - 14, 1}.integral());
    titleBackground->setOpacity(0);
    title->setForegroundColor(pal::Color::whiteColor().withAlphaComponent(0.7));
  } else {
    // Hovered, the thumbnail takes the full width and loses its margins: in the same 174 x 170
    // cell it is about 129 high, and the title keeps about 31, nearly its height from before.
    const double th = W / k;
    thumbnail->setFrame(pal::Rect{0, Y + H - th, W, th}.integral());
    thumbnail->setCornerRadius(0);
    title->setFrame(pal::Rect{7, 0, W - 14, H - th - 10}.integral());
    titleBackground->setFrame(pal::Rect{0, 0, W, H - th + previousRadius}.integral());
    titleBackground->setOpacity(1);
    title->setForegroundColor(pal::Color::whiteColor().withAlphaComponent(1.0));
  }
  // A selected cell shows its blue border around the thumbnail (the whole cell while hovered), above the
  // cell's other layers; it leaves as the selection goes.
  const bool selected = viewModel_ && viewModel_->isSelected();
  if (selected) {
    const auto& border = selectionLayer();
    // Added on each update instead of through attach(), because adding a layer again moves it to
    // the top.
    cellLayer.addSublayer(border);
  } else if (selectionLayer_) {
    selectionLayer_->removeFromSuperlayer();
  }
  if (selectionLayer_) {
    selectionLayer_->setFrame(hoverd_ ? b : thumbnail->frame());
  }

  const double progress = viewModel_ ? viewModel_->progress() : 0;
  if (progress > 0 && !playing) {
    const auto& bar = progressLayer();
    attach(bar, *thumbnail);
    const pal::Rect tb = thumbnail->bounds();
    bar->setFrame({tb.origin.x, tb.origin.y, tb.size.width, 2});
    const double duration = viewModel_->duration();
    // A 200 wide bar with progress 30 and duration 120 gets a fill of 50. A zero duration gives an
    // empty fill and not a division by zero.
    const double fillWidth = duration != 0 ? bar->bounds().size.width * progress / duration : 0;
    progressInnerLayer()->setFrame({0, 0, fillWidth, 2});
  }

  cellLayer.setCornerRadius(kCornerRadius);
  // Set on each update, since the cell may have moved to a window with another scale, where text
  // drawn at the old one would look blurred.
  title->setContentsScale(backingScale());
  overlay->setContentsScale(backingScale());

  if (toolTipTag_ == kNoToolTip) {
    toolTipRect_ = title->frame();
    // Tags count up from 1, so a registered one never equals kNoToolTip.
    toolTipTag_ = nextToolTipTag_++;
  }
}

namespace KVPPlaylistItemViewButton {

// Climbs from the superview, not from the button itself, and gives null for a button that is in no
// cell at that moment.
KVPPlaylistItemView* enclosingPlaylistItemView(const pal::View& button) {
  for (pal::View* view = button.superview(); view; view = view->superview()) {
    if (auto* cell = dynamic_cast<KVPPlaylistItemView*>(view)) {
      return cell;
    }
  }
  return nullptr;
}

}  // namespace KVPPlaylistItemViewButton
