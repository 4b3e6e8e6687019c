// Text the player shows that is not Latin (Chinese file names, subtitles read as GBK or Big5) finds a font
// on the machine: every character gets a glyph, none is drawn as an empty box.

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <memory>
#include <string>

namespace {

// How many characters of the text the fonts of the machine have no glyph for.
int unknownGlyphs(const std::string& text) {
  std::unique_ptr<PangoContext, decltype(&g_object_unref)> context(
      pango_font_map_create_context(pango_cairo_font_map_get_default()), g_object_unref);
  std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_layout_new(context.get()),
                                                                 g_object_unref);
  std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font(
      pango_font_description_from_string("Sans 14"), pango_font_description_free);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  return pango_layout_get_unknown_glyphs_count(layout.get());
}

}  // namespace

TEST(TextFontCoverage, ChineseTextHasAGlyphForEveryCharacter) {
  EXPECT_EQ(unknownGlyphs("Latin"), 0);
  EXPECT_EQ(unknownGlyphs("你好世界"), 0);           // simplified, as a GBK subtitle reads
  EXPECT_EQ(unknownGlyphs("電影 字幕 三 clip"), 0);  // traditional (Big5), a file name
}
