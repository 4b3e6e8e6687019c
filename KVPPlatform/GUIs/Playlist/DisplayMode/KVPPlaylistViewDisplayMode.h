#pragma once
// KVPPlaylistViewDisplayMode: places the playlist's display elements inside a container scroll view and
// lays them out again whenever the container's frame changes or it scrolls. The base keeps the container
// centred vertically in its superview; subclasses place the elements. Main thread only.

#include <memory>

#include "KVPPlatform/GUIs/Playlist/DisplayMode/KVPPlaylistViewDisplayElements.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/ScrollView.h"

class KVPPlaylistViewDisplayMode {
 public:
  // Makes the container post frame changes and follows them and the scrolling of its clip view until the
  // mode is released.
  KVPPlaylistViewDisplayMode(const std::shared_ptr<KVPPlaylistViewDisplayElements>& displayElements,
                             const pal::Ref<pal::ScrollView>& container);
  virtual ~KVPPlaylistViewDisplayMode() = default;
  KVPPlaylistViewDisplayMode(const KVPPlaylistViewDisplayMode&) = delete;
  KVPPlaylistViewDisplayMode& operator=(const KVPPlaylistViewDisplayMode&) = delete;

  // Lays the elements out (performLayout). The container and document changes that the layout makes
  // notify again; those notices are answered by the layout already running.
  void layoutDisplayElements();

  std::shared_ptr<KVPPlaylistViewDisplayElements> displayElements() const { return displayElements_.lock(); }
  pal::Ref<pal::ScrollView> elementsContainer() const { return elementsContainer_.lock(); }

 protected:
  // Centres the container vertically in its superview (x 0). Subclasses call this first.
  virtual void performLayout();

 private:
  std::weak_ptr<KVPPlaylistViewDisplayElements> displayElements_;
  pal::Weak<pal::ScrollView> elementsContainer_;
  pal::ObservationToken frameObservation_;
  pal::ObservationToken scrollObservation_;
  bool layingOut_ = false;
};
