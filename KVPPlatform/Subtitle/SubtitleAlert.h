#pragma once
// SubtitleAlert: the warning shown when idx or sub files were added without their partner. The texts are
// chosen here; the desktop shows the alert (KVPDesktop).

#include <functional>

#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "pal/foundation/Object.h"

namespace pal {
class Window;
}

namespace SubtitleAlert {

// The alert's answer.
using CompletionHandler = std::function<void(long response)>;

// A warning with one button, for the current sandbox state: keep the pair in one folder, or (sandboxed)
// add both files.
KVPDesktop::Alert notPairedCaptionFileAlertContent();

// Shows the alert over the window (the application's main window when the window is null). The handler
// may be empty.
void showNotPairedCaptionFileAlertSheetModalForWindow(const pal::Ref<pal::Window>& window,
                                                      const CompletionHandler& handler);

}  // namespace SubtitleAlert
