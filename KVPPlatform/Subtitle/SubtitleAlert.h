#pragma once
// SubtitleAlert: the warning sheet shown when idx or sub files were added without their partner. The
// texts are chosen here; showing the sheet is the window host's job, through the presenter it installs.

#include <functional>
#include <string>

#include "pal/foundation/Object.h"

namespace pal {
class Window;
}

namespace SubtitleAlert {

// What the sheet shows: a warning (style 0) with one button.
struct AlertContent {
  int style = 0;
  std::string messageText;
  std::string buttonTitle;
};

// The sheet's response code.
using CompletionHandler = std::function<void(long response)>;
// Begins the alert as a sheet on the window (the application's main window when the window is null).
using Presenter = std::function<
    void(const pal::Ref<pal::Window>& window, const AlertContent& content, const CompletionHandler& handler)>;

// The window host installs its presenter; with none installed the alert is only logged.
void setPresenter(Presenter presenter);

// The content for the current sandbox state: keep the pair in one folder, or (sandboxed) add both files.
AlertContent notPairedCaptionFileAlertContent();

// Hands the content to the presenter. The handler may be empty.
void showNotPairedCaptionFileAlertSheetModalForWindow(const pal::Ref<pal::Window>& window,
                                                      const CompletionHandler& handler);

}  // namespace SubtitleAlert
