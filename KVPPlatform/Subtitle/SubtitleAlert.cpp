#include "KVPPlatform/Subtitle/SubtitleAlert.h"

#include <mutex>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "pal/foundation/Bundle.h"

namespace SubtitleAlert {
namespace {

std::mutex& presenterMutex() {
  static std::mutex mutex;
  return mutex;
}

Presenter& installedPresenter() {
  static Presenter presenter;
  return presenter;
}

}  // namespace

void setPresenter(Presenter presenter) {
  std::lock_guard lock(presenterMutex());
  installedPresenter() = std::move(presenter);
}

AlertContent notPairedCaptionFileAlertContent() {
  AlertContent content;
  content.style = 0;
  content.buttonTitle = localized("确定");
  content.messageText = PlayerSubtitle::isSandboxed()
                            ? localized("请同时添加idx及sub文件以显示字幕")
                            : localized("请确保同名的idx及sub文件在同一个文件夹下以显示字幕");
  return content;
}

void showNotPairedCaptionFileAlertSheetModalForWindow(const pal::Ref<pal::Window>& window,
                                                      const CompletionHandler& handler) {
  Presenter presenter;
  {
    std::lock_guard lock(presenterMutex());
    presenter = installedPresenter();
  }
  const AlertContent content = notPairedCaptionFileAlertContent();
  if (!presenter) {
    MZR_LOG_WARN("No window host to show the alert: " + content.messageText);
    return;
  }
  presenter(window, content, handler);
}

}  // namespace SubtitleAlert
