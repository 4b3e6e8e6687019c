/*
 * Installs its own layer before asking for layer backing, so the view hosts that layer.
 */
#include "KVPView/Navigation/MZRNavigationBarContainerView.h"

MZRNavigationBarContainerView::MZRNavigationBarContainerView(pal::Rect frame) : pal::View(frame) {
  setLayer(pal::Layer::make());
  setWantsLayer(true);
}
