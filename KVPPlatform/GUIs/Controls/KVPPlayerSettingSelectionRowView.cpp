#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionRowView.h"

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPBundleImage.h"

pal::Ref<pal::Image> KVPPlayerSettingSelectionRowView::checkImage() {
  return KVPBundleImage::imageNamed(kCheckImageName);
}
