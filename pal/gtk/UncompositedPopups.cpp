/*
 * Adds one shared style sheet to a display while it has no compositor and removes it while it has
 * one. Both the first call and each later change notice end in the same step, which reads the
 * display's state afresh.
 */
#include "pal/gtk/UncompositedPopups.h"

namespace pal::gtk {

namespace {

GtkCssProvider* squarePopovers() {
  // Made once and kept: GTK removes a provider by its pointer, so adding and removing must name
  // the same object.
  static GtkCssProvider* provider = [] {
    GtkCssProvider* made = gtk_css_provider_new();
    gtk_css_provider_load_from_data(made, UncompositedPopups::styleSheet(), -1);
    return made;
  }();
  return provider;
}

}  // namespace

const char* UncompositedPopups::styleSheet() {
  return "popover > contents, popover > arrow { border-radius: 0; box-shadow: none; }";
}

void UncompositedPopups::follow(GdkDisplay* display) {
  if (!display) {
    return;
  }
  g_signal_connect(display, "notify::composited", G_CALLBACK(&UncompositedPopups::compositedChanged),
                   nullptr);
  // The signal tells only of later changes, so the present state is applied here.
  apply(display);
}

void UncompositedPopups::compositedChanged(GObject* display, GParamSpec*, gpointer) {
  apply(GDK_DISPLAY(display));
}

void UncompositedPopups::apply(GdkDisplay* display) {
  GtkStyleProvider* provider = GTK_STYLE_PROVIDER(squarePopovers());
  if (gdk_display_is_composited(display)) {
    gtk_style_context_remove_provider_for_display(display, provider);
  } else {
    gtk_style_context_add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
}

}  // namespace pal::gtk
