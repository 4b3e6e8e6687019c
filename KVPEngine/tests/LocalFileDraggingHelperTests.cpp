// Files dragged onto a window: accepted when an extension (lower-cased) is one the application declares,
// and a drop opens only the first acceptable file through the application's open-file handler.

#include <gtest/gtest.h>

#include "KVPEngine/LocalFileDraggingHelper/MZRLocalFileDraggingHelper.h"
#include "pal/ui/DragOperation.h"
#include "pal/ui/Pasteboard.h"
#include "tests/support/TempDir.h"

namespace {

// "MKV" is declared in capitals on purpose, and the extensions are spread over two document types,
// so a match on "flac" proves that more than the first entry is read.
constexpr char kInfo[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleDocumentTypes</key><array>
<dict><key>CFBundleTypeExtensions</key><array><string>mp4</string><string>MKV</string></array></dict>
<dict><key>CFBundleTypeExtensions</key><array><string>flac</string></array></dict>
</array></dict></plist>)";

class DraggingHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::writeFile(root_ / "resources/Info.plist", kInfo);
    // The property list is written first, so it is in place once the variable leads the lookup to
    // this folder.
    setenv("PLAYER_BUNDLE_ROOT", root_.path().c_str(), 1);
    // The handler is shared by the whole program and captures this fixture, so TearDown must clear
    // it before the fixture is destroyed.
    MZRLocalFileDraggingHelper::setApplicationOpenFileHandler([this](const std::string& path) {
      opened_.push_back(path);
      return answer_;
    });
  }
  void TearDown() override {
    MZRLocalFileDraggingHelper::setApplicationOpenFileHandler(nullptr);
    unsetenv("PLAYER_BUNDLE_ROOT");
  }
  static pal::Ref<pal::DraggingInfo> dragOf(const std::vector<std::string>& paths) {
    auto pasteboard = pal::Pasteboard::make("drag");
    pasteboard->setFileNames(paths);
    return pal::DraggingInfo::make(pasteboard, pal::DragOperationCopy);
  }

  testsupport::TempDir root_;
  std::vector<std::string> opened_;
  // What the handler returns; a test sets it to false to play an application that refuses the
  // file.
  bool answer_ = true;
};

}  // namespace

TEST_F(DraggingHelperTest, AcceptedFilesFollowTheDeclaredExtensionsLowerCased) {
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> valid;
  } cases[] = {
      {{"/m/a.mp4", "/m/notes.txt"}, {"/m/a.mp4"}},
      {{"/m/A.MP4"}, {"/m/A.MP4"}},                     // the file's extension is lower-cased
      {{"/m/film.mkv", "/m/film.MKV"}, {}},              // a declared "MKV" never matches
      {{"/m/noextension", "/m/.mp4"}, {}},               // no extension: never kept
      {{"/m/b.flac", "/m/a.mp4"}, {"/m/b.flac", "/m/a.mp4"}},  // input order
  };
  // Accepted paths come back unchanged: lower-casing serves the comparison only, so "/m/A.MP4"
  // keeps its capitals.
  for (const auto& c : cases) {
    EXPECT_EQ(MZRLocalFileDraggingHelper::validFilesIn(c.paths), c.valid);
  }
}

TEST_F(DraggingHelperTest, ADropOpensOnlyTheFirstAcceptableFile) {
  auto helper = MZRLocalFileDraggingHelper::initWithWindow(*pal::Window::make({100, 100}));
  auto drag = dragOf({"/m/notes.txt", "/m/one.mp4", "/m/two.mp4", "/m/three.flac"});
  EXPECT_EQ(helper->draggingEntered(*drag), pal::DragOperationCopy);
  EXPECT_EQ(helper->draggingUpdated(*drag), pal::DragOperationCopy);
  EXPECT_TRUE(helper->performDragOperation(*drag));
  // "notes.txt" is passed over, "one.mp4" is the first match, and the two acceptable files after
  // it are not opened. The hover calls before the drop must open nothing either, or there would be
  // more than one entry.
  EXPECT_EQ(opened_, std::vector<std::string>{"/m/one.mp4"});

  answer_ = false;  // the application's answer is the drop's answer
  EXPECT_FALSE(helper->performDragOperation(*dragOf({"/m/two.mp4"})));
}

TEST_F(DraggingHelperTest, UnsupportedFilesAndTextAreRefused) {
  auto helper = MZRLocalFileDraggingHelper::initWithWindow(*pal::Window::make({100, 100}));
  auto unsupported = dragOf({"/m/notes.txt", "/m/picture.png"});
  EXPECT_EQ(helper->draggingEntered(*unsupported), pal::DragOperationNone);
  EXPECT_FALSE(helper->performDragOperation(*unsupported));

  // This pasteboard gets no file names, so the lookup yields no list at all and the hover and the
  // drop are both refused.
  auto text = pal::DraggingInfo::make(pal::Pasteboard::make("drag"), pal::DragOperationCopy);
  EXPECT_FALSE(MZRLocalFileDraggingHelper::fileNamesWithDraggingInfo(*text));
  EXPECT_EQ(helper->draggingUpdated(*text), pal::DragOperationNone);
  EXPECT_FALSE(helper->performDragOperation(*text));
  // Covers both drags: a refused drop must not reach the application's handler.
  EXPECT_TRUE(opened_.empty());
}
