#pragma once
// KVPTextView: a read-only view of attributed text runs appended one after another (each run with its own
// font and colour), drawn from the top inside an inset, with one paragraph alignment for all lines.

#include <string>
#include <vector>

#include "pal/ui/AttributedString.h"
#include "pal/ui/View.h"

class KVPTextView : public pal::View {
 public:
  explicit KVPTextView(pal::Rect frame = {}) : pal::View(frame) {}

  // Appends a run. Each run starts on a new line; a run's closing line break is that end of line.
  void appendAttributedString(const pal::AttributedString& text);
  const std::vector<pal::AttributedString>& runs() const { return runs_; }
  // The text of every run, in order.
  std::string string() const;

  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  pal::Size textContainerInset() const { return inset_; }
  void setTextContainerInset(pal::Size inset);
  pal::TextAlignment alignment() const { return alignment_; }
  void setAlignment(pal::TextAlignment alignment);

  bool isFlipped() const override { return true; }
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "KVPTextView"; }

 private:
  std::vector<pal::AttributedString> runs_;
  bool selectable_{true};
  bool editable_{true};
  pal::Size inset_;
  pal::TextAlignment alignment_{pal::TextAlignment::Natural};
};
