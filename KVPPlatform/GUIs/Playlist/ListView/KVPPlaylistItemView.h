#pragma once
// KVPPlaylistItemView: one cell of the playlist grid, drawn with layers: the entry's thumbnail with an
// overlay text, a now-playing badge and a progress bar, the title below it, and while the mouse is over
// it a large play button. It shows a KVPPlaylistItemViewModel and redraws when the model changes.
// Main thread only; model changes from other threads arrive as a redraw on the main queue.

#include <optional>
#include <string>

#include "KVPPlatform/GUIs/Playlist/ViewModel/KVPPlaylistItemViewModel.h"
#include "KVPView/View/MZRTrackingObject.h"
#include "pal/ui/Button.h"
#include "pal/ui/Control.h"
#include "pal/ui/GradientLayer.h"
#include "pal/ui/Layer.h"
#include "pal/ui/TextLayer.h"

class KVPPlaylistItemView : public pal::Control, public MZRTrackingObject {
 public:
  static constexpr long kNoToolTip = -1;
  // Thumbnail width over height.
  static constexpr float kThumbnailAspect = 1.35f;

  explicit KVPPlaylistItemView(pal::Rect frame = {});
  ~KVPPlaylistItemView() override;

  const pal::Ref<KVPPlaylistItemViewModel>& viewModel() const { return viewModel_; }
  // A different model replaces the observed one and asks for a redraw.
  void setViewModel(pal::Ref<KVPPlaylistItemViewModel> model);
  bool isHovered() const { return hoverd_; }
  void setHoverd(bool hovered);
  bool isViewModelObserved() const { return viewModelObservered_; }

  // Set on the cell and, once it exists, on its play button.
  void setTarget(const pal::Ref<pal::Object>& target);
  void setAction(std::string action);

  void prepareForReuse() override;
  // The cell has no press behaviour of its own (only its play button has): presses, drags and releases go
  // on to the enclosing view, so that the grid selects, double-clicks and drags the cell.
  void mouseDown(const pal::Event& event) override;
  void mouseDragged(const pal::Event& event) override;
  void mouseUp(const pal::Event& event) override;
  void mouseHovered(const pal::Event& event) override;
  void mouseUnhoverd(const pal::Event& event) override;

  // Tool tip: one rectangle over the title, registered at the first update after none is registered.
  long toolTipTag() const { return toolTipTag_; }
  const std::optional<pal::Rect>& toolTipRect() const { return toolTipRect_; }
  // The title when the point (bounds coordinates) lies in the title's frame.
  std::optional<std::string> stringForToolTip(pal::Point point) const;
  void removeAllToolTips();

  bool wantsUpdateLayer() const override { return true; }
  void updateLayer() override;
  void viewDidMoveToWindow() override;
  void addModelKVO();
  void removeModelKVO();

  // The layers, made on first use.
  const pal::Ref<pal::Layer>& selectionLayer();
  const pal::Ref<pal::Layer>& thumbnailLayer();
  const pal::Ref<pal::TextLayer>& thumbnailTextLayer();
  const pal::Ref<pal::GradientLayer>& playingIdentifierLayer();
  const pal::Ref<pal::TextLayer>& titleLayer();
  const pal::Ref<pal::Layer>& titleBackgroundLayer();
  const pal::Ref<pal::Layer>& progressLayer();
  const pal::Ref<pal::GradientLayer>& progressInnerLayer();
  const pal::Ref<pal::Button>& playButton();
  // The layers as they are now, without making any.
  pal::Layer* existingPlayingIdentifierLayer() const { return playingIdentifierLayer_.get(); }
  pal::Layer* existingProgressLayer() const { return progressLayer_.get(); }
  pal::Layer* existingSelectionLayer() const { return selectionLayer_.get(); }

  std::string className() const override { return "KVPPlaylistItemView"; }

 private:
  double backingScale() const;
  void modelDidChange();

  bool hoverd_ = false;
  bool viewModelObservered_ = false;
  pal::Ref<KVPPlaylistItemViewModel> viewModel_;
  pal::Ref<pal::Layer> selectionLayer_;
  pal::Ref<pal::Layer> thumbnailLayer_;
  pal::Ref<pal::TextLayer> thumbnailTextLayer_;
  pal::Ref<pal::GradientLayer> playingIdentifierLayer_;
  pal::Ref<pal::TextLayer> titleLayer_;
  pal::Ref<pal::Layer> titleBackgroundLayer_;
  pal::Ref<pal::Layer> progressLayer_;
  pal::Ref<pal::GradientLayer> progressInnerLayer_;
  pal::Ref<pal::Button> playButton_;
  long toolTipTag_ = kNoToolTip;
  long nextToolTipTag_ = 1;
  std::optional<pal::Rect> toolTipRect_;
  std::vector<pal::ObservationToken> modelObservations_;
};

namespace KVPPlaylistItemViewButton {

// The nearest view up the button's superview chain that is a playlist cell, or null.
KVPPlaylistItemView* enclosingPlaylistItemView(const pal::View& button);

}  // namespace KVPPlaylistItemViewButton
