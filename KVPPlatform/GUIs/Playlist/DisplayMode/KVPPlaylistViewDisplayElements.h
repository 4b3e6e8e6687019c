#pragma once
// KVPPlaylistViewDisplayElements: the views a playlist display mode lays out inside its container: the
// page-button toolbar, the header and the grid (a scroll view).

#include "pal/ui/View.h"

class KVPPlaylistViewDisplayElements {
 public:
  virtual ~KVPPlaylistViewDisplayElements() = default;

  virtual pal::Ref<pal::View> toolbarView() = 0;
  virtual pal::Ref<pal::View> headerFixView() = 0;
  virtual pal::Ref<pal::View> listView() = 0;
};
