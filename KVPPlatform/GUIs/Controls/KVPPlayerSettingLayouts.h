#pragma once
// The effects panel's shared layouts and looks: the two list-cell layouts its pages use (a plain title
// cell and a cascade cell with value text and arrow), its colours and localized texts. Main thread only.

#include <string>
#include <string_view>

#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPView/Navigation/MZRNavigationListItemViewController.h"
#include "pal/ui/Color.h"

namespace KVPPlayerSettingLayouts {

inline constexpr const char* kListItemCellLayoutName = "KVPPlayerSettingNavigationListItemCellView";
inline constexpr const char* kCascadeItemCellLayoutName = "KVPPlayerSettingNavigationCascadeItemCellView";

// A cell controller whose view (230 x 45) shows the item's title in white.
pal::Ref<MZRNavigationListItemViewController> makeListItemCell();
// A cell controller whose view (230 x 45) is a cascade cell: the title on the left, the item's value text
// on the right and an arrow button that opens the item's page.
pal::Ref<MZRNavigationListItemViewController> makeCascadeItemCell();

// The colour of a hexadecimal text ("#1F2326"); black for a text that is not one.
pal::Color colorWithHex(std::string_view hex);
// The pages' background, "#1F2326".
pal::Color pageBackgroundColor();
// The row highlight of every list of the panel: white with alpha 0.08.
pal::Color itemHighlightColor();
// The text colour of a disabled control.
pal::Color disabledControlTextColor();
// The main bundle's text for the key in the default table, with an empty default.
using ::localized;

}  // namespace KVPPlayerSettingLayouts
