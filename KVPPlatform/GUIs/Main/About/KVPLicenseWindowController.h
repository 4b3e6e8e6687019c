#pragma once
// KVPLicenseWindowController: the floating window that shows the open-source notices document, a PDF among
// the application's resources. Main thread only.

#include "KVPPlatform/GUIs/Main/About/KVPPDFView.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "pal/foundation/Object.h"

class KVPLicenseWindowController : public pal::Object {
 public:
  static constexpr const char* kWindowLayoutName = "KVPLicenseWindowController";
  static constexpr const char* kDocumentName = "KivoPlayerLicense";
  static constexpr const char* kDocumentType = "pdf";
  static constexpr pal::Size kContentSize{560, 640};

  // The reference window is kept weakly; the window loads on first use.
  static pal::Ref<KVPLicenseWindowController> initWithMainWindow(const pal::Ref<KVPScreenWindow>& mainWindow);

  const pal::Ref<KVPScreenWindow>& window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  void windowDidLoad();
  // Centres the window over the reference window when it is not on screen yet (on the screen when the
  // reference is not shown), then brings it to the front.
  void showWindow(const pal::Ref<pal::Object>& sender);

  // Null until the window is loaded.
  pal::Ref<KVPPDFView> licenceView() const { return licenceView_; }
  pal::Ref<KVPScreenWindow> mainWindow() const { return mainWindow_.lock(); }

  std::string className() const override { return "KVPLicenseWindowController"; }

 private:
  pal::Ref<KVPScreenWindow> window_;
  pal::Ref<KVPPDFView> licenceView_;
  pal::Weak<KVPScreenWindow> mainWindow_;
};
