#include "KVPPlatform/GUIs/Main/About/MZRAboutWindowController.h"

#include <cctype>

#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Main/About/LoadedLibraryVersion.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/ProcessInfo.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Puts the values, in order, where the token stands in a localized format. The formats come from resource
// files, so they are never handed to printf.
std::string fillPlaceholders(const std::string& format,
                             std::string_view token,
                             const std::vector<std::string>& values) {
  // The search goes on in the format after each token, so a token inside an inserted value is not
  // replaced. "Version %@(%@)" with 1.2 and 34 gives "Version 1.2(34)".
  std::string text;
  std::size_t from = 0;
  for (const std::string& value : values) {
    std::size_t at = format.find(token, from);
    // A format with fewer tokens than values drops the values left over; one with more keeps its
    // extra tokens as text.
    if (at == std::string::npos) {
      break;
    }
    text += format.substr(from, at - from);
    text += value;
    from = at + token.size();
  }
  return text + format.substr(from);
}

pal::TextAttributes listAttributes(double fontSize) {
  pal::TextAttributes attributes;
  attributes.font = pal::Font::systemFont(fontSize);
  attributes.foregroundColor = pal::Color::deviceRGB(0.6, 0.6, 0.6, 1);
  // Room between the names, which otherwise sit too close to read as a list.
  attributes.paragraphStyle.lineSpacing = 3;
  return attributes;
}

pal::Color labelColor() {
  return pal::Color::deviceRGB(102 / 255.0, 93 / 255.0, 92 / 255.0, 1);
}

// Places a label, sized to its text, centred across the width with its top edge at the given height.
void centreLabel(KVPInfoLabel& label, double width, double top) {
  label.sizeToFit();
  pal::Size size = label.frame().size;
  // The y axis points up here, so the origin is the top edge less the height: a label 20 high with
  // its top at 80 starts at 60.
  label.setFrameOrigin(pal::Point{(width - size.width) / 2, top - size.height});
}

// The label has no text or position yet; centreLabel gives it both size and place once its text is
// set.
pal::Ref<KVPInfoLabel> makeLabel(pal::View& parent, double fontSize) {
  auto label = std::make_shared<KVPInfoLabel>();
  label->setFont(pal::Font::systemFont(fontSize));
  label->setAlignment(pal::TextAlignment::Center);
  parent.addSubview(label);
  return label;
}

}  // namespace

pal::Ref<MZRAboutWindowController> MZRAboutWindowController::initWithMainWindow(
    const pal::Ref<KVPScreenWindow>& mainWindow) {
  auto controller = std::make_shared<MZRAboutWindowController>();
  controller->mainWindow_ = mainWindow;
  return controller;
}

const pal::Ref<KVPScreenWindow>& MZRAboutWindowController::window() {
  // loadWindow sets window_ before windowDidLoad runs, and windowDidLoad relies on the window and
  // every view being there.
  if (!window_) {
    loadWindow();
    windowDidLoad();
  }
  return window_;
}

void MZRAboutWindowController::loadWindow() {
  window_ = KVPScreenWindow::make(kContentSize);
  window_->setStyleMask(pal::WindowStyleMaskTitled | pal::WindowStyleMaskClosable);
  pal::View& content = *window_->contentView();
  // The background image fills the content and is added first, so that the later subviews lie over
  // it.
  imageView_ = std::make_shared<pal::ImageView>(pal::Rect(pal::Point{}, kContentSize));
  content.addSubview(imageView_);
  titleTextField_ = makeLabel(content, 20);
  versionTextField_ = makeLabel(content, 12);
  rightsTextField_ = makeLabel(content, 11);
  textView_ = std::make_shared<KVPTextView>(pal::Rect(20, 96, kContentSize.width - 40, 196));
  content.addSubview(textView_);
  coreVersionLabel_ = makeLabel(content, 11);
  licenseButton_ = std::make_shared<pal::Button>(pal::Rect((kContentSize.width - 160) / 2, 20, 160, 26));
  licenseButton_->setTitle(localized("Open Source licenses"));
  // The controller owns the button and the button its handler, so a strong capture would form a
  // cycle that never frees the controller.
  pal::Weak<MZRAboutWindowController> weakSelf = sharedFrom<MZRAboutWindowController>();
  licenseButton_->setActionHandler([weakSelf](pal::Control&) {
    if (auto self = weakSelf.lock()) {
      self->licenseButtonAction(self->window_);
    }
  });
  content.addSubview(licenseButton_);
}

void MZRAboutWindowController::windowDidLoad() {
  window_->setMovableByWindowBackground(true);
  window_->setStandardButtonsHidden(true, true);

  // The window's own title (shown by the desktop's title bar and window list) is the product name,
  // as the heading inside it.
  window_->setTitle(localized("KivoPlayer"));
  titleTextField_->setStringValue(localized("KivoPlayer"));
  titleTextField_->setTextColor(labelColor());
  // Stored before layoutLabels runs, which uses it to place the version under the name.
  nameVersionBaseConstraints_ = nameVersionBaseConstant(currentLanguageCode());

  auto bundle = pal::Bundle::mainBundle();
  auto shortVersion = bundle->shortVersion();
  auto build = bundle->bundleVersion();
  // The text needs both values; if either is missing the label stays empty instead of showing a
  // half-filled format.
  versionTextField_->setStringValue(
      shortVersion && build ? fillPlaceholders(localized("Version %@(%@)"), "%@", {*shortVersion, *build})
                            : std::string());
  versionTextField_->setTextColor(labelColor());
  // A missing entry, or one that is not a string, leaves the rights label empty.
  const pal::Value rights = bundle->objectForInfoDictionaryKey("NSHumanReadableCopyright");
  rightsTextField_->setStringValue(rights.isString() ? rights.stringValue() : std::string());
  rightsTextField_->setTextColor(labelColor());

  textView_->setSelectable(false);
  textView_->setEditable(false);
  textView_->setTextContainerInset(pal::Size{0, 6});
  textView_->setAlignment(pal::TextAlignment::Center);
  textView_->appendAttributedString(pal::AttributedString(
      localized("Following libraries are included as source code:\n"), listAttributes(14)));
  // The separator after each name but the last: a full-width comma, unless the language gives its own (a
  // full-width comma in a Latin font reads as a space before a comma).
  const std::string separator = localized("\uFF0C");
  std::string list;
  const auto& names = openSourceLibraryNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += names[i];
    // Each name but the last gets the separator and a line break, so the list shows one name per
    // line and ends without a comma.
    if (i + 1 < names.size()) {
      list += separator + "\n";
    }
  }
  textView_->appendAttributedString(pal::AttributedString(list, listAttributes(12)));

  imageView_->setImage(pal::Image::imageNamed(kBackgroundImageName));

  // The engine's own path is looked up first and then used to ask for its version. Without a path
  // the label falls back to the text for an unknown version.
  auto enginePath = engineLibraryPath();
  coreVersionLabel_->setStringValue(
      coreVersionText(enginePath ? Mylibrary_version(enginePath->c_str()) : kLibraryVersionNotFound));
  coreVersionLabel_->setTextColor(labelColor());
  // Must follow the last label text, since the sizes and so the positions depend on the texts.
  layoutLabels();
}

// Places the name at a fixed distance from the top, then the version and the rights each from the
// bottom edge of the label above. A taller name therefore pushes both down, while the engine
// version keeps its own fixed top at 80, clear of the button, which ends at 20 + 26 = 46.
void MZRAboutWindowController::layoutLabels() {
  double width = kContentSize.width;
  centreLabel(*titleTextField_, width, kContentSize.height - 110);
  // The version's top edge is the name's bottom edge plus the language's offset (negative: closer).
  centreLabel(*versionTextField_, width, titleTextField_->frame().minY() - nameVersionBaseConstraints_);
  centreLabel(*rightsTextField_, width, versionTextField_->frame().minY() - 6);
  centreLabel(*coreVersionLabel_, width, 80);
}

// Going through window() loads the window on the first showing; later calls reuse it.
void MZRAboutWindowController::showWindow(const pal::Ref<pal::Object>&) {
  window()->showCenteredOverWindow(mainWindow().get());
}

void MZRAboutWindowController::licenseButtonAction(const pal::Ref<pal::Object>&) {
  // The licence controller is made at the first click and kept, so later clicks bring back the
  // same window. It gets this window as the one to centre over.
  if (!licenseViewController_) {
    licenseViewController_ = KVPLicenseWindowController::initWithMainWindow(window());
  }
  licenseViewController_->showWindow(window());
}

const std::vector<std::string>& MZRAboutWindowController::openSourceLibraryNames() {
  static const std::vector<std::string> names = {"FFmpeg",  "libmpv",  "Cairo",   "Pango",
                                                 "poppler", "OpenSSL", "libcurl", "zlib"};
  return names;
}

std::string MZRAboutWindowController::currentLanguageCode() {
  std::string locale;
  // The variables are tried in the order POSIX gives them for messages, and one that is set but
  // empty counts as unset.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = pal::ProcessInfo::environment(variable);
    if (value && !value->empty()) {
      locale = *value;
      break;
    }
  }
  // Cuts at the first territory, encoding, modifier or hyphen mark: "zh_CN.UTF-8" gives "zh" and
  // "sr@latin" gives "sr". A locale without a mark is taken whole.
  std::string code = locale.substr(0, locale.find_first_of("_.@-"));
  for (char& c : code) {
    // tolower is undefined for negative values other than EOF, so the char passes through unsigned
    // char first.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // No locale at all and the plain C or POSIX locale count as English.
  if (code.empty() || code == "c" || code == "posix") {
    return "en";
  }
  return code;
}

// The gap between the name and the version: Chinese puts the version right at the name's bottom
// edge, and other languages move it 3 points up, since layoutLabels subtracts this value.
double MZRAboutWindowController::nameVersionBaseConstant(const std::string& languageCode) {
  return languageCode == "zh" ? 0 : -3;
}

std::string MZRAboutWindowController::coreVersionText(std::uint32_t version) {
  // Tested before unpacking, because the marker would otherwise be split into numbers like a real
  // version.
  if (version == kLibraryVersionNotFound) {
    return localized("core version unknown");
  }
  // The major part is above bit 16, with one byte each for minor and patch: 0x00010203 gives 1, 2
  // and 3.
  auto major = static_cast<std::int32_t>(version) >> 16;
  unsigned minor = (version >> 8) & 255;
  unsigned patch = version & 255;
  // The "%ld" marks are replaced as plain text, so the numbers are turned into strings first and
  // their order must match the format.
  return fillPlaceholders(localized("core version:%ld.%ld.%ld"), "%ld",
                          {std::to_string(major), std::to_string(minor), std::to_string(patch)});
}
