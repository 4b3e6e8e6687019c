/*
 * Supplies the check mark image from the application's bundle by name.
 */
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionRowView.h"

#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"

pal::Ref<pal::Image> KVPPlayerSettingSelectionRowView::checkImage() {
  return KVPBundleImage::imageNamed(kCheckImageName);
}
