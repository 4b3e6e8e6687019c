/*
 * Puts a button interface over an MZRHoverButtonCell, which holds the hover and selected flags and
 * the values per status and does the drawing. The button itself adds the hover cursor, the
 * alternate image for the pressed status and setters that take a list of values. Those setters
 * share one helper, which pairs list positions with statuses and calls the setter for a single
 * status.
 */
#include "KVPView/Cell/MZRHoverButton.h"

#include <algorithm>

namespace {

// Calls set(element, status) for the first four elements in the four-status order.
template <class T, class Setter>
void applyFourStatus(const std::vector<T>& values, Setter set) {
  const std::vector<long> order = MZRHoverButton::fourStatus();
  // A short list leaves the later statuses as they were: two images set normal (3) and hover (1)
  // only. An empty element is still passed on and removes that status's entry.
  const std::size_t count = std::min(values.size(), order.size());
  for (std::size_t i = 0; i < count; ++i) {
    set(values[i], order[i]);
  }
}

}  // namespace

MZRHoverButton::MZRHoverButton(pal::Rect frame) : pal::Button(frame, std::make_shared<MZRHoverButtonCell>()) {
  hoverButtonInstanceInitialize();
}

void MZRHoverButton::hoverButtonInstanceInitialize() {
  setBordered(false);
  if (pal::Ref<pal::Image> own = image()) {
    setImage(std::move(own), MZRHoverButtonStatusNormal);
  }
}

void MZRHoverButton::setHoverCursor(pal::Ref<pal::Cursor> cursor) {
  hoverCursor_ = std::move(cursor);
  invalidateCursorRects();
}

void MZRHoverButton::resetCursorRects() {
  if (hoverCursor_) {
    addCursorRect(bounds(), hoverCursor_);
  }
}

void MZRHoverButton::setImage(pal::Ref<pal::Image> image, long status) {
  // Passed as a copy because the pressed case below still needs the image. A null image for
  // pressed clears the alternate image too.
  hoverCell().setImage(image, status);
  if (status == MZRHoverButtonStatusPressed) {
    setAlternateImage(std::move(image));
  }
}

void MZRHoverButton::setFourStatusTitleAttributes(
    const std::vector<std::optional<pal::AttributeDictionary>>& attributes) {
  applyFourStatus(attributes, [this](const auto& value, long status) { setTitleAttributes(value, status); });
}

void MZRHoverButton::setFourStatusImages(const std::vector<pal::Ref<pal::Image>>& images) {
  applyFourStatus(images, [this](const auto& value, long status) { setImage(value, status); });
}

void MZRHoverButton::setFourStatusBackgroundColor(const std::vector<std::optional<pal::Color>>& colors) {
  applyFourStatus(colors, [this](const auto& value, long status) { setBackgroundColor(value, status); });
}

void MZRHoverButton::setFourStatusBorderColor(const std::vector<std::optional<pal::Color>>& colors) {
  applyFourStatus(colors, [this](const auto& value, long status) { setBorderColor(value, status); });
}

std::vector<long> MZRHoverButton::fourStatus() {
  return {MZRHoverButtonStatusNormal, MZRHoverButtonStatusHover, MZRHoverButtonStatusPressed,
          MZRHoverButtonStatusDisabled};
}
