/*
 * Sets the default look of a row's texts and builds the styled strings on request, so a changed
 * text or attribute shows in the next string built.
 */
#include "KVPView/Navigation/MZRNavigationListItem.h"

MZRNavigationListItem::MZRNavigationListItem(std::optional<std::string> title,
                                             pal::Ref<pal::ViewController> contentViewController)
    : title_(std::move(title)), contentViewController_(std::move(contentViewController)) {
  titleAttributes_.font = pal::Font::systemFont(13);
  titleAttributes_.foregroundColor = pal::Color::deviceWhite(0.6, 1.0);
  // 234.0 / 255.0 is about 0.918, brighter than the title's 0.6 grey; the operands must stay
  // floating point, as 234 / 255 would be 0.
  valueAttributes_.font = pal::Font::systemFont(12);
  valueAttributes_.foregroundColor = pal::Color::deviceWhite(234.0 / 255.0, 1.0);
}

std::optional<pal::AttributedString> MZRNavigationListItem::attributedTitle() const {
  if (!title_) {
    return std::nullopt;
  }
  return pal::AttributedString(*title_, titleAttributes_.appliedTo({}));
}

std::optional<pal::AttributedString> MZRNavigationListItem::attributedValue() const {
  if (!valueString_) {
    return std::nullopt;
  }
  return pal::AttributedString(*valueString_, valueAttributes_.appliedTo({}));
}
