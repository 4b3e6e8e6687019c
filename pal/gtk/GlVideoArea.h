#pragma once
// pal::gtk::GlVideoArea: the GtkGLArea in which a video view's GL drawer draws. The area's GL context and
// the drawer are used on the main thread only: the drawer's frame notices (from any thread) only ask for a
// render on the main loop, and the drawer is detached, with the context current, before the context goes
// (when the area is unrealised, or when the area is released). Main thread only.

#include <gtk/gtk.h>

#include <atomic>
#include <memory>

#include "pal/ui/VideoView.h"

namespace pal::gtk {

class GlVideoArea {
 public:
  GlVideoArea(const Ref<VideoView>& view, std::shared_ptr<VideoGlDrawer> drawer);
  // Detaches the drawer (making the context current) and lets the widget go; the host has taken it out of
  // its parent before, or the parent goes with it.
  ~GlVideoArea();
  GlVideoArea(const GlVideoArea&) = delete;
  GlVideoArea& operator=(const GlVideoArea&) = delete;

  GtkWidget* widget() const { return area_; }
  const Weak<VideoView>& view() const { return view_; }
  const std::shared_ptr<VideoGlDrawer>& drawer() const { return drawer_; }
  // Whether the drawer draws in the area's context now.
  bool isAttached() const { return attached_; }

  // Where the area lies in the host's overlay (top-left origin).
  GdkRectangle rect{};

 private:
  static void realized(GtkWidget* widget, gpointer self);
  static void unrealized(GtkWidget* widget, gpointer self);
  static gboolean render(GtkGLArea* area, GdkGLContext* context, gpointer self);
  void attach();
  void detach();
  void frameDue();

  Weak<VideoView> view_;
  std::shared_ptr<VideoGlDrawer> drawer_;
  GtkWidget* area_ = nullptr;  // one reference held
  bool attached_ = false;
  std::uint64_t framesDrawn_ = 0;
  // Frame notices reach the area through this; cleared when the area goes.
  std::shared_ptr<GlVideoArea*> alive_;
  // A render asked for and not yet run on the main loop: notices in between ask for nothing more.
  std::shared_ptr<std::atomic<bool>> renderAsked_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace pal::gtk
