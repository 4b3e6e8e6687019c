#pragma once
// MZRAboutWindowController: the About window: product name, version and build, copyright line, the list
// of open-source libraries the product contains and the playback engine's version, with a button that
// opens the licence window. The texts are set once, when the window first loads. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Common/KVPInfoLabel.h"
#include "KVPPlatform/GUIs/Main/About/KVPLicenseWindowController.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Main/About/KVPTextView.h"
#include "pal/foundation/Object.h"
#include "pal/ui/Button.h"
#include "pal/ui/ImageView.h"

class MZRAboutWindowController : public pal::Object {
 public:
  static constexpr const char* kWindowLayoutName = "AboutWindow";
  static constexpr const char* kBackgroundImageName = "bg_about";
  static constexpr pal::Size kContentSize{340, 480};

  // The reference window is kept weakly; the window loads on first use.
  static pal::Ref<MZRAboutWindowController> initWithMainWindow(const pal::Ref<KVPScreenWindow>& mainWindow);

  const pal::Ref<KVPScreenWindow>& window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  // Centres the window over the reference window when it is not on screen yet (on the screen when the
  // reference is not shown), then brings it to the front.
  void showWindow(const pal::Ref<pal::Object>& sender);
  void windowDidLoad();
  // Makes the licence window on the first press, with the About window as its reference, and shows it.
  void licenseButtonAction(const pal::Ref<pal::Object>& sender);

  // The eight libraries of the open-source list, in order.
  static const std::vector<std::string>& openSourceLibraryNames();
  // The language of the user's locale: the part of LC_ALL, LC_MESSAGES or LANG (the first one set) before
  // any "_", ".", "@" or "-", in lower case; "en" for the C and POSIX locales or none.
  static std::string currentLanguageCode();
  // The offset between the name and the version: 0 for Chinese, -3 for any other language.
  static double nameVersionBaseConstant(const std::string& languageCode);
  // "core version:<major>.<minor>.<patch>" of a packed version (major is the upper 16 bits, read as a
  // signed 32-bit value shifted right); a separate text when the engine library was not found.
  static std::string coreVersionText(std::uint32_t version);

  // Null until the window is loaded.
  const pal::Ref<pal::ImageView>& imageView() const { return imageView_; }
  const pal::Ref<KVPInfoLabel>& titleTextField() const { return titleTextField_; }
  const pal::Ref<KVPInfoLabel>& versionTextField() const { return versionTextField_; }
  const pal::Ref<KVPInfoLabel>& rightsTextField() const { return rightsTextField_; }
  const pal::Ref<KVPTextView>& textView() const { return textView_; }
  const pal::Ref<KVPInfoLabel>& coreVersionLabel() const { return coreVersionLabel_; }
  const pal::Ref<pal::Button>& licenseButton() const { return licenseButton_; }
  pal::Ref<KVPScreenWindow> mainWindow() const { return mainWindow_.lock(); }
  double nameVersionBaseConstraints() const { return nameVersionBaseConstraints_; }
  const pal::Ref<KVPLicenseWindowController>& licenseViewController() const { return licenseViewController_; }

  std::string className() const override { return "MZRAboutWindowController"; }

 private:
  void loadWindow();
  void layoutLabels();

  pal::Ref<KVPScreenWindow> window_;
  pal::Ref<pal::ImageView> imageView_;
  pal::Ref<KVPInfoLabel> titleTextField_;
  pal::Ref<KVPInfoLabel> versionTextField_;
  pal::Ref<KVPInfoLabel> rightsTextField_;
  pal::Ref<KVPTextView> textView_;
  pal::Ref<KVPInfoLabel> coreVersionLabel_;
  pal::Ref<pal::Button> licenseButton_;
  pal::Weak<KVPScreenWindow> mainWindow_;
  double nameVersionBaseConstraints_{-3};
  pal::Ref<KVPLicenseWindowController> licenseViewController_;
};
