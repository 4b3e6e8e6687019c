#pragma once
// pal::OpenPanel: the panel in which the user chooses files or folders to open. It is a window (so it can
// be a sheet attached to another window); a replaceable backend shows it: the desktop host's native chooser,
// or the headless backend that tests drive. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/URL.h"
#include "pal/ui/OpenPanelBackend.h"
#include "pal/ui/Window.h"

namespace pal {

class OpenPanel : public Window {
 public:
  static Ref<OpenPanel> make();

  // Extensions without the dot; empty means every file may be chosen.
  const std::vector<std::string>& allowedFileTypes() const { return allowedFileTypes_; }
  void setAllowedFileTypes(std::vector<std::string> types) { allowedFileTypes_ = std::move(types); }
  // Media types ("image/png", "image/*") let through besides allowedFileTypes; the desktop's chooser tells
  // a file's type from its name and contents (the headless backend does not look at them).
  const std::vector<std::string>& allowedContentTypes() const { return allowedContentTypes_; }
  void setAllowedContentTypes(std::vector<std::string> types) { allowedContentTypes_ = std::move(types); }
  // What the chooser calls the allowed types in its type filter ("Media Files"; empty: the backend's own).
  const std::string& allowedFileTypesName() const { return allowedFileTypesName_; }
  void setAllowedFileTypesName(std::string name) { allowedFileTypesName_ = std::move(name); }

  bool canChooseFiles() const { return canChooseFiles_; }
  void setCanChooseFiles(bool can) { canChooseFiles_ = can; }
  bool canChooseDirectories() const { return canChooseDirectories_; }
  void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  // The panel's title and the line of explanation it shows (empty: the backend's own).
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  // The label of the confirming button (empty: the backend's own).
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }

  // Whether `path` passes the type filter: always for an empty filter, otherwise when its extension
  // equals one of the allowed types regardless of letter case.
  bool allowsFileWithExtensionOf(const std::string& path) const;

  // Shows the panel as a sheet of `window` (or on its own when window is null or already has a sheet)
  // and calls the handler once on the main thread with OK or Cancel; the chosen URLs are then in URLs().
  // A panel that is already showing refuses (false) and keeps its first handler.
  using Handler = std::function<void(ModalResponse response)>;
  bool beginSheetModalForWindow(Window* window, Handler handler);
  bool begin(Handler handler) { return beginSheetModalForWindow(nullptr, std::move(handler)); }
  bool isShowing() const { return showing_; }
  // Ends a showing panel as the user's cancel would; nothing when it is not showing. Ending the sheet on
  // its window (Window::endSheet) does the same.
  void cancel();

  // The URLs of the last confirmed choice (empty after a cancel).
  const std::vector<URL>& URLs() const { return urls_; }

  // The process-wide backend: a HeadlessOpenPanelBackend until the host installs its own.
  static std::shared_ptr<OpenPanelBackend> backend();
  // nullptr puts back a fresh headless backend.
  static void setBackend(std::shared_ptr<OpenPanelBackend> backend);

  std::string className() const override { return "pal::OpenPanel"; }

  explicit OpenPanel(PrivateTag tag);

 private:
  void finish(ModalResponse response, std::vector<URL> urls);

  std::vector<std::string> allowedFileTypes_;
  std::string allowedFileTypesName_;
  std::vector<std::string> allowedContentTypes_;
  bool canChooseFiles_ = true;
  bool canChooseDirectories_ = false;
  bool allowsMultipleSelection_ = false;
  std::string title_;
  std::string message_;
  std::string prompt_;

  bool showing_ = false;
  std::uint64_t session_ = 0;  // counts shows, so a late answer of an ended show is ignored
  Handler handler_;
  Weak<Window> parent_;
  std::shared_ptr<OpenPanelBackend> shownBy_;
  ObservationToken sheetEndObservation_;
  std::vector<URL> urls_;
};

}  // namespace pal
