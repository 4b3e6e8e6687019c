/*
 * Builds tab items, measures their titles on demand and blocks two of their setters while a bar
 * holds the item. The weak link to the bar decides this: as long as it resolves, those setters
 * throw, and removal is forwarded to the bar with a shared reference to the item.
 */
#include "KVPView/Tabbar/MZRTabbarItem.h"

#include "KVPView/Tabbar/MZRTabbar.h"
#include "pal/foundation/Exception.h"

pal::Ref<MZRTabbarItem> MZRTabbarItem::make(std::string title, pal::TextAttributes attributes) {
  return std::make_shared<MZRTabbarItem>(std::move(title), std::move(attributes));
}

MZRTabbarItem::MZRTabbarItem(std::string title, pal::TextAttributes attributes)
    : title_(std::move(title)), attributes_(std::move(attributes)) {}

pal::Size MZRTabbarItem::contentSize() {
  // The default size doubles as the mark for "not measured yet". Any other value given to
  // setContentSize, even zero, therefore suppresses measuring, and giving back the default makes
  // the next read measure again.
  if (contentSize_ == kContentDefaultSize) {
    if (title_.empty()) {
      contentSize_ = {};
    } else {
      const pal::AttributedString text(title_, attributes_);
      contentSize_ =
          text.boundingRectWithSize(kContentDefaultSize, pal::StringDrawingUsesLineFragmentOrigin |
                                                             pal::StringDrawingTruncatesLastVisibleLine)
              .size;
    }
  }
  return contentSize_;
}

void MZRTabbarItem::refuseWhileInTabbar(const char* operation) const {
  if (const pal::Ref<MZRTabbar> bar = tabbar()) {
    throw pal::InternalInconsistencyException("'" + description() + "' can not invoke '" + operation +
                                              "' because of tabbar '" + bar->description() + "' existed.");
  }
}

void MZRTabbarItem::setViewClass(ViewFactory factory) {
  refuseWhileInTabbar("setViewClass");
  viewClass_ = std::move(factory);
}

void MZRTabbarItem::setBackgroundColor(std::optional<pal::Color> color) {
  refuseWhileInTabbar("setBackgroundColor");
  backgroundColor_ = color;
}

void MZRTabbarItem::removeFromTabbar() {
  if (const pal::Ref<MZRTabbar> bar = tabbar()) {
    bar->removeTabbarItem(sharedFrom<MZRTabbarItem>());
  }
}
