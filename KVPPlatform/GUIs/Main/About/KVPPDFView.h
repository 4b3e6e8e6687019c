#pragma once
// KVPPDFView: a display-only view of a PDF document, rendered with poppler: the pages one below the other
// (single page, continuous), each scaled to the view's width when it scales automatically, on the view's
// background colour.

#include <filesystem>
#include <memory>

#include "pal/ui/Color.h"
#include "pal/ui/View.h"

class KVPPDFView : public pal::View {
 public:
  // The platform's display modes; only single page continuous is drawn.
  static constexpr int kDisplaySinglePageContinuous = 1;
  // The space between two pages and around them, in points.
  static constexpr double kPageGap = 8;

  explicit KVPPDFView(pal::Rect frame = {});
  ~KVPPDFView() override;

  // Loads the document at the path; false (and no document) when it is missing or not a PDF.
  bool loadDocument(const std::filesystem::path& path);
  bool hasDocument() const;
  int pageCount() const;
  // The height that every page takes at the view's width, with the gaps.
  double documentHeight() const;

  bool autoScales() const { return autoScales_; }
  void setAutoScales(bool autoScales);
  int displayMode() const { return displayMode_; }
  void setDisplayMode(int mode) { displayMode_ = mode; }
  pal::Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(pal::Color color);

  bool isFlipped() const override { return true; }
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "KVPPDFView"; }

 private:
  struct Document;
  double scaleForPageWidth(double pageWidth) const;

  std::unique_ptr<Document> document_;
  bool autoScales_{false};
  int displayMode_{kDisplaySinglePageContinuous};
  pal::Color backgroundColor_{pal::Color::whiteColor()};
};
