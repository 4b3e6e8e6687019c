// The About window (texts, colours, library list, the engine's version, placement) and the licence window
// with its notices PDF drawn into pixels.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "KVPPlatform/GUIs/Main/About/KVPPDFView.h"
#include "KVPPlatform/GUIs/Main/About/LoadedLibraryVersion.h"
#include "KVPPlatform/GUIs/Main/About/MZRAboutWindowController.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "outside/vxengine/MZPlayerSDK.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"
#include "pal/ui/Image.h"
#include "tests/support/TempDir.h"

namespace {

// Sets an environment variable (or unsets it for no value) and puts the old value back at the end.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // become invalid with the next setenv or unsetenv.
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    apply(value);
  }
  ~ScopedEnvironment() { apply(old_); }

 private:
  // No value removes the variable, while an empty string sets it to empty. The two stay distinct,
  // both for the new value and for the one put back.
  void apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Only the pointer is kept, so the name must outlive this object. The callers here pass string
  // literals and a class constant.
  const char* name_;
  // Without a value when the variable was not set before, so the destructor unsets it again
  // instead of leaving it empty.
  std::optional<std::string> old_;
};

// A main bundle of the test's own: the given information list, the application's strings, and the
// notices document only when asked for.
class FixtureBundle {
 public:
  // The order matters: the real resources are located and copied first, and only then is the
  // bundle root pointed at the new folder. Controllers must be made while this object lives to see
  // its contents.
  FixtureBundle(const std::string& infoEntries, bool withDocument) {
    // Read before the root variable changes below; afterwards the main bundle's root would be the
    // still incomplete folder.
    std::filesystem::path source = pal::Bundle::mainBundleRoot() / "resources";
    std::filesystem::create_directories(dir_ / "resources/en.lproj");
    std::filesystem::copy_file(source / "en.lproj/Localizable.strings",
                               dir_ / "resources/en.lproj/Localizable.strings");
    if (withDocument) {
      std::filesystem::copy_file(source / "KivoPlayerLicense.pdf", dir_ / "resources/KivoPlayerLicense.pdf");
    }
    // The entries go unescaped between the dict tags, so a caller passes ready key and string
    // elements.
    testsupport::writeFile(dir_ / "resources/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                               infoEntries + "</dict></plist>\n");
    root_.emplace(pal::Bundle::kRootEnvironmentVariable, dir_.path().string());
  }

 private:
  // Declared before the root guard and therefore destroyed after it: the variable has its old
  // value back before the folder's object goes.
  testsupport::TempDir dir_;
  // Optional because the guard may start only at the end of the constructor, once the folder is
  // filled.
  std::optional<ScopedEnvironment> root_;
};

const char* const kFullInfo =
    "<key>CFBundleShortVersionString</key><string>2.3.4</string>"
    "<key>CFBundleVersion</key><string>567</string>"
    "<key>NSHumanReadableCopyright</key><string>© 2031 Test Makers</string>";

// Collects the distinct RGBA values of the rectangle. The edges are cut to whole pixels and the
// far ones are excluded, so x from 10 with width 5 reads columns 10 to 14. An empty rectangle
// counts as one colour.
bool allOneColour(const pal::Image& image, pal::Rect rectInPixels) {
  std::set<std::array<std::uint8_t, 4>> colours;
  for (int y = static_cast<int>(rectInPixels.minY()); y < static_cast<int>(rectInPixels.maxY()); ++y) {
    for (int x = static_cast<int>(rectInPixels.minX()); x < static_cast<int>(rectInPixels.maxX()); ++x) {
      colours.insert(image.pixelAt(x, y));
    }
  }
  return colours.size() <= 1;
}

}  // namespace

TEST(AboutWindowVersion, CoreVersionTextFromAPackedVersion) {
  // The major part is in the upper 16 bits, the minor in the next 8 and the patch in the lowest 8.
  // So 2.15.3 is packed as 0x00020F03, and 255 is the largest minor or patch.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {(2u << 16) | (15u << 8) | 3u, "core version: 2.15.3"},
      {0, "core version: 0.0.0"},
      {(1u << 16) | (255u << 8) | 255u, "core version: 1.255.255"},
      // The major part is read as a signed 32-bit value.
      {0x80000102u, "core version: -32768.1.2"},
      {kLibraryVersionNotFound, "core version: unknown"},
  };
  for (const auto& [packed, text] : cases) {
    EXPECT_EQ(MZRAboutWindowController::coreVersionText(packed), text) << packed;
  }
}

TEST(AboutWindowVersion, TheLoadedEngineImageAnswersTheEnginesVersion) {
  auto enginePath = engineLibraryPath();
  ASSERT_TRUE(enginePath.has_value());
  // The engine is linked into this test program, so its image is the program itself.
  EXPECT_EQ(std::filesystem::path(*enginePath), std::filesystem::read_symlink("/proc/self/exe"));
  // The version found through the image's path must equal the one the engine's own function
  // returns; the next check pins that value to 1.0.0.
  EXPECT_EQ(Mylibrary_version(enginePath->c_str()), MZPlayer_GetVersion());
  EXPECT_EQ(MZPlayer_GetVersion(), 1u << 16);

  // dladdr names the image that holds fopen. This gives a path that really is loaded, so the
  // lookup gets past the path match and fails on the missing version. A zero result means dladdr
  // found nothing.
  Dl_info libc{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fopen), &libc), 0);
  const std::string loadedWithoutVersion = libc.dli_fname;
  const std::string withTrailingSlash = *enginePath + "/";
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, "no path"},
      {"/nonexistent/libvxengine.so", "no image has the path"},
      {loadedWithoutVersion.c_str(), "a loaded library that records no version"},
      {withTrailingSlash.c_str(), "compared byte for byte"},
      {"", "empty path"},
  };
  // Each kind of failure gives the same not-found value, which coreVersionText turns into
  // "unknown".
  for (const auto& [path, why] : cases) {
    EXPECT_EQ(Mylibrary_version(path), kLibraryVersionNotFound) << why;
  }
}

TEST(AboutWindowLocale, LanguageCodeFromTheEnvironmentAndTheNameToVersionOffset) {
  // One environment and its expected result. A variable without a value is unset for the case,
  // which differs from the empty LC_ALL in one of the rows.
  struct Case {
    std::optional<std::string> all, messages, lang;
    const char* code;
    double offset;
  };
  // LC_ALL wins over LANG, and so does LC_MESSAGES; an empty LC_ALL is passed over. The code is
  // the lower-cased part before the separator, so "ZH-hk" gives "zh". C, POSIX and no setting at
  // all count as English. Only "zh" has offset 0, the others have -3.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "zh_CN.UTF-8", "zh", 0},
      {std::nullopt, std::nullopt, "en_GB.UTF-8", "en", -3},
      {"en_US.UTF-8", std::nullopt, "zh_CN.UTF-8", "en", -3},
      {std::nullopt, "zh_TW", "de_DE", "zh", 0},
      {"", std::nullopt, "ZH-hk", "zh", 0},
      {std::nullopt, std::nullopt, "C", "en", -3},
      {std::nullopt, std::nullopt, "POSIX", "en", -3},
      {std::nullopt, std::nullopt, std::nullopt, "en", -3},
      {std::nullopt, std::nullopt, "ja_JP@euro", "ja", -3},
  };
  for (const Case& c : cases) {
    // All three variables are set or unset in each round, so the locale of the machine running the
    // tests cannot decide a case. The guards end with the round.
    ScopedEnvironment all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    std::string code = MZRAboutWindowController::currentLanguageCode();
    EXPECT_EQ(code, c.code) << c.lang.value_or("-");
    EXPECT_EQ(MZRAboutWindowController::nameVersionBaseConstant(code), c.offset);
  }
}

TEST(AboutWindowLocale, TheWindowTakesTheOffsetOfTheLocaleWhenItLoads) {
  for (const auto& [lang, offset] : {std::pair<const char*, double>{"zh_CN.UTF-8", 0}, {"en_US.UTF-8", -3}}) {
    // Setting LC_ALL alone is enough, as it outranks the other two whatever they hold.
    ScopedEnvironment all("LC_ALL", lang);
    auto controller = MZRAboutWindowController::initWithMainWindow(nullptr);
    EXPECT_FALSE(controller->isWindowLoaded());
    // Asking for the window is what loads it, and the offset is taken from the locale then; before
    // this call there is no layout to check.
    controller->window();
    EXPECT_EQ(controller->nameVersionBaseConstraints(), offset) << lang;
    // The offset is the gap from the name down to the version (negative: they overlap).
    EXPECT_EQ(controller->titleTextField()->frame().minY() - controller->versionTextField()->frame().maxY(),
              offset);
  }
}

TEST(AboutWindowTexts, NameVersionRightsAndLibraryListFromTheBundle) {
  // Must exist before the controller loads its window, since the texts are read from the main
  // bundle at that point.
  FixtureBundle bundle(kFullInfo, true);
  auto controller = MZRAboutWindowController::initWithMainWindow(nullptr);
  controller->window();
  const pal::Color brown = pal::Color::deviceRGB(102 / 255.0, 93 / 255.0, 92 / 255.0, 1);
  const std::pair<pal::Ref<KVPInfoLabel>, const char*> labels[] = {
      {controller->titleTextField(), "KivoPlayer"},
      {controller->versionTextField(), "Version 2.3.4 (567)"},
      {controller->rightsTextField(), "© 2031 Test Makers"},
  };
  for (const auto& [label, text] : labels) {
    EXPECT_EQ(label->stringValue(), text);
    EXPECT_EQ(label->textColor(), brown) << text;
    EXPECT_EQ(label->frame().size, label->intrinsicContentSize()) << text;
  }
  EXPECT_EQ(controller->window()->title(), "KivoPlayer");
  EXPECT_TRUE(controller->window()->isMovableByWindowBackground());
  EXPECT_TRUE(controller->window()->isZoomButtonHidden());
  EXPECT_TRUE(controller->window()->isMiniaturizeButtonHidden());

  const auto& textView = controller->textView();
  EXPECT_FALSE(textView->isSelectable());
  EXPECT_FALSE(textView->isEditable());
  EXPECT_EQ(textView->textContainerInset(), (pal::Size{0, 6}));
  EXPECT_EQ(textView->alignment(), pal::TextAlignment::Center);
  // The list is one attributed text in two runs, the heading and then the names. The assertion
  // stops here on another count, because the runs are indexed below.
  ASSERT_EQ(textView->runs().size(), 2u);
  const pal::Color grey = pal::Color::deviceRGB(0.6, 0.6, 0.6, 1);
  // Compared with the bundle's own lookup of the same key, so the check holds for whatever text
  // the copied strings file gives.
  EXPECT_EQ(textView->runs()[0].string(), pal::Bundle::mainBundle()->localizedString(
                                              "Following libraries are included as source code:\n", "", ""));
  EXPECT_EQ(textView->runs()[0].attributes().font, pal::Font::systemFont(14));
  EXPECT_EQ(textView->runs()[0].attributes().foregroundColor, grey);
  EXPECT_EQ(textView->runs()[1].attributes().font, pal::Font::systemFont(12));
  EXPECT_EQ(textView->runs()[1].attributes().foregroundColor, grey);
  std::vector<std::string> lines = pal::split(textView->runs()[1].string(), "\n");
  ASSERT_EQ(lines.size(), 8u);
  // English separates the names with a plain comma (a full-width one reads as " ," in a Latin font).
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Eight names give seven commas: the last line must end without one. The comma is cut off
    // before the name is compared with the library list.
    bool endsWithComma = pal::hasSuffix(lines[i], ",");
    EXPECT_EQ(endsWithComma, i < 7) << lines[i];
    EXPECT_EQ(endsWithComma ? lines[i].substr(0, lines[i].size() - 1) : lines[i],
              MZRAboutWindowController::openSourceLibraryNames()[i]);
  }
  EXPECT_EQ(controller->coreVersionLabel()->stringValue(),
            MZRAboutWindowController::coreVersionText(MZPlayer_GetVersion()));
  // The literal pins the result as well: the engine's packed 1 << 16 has zero minor and patch
  // parts.
  EXPECT_EQ(controller->coreVersionLabel()->stringValue(), "core version: 1.0.0");
}

TEST(AboutWindowTexts, MissingInformationValuesLeaveTheirLabelsEmpty) {
  // The short version is given but the build number is not. The version label needs both, so it
  // stays empty instead of showing half a text.
  FixtureBundle bundle("<key>CFBundleShortVersionString</key><string>2.3.4</string>", false);
  auto controller = MZRAboutWindowController::initWithMainWindow(nullptr);
  controller->window();
  EXPECT_EQ(controller->versionTextField()->stringValue(), "");
  EXPECT_EQ(controller->rightsTextField()->stringValue(), "");
  EXPECT_EQ(controller->titleTextField()->stringValue(), "KivoPlayer");
  // No background image in this bundle either.
  EXPECT_EQ(controller->imageView()->image(), nullptr);
}

TEST(AboutWindowTexts, TheBackgroundImageComesFromTheResources) {
  // No bundle of the test's own here: the resources beside the test program supply the image.
  auto controller = MZRAboutWindowController::initWithMainWindow(nullptr);
  controller->window();
  auto image = controller->imageView()->image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 340);
  EXPECT_EQ(image->height(), 480);
}

TEST(AboutWindowPlacement, CentredOverTheShownMainWindowOrOnTheScreenWhenItIsMinimised) {
  InstalledTestDesktop desktop;
  // A fixed screen frame makes the centre computable. Its height of 1055 also shows that the
  // window is centred in this frame and not in a full 1080 screen.
  desktop->screenFrame = pal::Rect(0, 0, 1920, 1055);
  auto main = KVPScreenWindow::make({980, 552});
  main->setFrameOrigin({300, 200});
  main->makeKeyAndOrderFront();
  // The main window is shown first and then minimised, so it exists and has a position, yet must
  // not be used for the placement.
  main->performMiniaturize();
  auto controller = MZRAboutWindowController::initWithMainWindow(main);
  controller->showWindow(nullptr);
  pal::Rect frame = controller->window()->screenFrame();
  EXPECT_TRUE(controller->window()->isOnScreen());
  EXPECT_EQ(frame.origin, (pal::Point{(1920 - frame.width()) / 2, (1055 - frame.height()) / 2}));

  // The second showing starts from a closed window, and the position is worked out again from the
  // main window's new state.
  controller->window()->close();
  main->makeKeyAndOrderFront();
  controller->showWindow(nullptr);
  frame = controller->window()->screenFrame();
  // The main window was made with a content height of 552, but its whole frame is 574 high. The
  // centring goes by the frame, so the 22 points above the content count too.
  EXPECT_EQ(frame.origin, (pal::Point{300 + (980 - frame.width()) / 2, 200 + (574 - frame.height()) / 2}));
}

TEST(LicenseWindow, OneFloatingWindowCentredOverTheAboutWindow) {
  auto controller = MZRAboutWindowController::initWithMainWindow(nullptr);
  controller->showWindow(nullptr);
  // Moving the About window away from its first place shows that the licence window follows where
  // it is now.
  controller->window()->setFrameOrigin({400, 300});
  // The licence controller is created by the first click, not together with the About window.
  EXPECT_EQ(controller->licenseViewController(), nullptr);

  controller->licenseButton()->sendAction();
  auto license = controller->licenseViewController();
  ASSERT_NE(license, nullptr);
  EXPECT_EQ(license->mainWindow(), controller->window());
  auto window = license->window();
  EXPECT_TRUE(window->isOnScreen());
  EXPECT_EQ(window->level(), KVPScreenWindow::kFloatingWindowLevel);
  EXPECT_EQ(window->title(), "Open Source Licenses");
  pal::Rect about = controller->window()->screenFrame();
  pal::Rect frame = window->screenFrame();
  EXPECT_EQ(frame.origin, (pal::Point{about.minX() + (about.width() - frame.width()) / 2,
                                      about.minY() + (about.height() - frame.height()) / 2}));
  EXPECT_TRUE(license->licenceView()->autoScales());
  EXPECT_EQ(license->licenceView()->displayMode(), KVPPDFView::kDisplaySinglePageContinuous);
  EXPECT_EQ(license->licenceView()->backgroundColor(), pal::Color::clearColor());

  // A second request reuses both the controller and its window, so repeated clicks cannot pile up
  // licence windows.
  controller->licenseButtonAction(nullptr);
  EXPECT_EQ(controller->licenseViewController(), license);
  EXPECT_EQ(license->window(), window);
}

TEST(LicenseWindow, TheNoticesDocumentIsDrawnIntoThePixels) {
  auto license = KVPLicenseWindowController::initWithMainWindow(nullptr);
  auto window = license->window();
  ASSERT_TRUE(license->licenceView()->hasDocument());
  // The build writes the document from the linked libraries' copyright files: several pages.
  EXPECT_GT(license->licenceView()->pageCount(), 1);
  // Draws the window's content into its backing image, which is then read without any real screen.
  window->display();
  auto image = window->backingImage();
  ASSERT_NE(image, nullptr);
  // The content size serves directly as a pixel range here, one pixel to the point.
  pal::Size size = window->contentSize();
  EXPECT_FALSE(allOneColour(*image, pal::Rect(0, 0, size.width, size.height)));
  // The page is scaled to the width: its white paper reaches from one gap to the other, and the title's
  // dark letters sit near the top.
  EXPECT_EQ(image->pixelAt(static_cast<int>(KVPPDFView::kPageGap) + 2, 20),
            (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(image->pixelAt(static_cast<int>(size.width - KVPPDFView::kPageGap) - 2, 20),
            (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  // Looks for one opaque pixel with red, green and blue all below 100 in the top 120 rows. Both
  // loops stop at the first hit.
  bool darkNearTop = false;
  for (int y = 0; y < 120 && !darkNearTop; ++y) {
    for (int x = 0; x < static_cast<int>(size.width) && !darkNearTop; ++x) {
      auto p = image->pixelAt(x, y);
      darkNearTop = p[3] == 255 && p[0] < 100 && p[1] < 100 && p[2] < 100;
    }
  }
  EXPECT_TRUE(darkNearTop);
}

TEST(LicenseWindow, AMissingOrBrokenDocumentLeavesTheViewEmpty) {
  {
    // The inner scope ends the fixture bundle, and with it the changed root, before the view is
    // tried on its own below.
    FixtureBundle bundle(kFullInfo, false);
    auto license = KVPLicenseWindowController::initWithMainWindow(nullptr);
    auto window = license->window();
    EXPECT_FALSE(license->licenceView()->hasDocument());
    window->display();
    pal::Size size = window->contentSize();
    // With no page to draw, only the plain background remains, so a single colour over the whole
    // content means nothing was drawn.
    EXPECT_TRUE(allOneColour(*window->backingImage(), pal::Rect(0, 0, size.width, size.height)));
  }
  testsupport::TempDir dir;
  auto notPdf = testsupport::writeFile(dir / "fake.pdf", "%PDF-1.4 but nothing after it");
  KVPPDFView view(pal::Rect(0, 0, 100, 100));
  // A PDF header alone is not enough to load. After this failure and the missing file, the view
  // must still report no document, no pages and no height.
  EXPECT_FALSE(view.loadDocument(notPdf));
  EXPECT_FALSE(view.loadDocument(dir / "missing.pdf"));
  EXPECT_FALSE(view.hasDocument());
  EXPECT_EQ(view.pageCount(), 0);
  EXPECT_EQ(view.documentHeight(), 0);
}

TEST(AboutWindowTexts, TheLibraryListIsDrawnOverTheBackground) {
  auto controller = MZRAboutWindowController::initWithMainWindow(nullptr);
  auto window = controller->window();
  window->display();
  auto image = window->backingImage();
  ASSERT_NE(image, nullptr);
  // The background's gradient runs top to bottom, so a row of it is one colour; within the text view the
  // rows that cross the heading's letters are not.
  pal::Rect text = controller->textView()->frame();
  double height = window->contentSize().height;
  // Frames count upwards from the bottom, image rows downwards from the top. The text view's first
  // row is therefore the height minus its upper edge: 480 high with an edge at 200 gives row 280.
  int firstRow = static_cast<int>(height - text.maxY());
  bool lettersFound = false;
  // Starts below the 6 point inset and scans 20 rows, enough to cross the heading's 14 point
  // letters.
  for (int y = firstRow + 6; y < firstRow + 26 && !lettersFound; ++y) {
    lettersFound = !allOneColour(*image, pal::Rect(text.minX(), y, text.width(), 1));
  }
  EXPECT_TRUE(lettersFound);
  // Beside the text view, at the same height, the background alone.
  EXPECT_TRUE(allOneColour(*image, pal::Rect(0, firstRow + 14, text.minX() - 1, 1)));
  // The labels above do not reach into the text view.
  for (const auto& label :
       {controller->titleTextField(), controller->versionTextField(), controller->rightsTextField()}) {
    // With y growing upwards, a label is above the list when its lower edge is at or over the
    // list's upper edge.
    EXPECT_GE(label->frame().minY(), text.maxY()) << label->stringValue();
  }
}

TEST(AboutWindowTexts, TheHeadingFitsOnOneLineAndTheListHasRoomBetweenItsLines) {
  auto controller = MZRAboutWindowController::initWithMainWindow(nullptr);
  controller->window();
  const auto& textView = controller->textView();
  ASSERT_EQ(textView->runs().size(), 2u);
  // The width left for text: the inset is taken off on both sides.
  const double width = textView->bounds().width() - 2 * textView->textContainerInset().width;
  std::string heading = textView->runs()[0].string();
  heading.pop_back();  // the run's closing line break
  const pal::AttributedString laidOut(heading, textView->runs()[0].attributes());
  // A single letter in the heading's own attributes measures the height of one line.
  const double oneLine = pal::AttributedString("X", textView->runs()[0].attributes()).size().height;
  // One line measures about 1 times this height and two about 2 times, so 1.5 separates them
  // without depending on exact font metrics.
  EXPECT_LT(laidOut.boundingRectWithSize({width, 0}, pal::StringDrawingUsesLineFragmentOrigin).height(),
            1.5 * oneLine)
      << "the heading wraps";
  EXPECT_GE(textView->runs()[1].attributes().paragraphStyle.lineSpacing, 2);
}
