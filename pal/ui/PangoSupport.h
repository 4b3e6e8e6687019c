#pragma once
// Private helpers shared by the text classes of pal/ui: RAII handles for Pango objects and the one Pango
// context that measuring uses, set up like drawing (no hinting of metrics) so both agree.

#include <pango/pangocairo.h>

#include <memory>

#include "pal/ui/Font.h"

namespace pal::detail {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// Absolute size: one point of the font is one unit of user space, whatever the screen resolution.
FontDescriptionPtr makeFontDescription(const Font& font);
// The measuring context of this thread (pal/ui runs on the main thread; tests may use others).
PangoContext* measuringContext();
// Applies the options that make metrics independent of the device transform.
void configureContext(PangoContext* context);

inline double fromPango(int units) {
  return double(units) / PANGO_SCALE;
}

}  // namespace pal::detail
