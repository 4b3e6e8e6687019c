/*
 * Builds the unpaired idx/sub warning anew on each call, choosing its message by the sandbox state
 * at that moment, and passes it with the caller's handler to the current desktop, which runs the
 * alert.
 */
#include "KVPPlatform/Subtitle/SubtitleAlert.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "pal/foundation/Bundle.h"

namespace SubtitleAlert {

KVPDesktop::Alert notPairedCaptionFileAlertContent() {
  KVPDesktop::Alert alert;
  alert.style = KVPDesktop::AlertStyle::Warning;
  alert.buttons = {localized("确定")};
  // Under a sandbox the user has to hand over both files, since a file lying next to an added one
  // is not readable by itself.
  alert.message = PlayerSubtitle::isSandboxed()
                      ? localized("请同时添加idx及sub文件以显示字幕")
                      : localized("请确保同名的idx及sub文件在同一个文件夹下以显示字幕");
  return alert;
}

void showNotPairedCaptionFileAlertSheetModalForWindow(const pal::Ref<pal::Window>& window,
                                                      const CompletionHandler& handler) {
  KVPDesktop::current()->beginAlert(window.get(), notPairedCaptionFileAlertContent(), handler);
}

}  // namespace SubtitleAlert
