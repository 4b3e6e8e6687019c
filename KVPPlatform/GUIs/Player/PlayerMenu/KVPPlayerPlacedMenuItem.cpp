/*
 * Turns a row's fixed place and look into what the menu shows, and sets its enabled state from the
 * media's video streams.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlacedMenuItem.h"

#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuSupport.h"

pal::Ref<pal::MenuItem> KVPPlayerPlacedMenuItem::separatorItem() const {
  return place_.separatorAfter ? pal::MenuItem::separatorItem() : nullptr;
}

pal::Rect KVPPlayerPlacedMenuItem::menuItemViewFrame() const {
  return place_.frame ? *place_.frame : KVPPlayerMenuItem::menuItemViewFrame();
}

void KVPPlayerPlacedMenuItem::fill(const Look& look) {
  const auto& view = menuItemView();
  if (look.reportName) {
    view->setDataReportActionName(look.reportName);
  }
  // The title is set even when the look leaves it empty, while a null report name or icon leaves
  // the view's present one alone.
  view->setTitle(KVPPlayerMenuSupport::localized(look.title));
  if (look.image) {
    view->setImage(KVPBundleImage::imageNamed(look.image));
  }
  if (look.highlightImage) {
    view->setHighlightImage(KVPBundleImage::imageNamed(look.highlightImage));
  }
}

void KVPPlayerPlacedMenuItem::enableByVideoStreams() {
  const bool inError = KVPPlayerMenuSupport::playerInError(*this);
  // The weak reference lets an answer that arrives after the row is gone be dropped. The error
  // state is the one read before the request, and a missing or empty stream list disables the row.
  currentPlayItemVideoInfo([weak = pal::Weak<KVPPlayerPlacedMenuItem>(sharedFrom<KVPPlayerPlacedMenuItem>()),
                            inError](const std::optional<pal::Array>& videoInfos) {
    if (auto self = weak.lock()) {
      self->setRowEnable(!inError && videoInfos && !videoInfos->empty());
    }
  });
}

void KVPPlayerPlacedMenuItem::setRowEnable(bool enable) {
  setEnable(enable);
  menuItemView()->setEnable(enable);
}
