/*
 * Opens a PDF with poppler, keeps its page objects and paints them as one column with cairo.
 * Loading replaces the held document, and drawing and measuring both walk the same page list with
 * the same scale and gaps, so documentHeight matches what drawRect lays out. A change to the
 * layout in one of them has to be made in the other.
 */
#include "KVPPlatform/GUIs/Main/About/KVPPDFView.h"

#include <poppler.h>

#include <algorithm>
#include <vector>

#include "pal/ui/GraphicsContext.h"

namespace {

// Lets unique_ptr drop one GObject reference, so every early return releases what poppler handed
// over.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

}  // namespace

// Members are destroyed in reverse order, so the pages are released before the document they came
// from.
struct KVPPDFView::Document {
  std::unique_ptr<PopplerDocument, GObjectUnref> document;
  std::vector<std::unique_ptr<PopplerPage, GObjectUnref>> pages;
};

KVPPDFView::KVPPDFView(pal::Rect frame) : pal::View(frame) {}

// Defined here, where Document is a complete type, because unique_ptr needs that to delete it.
KVPPDFView::~KVPPDFView() = default;

bool KVPPDFView::loadDocument(const std::filesystem::path& path) {
  // The old document goes first, so each failure below leaves the view without one.
  document_.reset();
  setNeedsDisplay(true);
  // Poppler takes a URI, not a path. The conversion gives null for a relative path, which ends the
  // load.
  std::unique_ptr<gchar, GFree> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) {
    return false;
  }
  GError* error = nullptr;
  std::unique_ptr<PopplerDocument, GObjectUnref> document(
      poppler_document_new_from_file(uri.get(), nullptr, &error));
  if (!document) {
    g_clear_error(&error);
    return false;
  }
  auto loaded = std::make_unique<Document>();
  int count = poppler_document_get_n_pages(document.get());
  for (int i = 0; i < count; ++i) {
    // A page that poppler cannot give is left out, so pageCount can be lower than the document's
    // own count.
    if (PopplerPage* page = poppler_document_get_page(document.get(), i)) {
      loaded->pages.emplace_back(page);
    }
  }
  loaded->document = std::move(document);
  document_ = std::move(loaded);
  return true;
}

bool KVPPDFView::hasDocument() const {
  return document_ != nullptr;
}

int KVPPDFView::pageCount() const {
  return document_ ? static_cast<int>(document_->pages.size()) : 0;
}

void KVPPDFView::setAutoScales(bool autoScales) {
  autoScales_ = autoScales;
  setNeedsDisplay(true);
}

void KVPPDFView::setBackgroundColor(pal::Color color) {
  backgroundColor_ = color;
  setNeedsDisplay(true);
}

// The factor that fits a page between the side gaps: a view 560 wide leaves 544, so a page 612
// wide gets about 0.89. Without automatic scaling, or with no width to divide by or fill, the page
// keeps its own size.
double KVPPDFView::scaleForPageWidth(double pageWidth) const {
  double available = bounds().width() - 2 * kPageGap;
  if (!autoScales_ || pageWidth <= 0 || available <= 0) {
    return 1;
  }
  return available / pageWidth;
}

double KVPPDFView::documentHeight() const {
  if (!document_) {
    return 0;
  }
  // One gap on top and one after each page: two pages of 100 at scale 1 give 8 + 108 + 108 = 224.
  // A document with no pages gives 8.
  double height = kPageGap;
  for (const auto& page : document_->pages) {
    double width = 0, pageHeight = 0;
    poppler_page_get_size(page.get(), &width, &pageHeight);
    height += pageHeight * scaleForPageWidth(width) + kPageGap;
  }
  return height;
}

void KVPPDFView::drawRect(pal::Rect dirtyRect) {
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context) {
    return;
  }
  cairo_t* cr = context->cairo();
  if (backgroundColor_.alpha > 0) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, backgroundColor_.red, backgroundColor_.green, backgroundColor_.blue,
                          backgroundColor_.alpha);
    cairo_rectangle(cr, dirtyRect.minX(), dirtyRect.minY(), dirtyRect.width(), dirtyRect.height());
    cairo_fill(cr);
    cairo_restore(cr);
  }
  if (!document_) {
    return;
  }
  double top = kPageGap;
  for (const auto& page : document_->pages) {
    double width = 0, height = 0;
    poppler_page_get_size(page.get(), &width, &height);
    double scale = scaleForPageWidth(width);
    // An unscaled page is centred, so one 400 wide in a view of 560 starts at 80. A page wider
    // than the view starts at the gap instead of at a negative offset.
    double left = autoScales_ ? kPageGap : std::max(kPageGap, (bounds().width() - width) / 2);
    cairo_save(cr);
    // Translating before scaling keeps left and top in view points, while everything drawn
    // afterwards is in the page's own units.
    cairo_translate(cr, left, top);
    cairo_scale(cr, scale, scale);
    // Poppler draws only the page's marks: the paper comes first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    poppler_page_render(page.get(), cr);
    cairo_restore(cr);
    top += height * scale + kPageGap;
  }
}
