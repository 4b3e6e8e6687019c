// Local subtitle files: pairing idx and sub files (in the input and on disk, sandboxed or not), merging
// into the current entry, listing with access checks, switching, restoring on load, identifiers, equality,
// the archive, and the unpaired warning's texts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/FileManage/KVPDoubleLocalSubtitleItem.h"
#include "KVPPlatform/FileManage/KVPLocalSubtitleItem.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/Subtitle/SubtitleAlert.h"
#include "KVPPlatform/tests/LocalSubtitleTestSupport.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/Crypto.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

using platformtest::LogLines;
using platformtest::ScriptedStack;

namespace {

// Checks how subtitle files are attached to a scripted player's current entry, then listed,
// chosen, restored and archived. The fixture supplies a temporary folder and a sandbox flag, and
// SetUp routes PlayerSubtitle's sandbox question to that flag, so a test can change it midway.
// Tests of loading make an entry current, call PlayerSubtitle, and compare two views: what the
// entry lists and what the player was told to load. Both views pass through describe, which turns
// items into short strings without the temporary folder's path.
class LocalSubtitle : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerSubtitle::setSandboxQuery([this] { return sandboxed_; });
  }
  // The query is held outside the fixture and its lambda captures this, so it must be cleared
  // before the fixture is destroyed.
  void TearDown() override { PlayerSubtitle::setSandboxQuery(nullptr); }

  // Creates the file and returns its full path. The name is part of the content, so files with
  // different names also differ in their bytes.
  std::string file(const std::string& name) {
    return testsupport::writeFile(*dir_ / name, "subtitle " + name).string();
  }
  // Builds a path without touching the disk, which is how tests name missing files or ones already
  // written.
  std::string path(const std::string& name) const { return (*dir_ / name).string(); }
  // A new, empty folder for the next case of a table.
  void freshFolder() { dir_ = std::make_unique<testsupport::TempDir>("subtitles"); }

  // "L:<name>" for a one-file item, "D:<idx>+<sub>" for a pair (file names only).
  static std::string describe(const pal::Ref<ZNPSubtitleItem>& item) {
    // The pair is tried first: should it also pass for a KVPLocalSubtitleItem, the other order
    // would report it as "L:" and hide its sub file.
    if (auto pair = std::dynamic_pointer_cast<KVPDoubleLocalSubtitleItem>(item)) {
      return "D:" + pal::lastPathComponent(pair->filePath()) + "+" +
             pal::lastPathComponent(pair->subFilePath());
    }
    if (auto local = std::dynamic_pointer_cast<KVPLocalSubtitleItem>(item)) {
      return "L:" + pal::lastPathComponent(local->filePath());
    }
    // A null item becomes "I:null", so a wrong payload shows up as a readable mismatch instead of
    // a crash.
    return "I:" + (item ? item->name() : std::string("null"));
  }

  // Order is kept, so comparing the result with a list checks the sequence as well as the members.
  static std::vector<std::string> describe(const std::vector<pal::Ref<ZNPSubtitleItem>>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
      out.push_back(describe(item));
    }
    return out;
  }

  std::vector<std::string> names(const std::vector<std::string>& paths) const {
    std::vector<std::string> out;
    for (const auto& p : paths) {
      out.push_back(pal::lastPathComponent(p));
    }
    return out;
  }

  // Listing is not a plain read: it drops items that no longer open from the entry, so where a
  // test calls this matters.
  std::vector<std::string> listed(ScriptedStack& stack) {
    return describe(PlayerSubtitle::subtitleItems(*stack.controller));
  }

  // Covers the load actions since the record was last cleared, oldest first. Tests that attach
  // files in preparation either clear the record or load without selecting.
  std::vector<std::string> sentSubtitles(ScriptedStack& stack) {
    std::vector<std::string> out;
    for (const auto& action : stack.player->actions(ZNPPlayerLoadSubtitleActionType)) {
      out.push_back(describe(action.payload.asObject<ZNPSubtitleItem>()));
    }
    return out;
  }

  std::unique_ptr<testsupport::TempDir> dir_ = std::make_unique<testsupport::TempDir>("subtitles");
  bool sandboxed_ = false;
};

}  // namespace

// Each row gives the files on disk, the input in its order, the sandbox flag and the expected
// outcome. In the row with three pairs the input is c.sub, b.idx, a.idx, a.sub. Only a is complete
// in the input, so it comes first; then b.idx finds its sub on disk, and c.sub its idx. Lone idx
// files are handled before lone sub files, which puts b before c although c.sub was given first.
TEST_F(LocalSubtitle, LoadingPairsIdxAndSubFilesAsTheInputAndTheDiskAllow) {
  struct Case {
    const char* name;
    std::vector<std::string> onDisk;
    std::vector<std::string> input;
    bool sandboxed;
    std::vector<std::string> items;  // as listed by the entry afterwards
    std::vector<std::string> unpaired;
    bool selected;
  };
  const std::vector<Case> cases = {
      {"upper-case extensions are plain files",
       {"A.IDX", "A.SUB"},
       {"A.IDX", "A.SUB"},
       false,
       {"L:A.IDX", "L:A.SUB"},
       {},
       true},
      {"a pair in the input", {"a.idx", "a.sub"}, {"a.idx", "a.sub"}, false, {"D:a.idx+a.sub"}, {}, true},
      {"sub before idx in the input",
       {"a.idx", "a.sub"},
       {"a.sub", "a.idx"},
       false,
       {"D:a.idx+a.sub"},
       {},
       true},
      {"idx alone, sandboxed", {"a.idx", "a.sub"}, {"a.idx"}, true, {}, {"a.idx"}, false},
      {"idx alone, partner on disk", {"a.idx", "a.sub"}, {"a.idx"}, false, {"D:a.idx+a.sub"}, {}, true},
      {"sub alone, partner on disk", {"a.idx", "a.sub"}, {"a.sub"}, false, {"D:a.idx+a.sub"}, {}, true},
      {"idx alone, no partner anywhere", {"a.idx"}, {"a.idx"}, false, {}, {"a.idx"}, false},
      {"unpaired order: idx first, then sub",
       {"a.sub", "b.idx"},
       {"a.sub", "b.idx"},
       true,
       {},
       {"b.idx", "a.sub"},
       false},
      {"plain files first, then pairs",
       {"x.srt", "a.idx", "a.sub"},
       {"x.srt", "a.idx", "a.sub"},
       false,
       {"L:x.srt", "D:a.idx+a.sub"},
       {},
       true},
      {"pairs from the input before pairs from disk",
       {"a.idx", "a.sub", "b.idx", "b.sub", "c.idx", "c.sub"},
       {"c.sub", "b.idx", "a.idx", "a.sub"},
       false,
       {"D:a.idx+a.sub", "D:b.idx+b.sub", "D:c.idx+c.sub"},
       {},
       true},
      {"empty input", {}, {}, false, {}, {}, false},
  };
  for (const auto& c : cases) {
    // Without a new folder, an idx or sub file left by an earlier row could be found as a partner
    // and turn an unpaired case into a pair.
    freshFolder();
    for (const auto& name : c.onDisk) {
      file(name);
    }
    sandboxed_ = c.sandboxed;
    ScriptedStack stack;
    // The movie is never written: attaching files to the entry does not need the media file to
    // exist.
    platformtest::loadEntry(stack, path("movie.mp4"));
    std::vector<std::string> input;
    for (const auto& name : c.input) {
      input.push_back(path(name));
    }
    // Guards against a callback that never runs: the starting values of selected and unpaired
    // would by themselves satisfy the empty-input row. Checking it straight after the call also
    // requires the answer to arrive before loadSubtitleFiles returns.
    bool called = false;
    bool selected = false;
    std::vector<std::string> unpaired;
    PlayerSubtitle::loadSubtitleFiles(*stack.controller, input, true,
                                      [&](bool s, const std::vector<std::string>& u) {
                                        called = true;
                                        selected = s;
                                        unpaired = u;
                                      });
    EXPECT_TRUE(called) << c.name;
    EXPECT_EQ(selected, c.selected) << c.name;
    EXPECT_EQ(names(unpaired), c.unpaired) << c.name;
    EXPECT_EQ(listed(stack), c.items) << c.name;
    const auto sent = sentSubtitles(stack);
    if (c.selected) {
      // However many files are attached, a single load action is sent, for the first listed item.
      // The assertion also protects sent[0].
      ASSERT_EQ(sent.size(), 1u) << c.name;
      EXPECT_EQ(sent[0], c.items.front()) << c.name;
    } else {
      EXPECT_TRUE(sent.empty()) << c.name;
    }
  }
}

TEST_F(LocalSubtitle, WithoutAutoSelectNothingIsSentAndSelectedIsNo) {
  ScriptedStack stack;
  platformtest::loadEntry(stack, path("movie.mp4"));
  // Starts as true so that a callback that does not run cannot pass for an answer of no.
  bool selected = true;
  PlayerSubtitle::loadSubtitleFiles(*stack.controller, {file("x.srt")}, false,
                                    [&](bool s, const std::vector<std::string>&) { selected = s; });
  EXPECT_FALSE(selected);
  EXPECT_TRUE(sentSubtitles(stack).empty());
  EXPECT_EQ(listed(stack), std::vector<std::string>{"L:x.srt"});
}

TEST_F(LocalSubtitle, OnlyRegularFilesAreAttachedAndTheAnswerSaysWhatHappened) {
  std::filesystem::create_directory(path("folder.srt"));
  // Opening a FIFO for reading normally blocks until a writer appears, so loading has to recognise
  // it without waiting on it.
  ASSERT_EQ(::mkfifo(path("pipe.srt").c_str(), 0600), 0);
  // Only the idx half is a folder; dir.sub is a regular file, so the pair has to be refused
  // because of one half.
  std::filesystem::create_directory(path("dir.idx"));
  file("dir.sub");
  // The link itself is not a folder, so the check must look at what it leads to.
  std::filesystem::create_directory_symlink(path("folder.srt"), path("link.srt"));
  struct Case {
    const char* name;
    std::vector<std::string> input;
  };
  const std::vector<Case> cases = {
      {"a folder named like a subtitle", {path("folder.srt")}},
      {"the root folder", {"/"}},
      {"a FIFO", {path("pipe.srt")}},
      {"a kernel file", {"/proc/self/mem"}},
      {"a link to a folder", {path("link.srt")}},
      {"a missing file", {path("missing.srt")}},
      {"a folder as the idx of a pair", {path("dir.idx"), path("dir.sub")}},
  };
  for (const auto& c : cases) {
    ScriptedStack stack;
    platformtest::loadEntry(stack, path("movie.mp4"));
    LogLines log;
    bool selected = true;
    // The outcome is given twice, through the callback and in the returned result, and both have
    // to agree.
    auto result = PlayerSubtitle::loadSubtitleFiles(
        *stack.controller, c.input, true, [&](bool s, const std::vector<std::string>&) { selected = s; });
    EXPECT_FALSE(selected) << c.name;
    EXPECT_FALSE(result.selected) << c.name;
    // Just the first path is expected, even for the pair: dir.idx is named and the regular dir.sub
    // beside it is not.
    EXPECT_EQ(result.refused, std::vector<std::string>{c.input.front()}) << c.name;
    EXPECT_TRUE(log.contains("Subtitle file (" + c.input.front() + ") is refused")) << c.name;
    EXPECT_TRUE(sentSubtitles(stack).empty()) << c.name;
    EXPECT_TRUE(listed(stack).empty()) << c.name;
  }

  // Beside a good file the refused ones are named and the good one is selected.
  ScriptedStack stack;
  platformtest::loadEntry(stack, path("movie.mp4"));
  // A null callback is allowed; the returned result then carries the whole answer. Refused paths
  // keep their input order, and good.srt is selected although a refused file comes before it.
  auto result = PlayerSubtitle::loadSubtitleFiles(*stack.controller,
                                                  {path("pipe.srt"), file("good.srt"), "/"}, true, nullptr);
  EXPECT_TRUE(result.selected);
  EXPECT_EQ(result.refused, (std::vector<std::string>{path("pipe.srt"), "/"}));
  EXPECT_EQ(sentSubtitles(stack), std::vector<std::string>{"L:good.srt"});
  EXPECT_EQ(listed(stack), std::vector<std::string>{"L:good.srt"});
}

TEST_F(LocalSubtitle, AnAttachedFileReplacedByAFifoFailsItsAccessCheck) {
  const std::string srt = file("x.srt");
  auto item = KVPLocalSubtitleItem::itemWithFilePath(srt);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->accessFilePermission());
  std::filesystem::remove(srt);
  // The item keeps its path while the object there changes, so an earlier yes proves nothing: each
  // check has to look at the disk again, and must answer rather than wait for a writer.
  ASSERT_EQ(::mkfifo(srt.c_str(), 0600), 0);
  EXPECT_FALSE(item->accessFilePermission());
}

TEST_F(LocalSubtitle, AddingAListedFileAgainKeepsOneEntryAndSelectsTheListedItem) {
  ScriptedStack stack;
  auto entry = platformtest::loadEntry(stack, path("movie.mp4"));
  const std::string srt = file("x.srt");
  // This overload takes no auto-select flag and selects by default, as the single load action
  // checked further down shows.
  PlayerSubtitle::loadSubtitleFiles(*stack.controller, {srt, file("y.ass"), file("a.idx"), file("a.sub")},
                                    nullptr);
  auto before = PlayerSubtitle::subtitleItems(*stack.controller);
  // Drops the load action of the first call, so that the count below belongs to the second call
  // alone.
  stack.player->clearActions();

  // x.srt is given last but becomes the first new item, because plain files are placed before
  // pairs. The reversed sub and idx still form the pair that is already listed.
  PlayerSubtitle::loadSubtitleFiles(*stack.controller, {path("a.sub"), path("a.idx"), srt}, nullptr);
  auto after = PlayerSubtitle::subtitleItems(*stack.controller);
  EXPECT_EQ(describe(after), (std::vector<std::string>{"L:x.srt", "L:y.ass", "D:a.idx+a.sub"}));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i], before[i]) << "the stored items stay the same objects";
  }
  // The first new item was x.srt, already listed: the listed object is the one sent.
  auto sent = stack.player->actions(ZNPPlayerLoadSubtitleActionType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload.asObject<ZNPSubtitleItem>(), before[0]);
  EXPECT_EQ(sent[0].source, stack.controller);
}

TEST_F(LocalSubtitle, ListingDropsFilesThatCannotBeOpenedAndForgetsThemAsRemembered) {
  ScriptedStack stack;
  auto entry = platformtest::loadEntry(stack, path("movie.mp4"));
  const std::string gone = file("gone.srt");
  PlayerSubtitle::loadSubtitleFiles(*stack.controller, {file("kept.srt"), gone}, nullptr);
  auto items = PlayerSubtitle::subtitleItems(*stack.controller);
  ASSERT_EQ(items.size(), 2u);
  // Both files are plain, so the list follows the input and items[1] is gone.srt. Remembering it
  // gives the listing something to forget.
  PlayAttributes::setSelectedSubtitleIdentifier(*entry, pal::Value(items[1]->identifier()));

  std::filesystem::remove(gone);
  // Opened after the setup, so the text searched below was written by the listing itself.
  LogLines log;
  EXPECT_EQ(listed(stack), std::vector<std::string>{"L:kept.srt"});
  EXPECT_TRUE(log.contains("Subtitle in path(" + gone + ") has no permission, so ignore it"));
  EXPECT_TRUE(PlayAttributes::selectedSubtitleIdentifier(*entry).isNull());
  // Reads the entry's attribute directly, because another listing would filter the item again and
  // could not show whether it was really removed from storage.
  const pal::Value stored = entry->valueForPlayerItemAttributeKey(PlayerItemAttributesExternalSubtitleList);
  ASSERT_TRUE(stored.isArray());
  EXPECT_EQ(stored.asArray()->size(), 1u) << "the failed item is dropped from the entry for good";
}

// The counterpart of the test above: dropping one file must not erase a remembered choice that
// points to another.
TEST_F(LocalSubtitle, ARememberedSubtitleThatStillOpensIsKept) {
  ScriptedStack stack;
  auto entry = platformtest::loadEntry(stack, path("movie.mp4"));
  PlayerSubtitle::loadSubtitleFiles(*stack.controller, {file("kept.srt"), file("gone.srt")}, nullptr);
  auto items = PlayerSubtitle::subtitleItems(*stack.controller);
  PlayAttributes::setSelectedSubtitleIdentifier(*entry, pal::Value(items[0]->identifier()));
  std::filesystem::remove(path("gone.srt"));
  // Called for its effect on the entry; the returned list is not needed.
  PlayerSubtitle::subtitleItems(*stack.controller);
  EXPECT_EQ(PlayAttributes::selectedSubtitleIdentifier(*entry), pal::Value(items[0]->identifier()));
}

TEST_F(LocalSubtitle, EmbeddedSubtitlesFollowTheAttachedOnesOnceReady) {
  ScriptedStack stack;
  platformtest::loadEntry(stack, path("movie.mp4"));
  PlayerSubtitle::loadSubtitleFiles(*stack.controller, {file("x.srt")}, nullptr);
  stack.player->setProperty(
      ZNPPlayerInternalSubtitlesPropertyKey,
      pal::Array{pal::Value(ZNPInternalSubtitleItem::itemWithName("English", "en", "s1"))});
  // The streams are already set on the player, yet they stay out of the list until the flag is
  // raised.
  EXPECT_FALSE(PlayerSubtitle::readyForSubtitle(*stack.controller));
  EXPECT_EQ(listed(stack), std::vector<std::string>{"L:x.srt"});
  PlayerSubtitle::setReadyForSubtitle(*stack.controller, true);
  EXPECT_EQ(listed(stack), (std::vector<std::string>{"L:x.srt", "I:English"}));
  // The flag works both ways: lowering it hides the stream again, while the attached file does not
  // depend on it.
  PlayerSubtitle::setReadyForSubtitle(*stack.controller, false);
  EXPECT_EQ(listed(stack), std::vector<std::string>{"L:x.srt"});
}

TEST_F(LocalSubtitle, SwitchingSendsTheListedItemAndIgnoresUnknownIdentifiers) {
  ScriptedStack stack;
  platformtest::loadEntry(stack, path("movie.mp4"));
  // Loaded without selecting, so the record holds no load action before the switch and needs no
  // clearing.
  PlayerSubtitle::loadSubtitleFiles(*stack.controller, {file("x.srt"), file("y.srt")}, false, nullptr);
  auto items = PlayerSubtitle::subtitleItems(*stack.controller);

  PlayerSubtitle::switchSubtitle(*stack.controller, items[1]->identifier());
  EXPECT_EQ(sentSubtitles(stack), std::vector<std::string>{"L:y.srt"});

  stack.player->clearActions();
  PlayerSubtitle::switchSubtitle(*stack.controller, "no such subtitle");
  // Checks the whole record rather than load actions alone: an unknown identifier must not unload
  // the current subtitle either.
  EXPECT_TRUE(stack.player->actions().empty());

  PlayerSubtitle::nonuseSubtitle(*stack.controller);
  auto off = stack.player->actions(ZNPPlayerUnloadSubtitleActionType);
  ASSERT_EQ(off.size(), 1u);
  // Turning subtitles off names no item; the null payload is part of what the player receives.
  EXPECT_TRUE(off[0].payload.isNull());
  EXPECT_EQ(off[0].source, stack.controller);
}

TEST_F(LocalSubtitle, AudioChannelIsReadyWhilePreparedPlayingOrPaused) {
  // Of the values listed, only 2, 3 and 4 count as ready. A null status, as well as 0, 1 and the
  // negative value, means not ready.
  const std::vector<std::pair<pal::Value, bool>> cases = {
      {pal::Value(), false}, {pal::Value(0), false}, {pal::Value(1), false},    {pal::Value(2), true},
      {pal::Value(3), true}, {pal::Value(4), true},  {pal::Value(-1000), false}};
  for (const auto& [status, ready] : cases) {
    ScriptedStack stack;
    stack.player->setProperty(ZNPPlayerStatusPropertyKey, status);
    EXPECT_EQ(PlayerSubtitle::readyForAudioChannel(*stack.controller), ready) << status.description();
  }
}

// x.srt is attached in each row without being selected, which is why it heads every expected list.
// In the first row nothing is remembered, so movie.srt is added and sent, although x.srt is listed
// before it and a stream is available. In the second row x.srt is remembered and is sent instead,
// but movie.srt is still added to the list.
TEST_F(LocalSubtitle, RestoringOnLoadPrefersSameNamedFilesThenTheRememberedThenTheFirstStream) {
  const auto internal = pal::Array{pal::Value(ZNPInternalSubtitleItem::itemWithName("English", "en", "s1"))};
  struct Case {
    const char* name;
    bool sameNamedFiles;
    bool remembered;  // x.srt, attached earlier
    bool streams;
    bool sandboxed;
    std::vector<std::string> sent;
    std::vector<std::string> listedAfter;
  };
  const std::vector<Case> cases = {
      {"same-named file wins when nothing is remembered",
       true,
       false,
       true,
       false,
       {"L:movie.srt"},
       {"L:x.srt", "L:movie.srt", "I:English"}},
      {"remembered wins over same-named files, which are still listed",
       true,
       true,
       true,
       false,
       {"L:x.srt"},
       {"L:x.srt", "L:movie.srt", "I:English"}},
      {"remembered without same-named files",
       false,
       true,
       true,
       false,
       {"L:x.srt"},
       {"L:x.srt", "I:English"}},
      {"first stream when nothing else", false, false, true, false, {"I:English"}, {"L:x.srt", "I:English"}},
      {"nothing at all", false, false, false, false, {}, {"L:x.srt"}},
      {"sandboxed: same-named files are not looked at",
       true,
       false,
       true,
       true,
       {"I:English"},
       {"L:x.srt", "I:English"}},
  };
  for (const auto& c : cases) {
    freshFolder();
    sandboxed_ = c.sandboxed;
    ScriptedStack stack;
    // The movie is really written here, because sameNameCaptionFiles finds nothing beside a movie
    // that does not exist.
    auto entry = platformtest::loadEntry(stack, file("movie.mp4"));
    if (c.sameNamedFiles) {
      file("movie.srt");
    }
    // Selecting here would put a load action for x.srt into the record and spoil the comparison
    // with c.sent.
    PlayerSubtitle::loadSubtitleFiles(*stack.controller, {file("x.srt")}, false, nullptr);
    if (c.remembered) {
      auto attached = PlayerSubtitle::subtitleItems(*stack.controller);
      // x.srt is the only item at this point, so index 0 is certain to be it.
      PlayAttributes::setSelectedSubtitleIdentifier(*entry, pal::Value(attached[0]->identifier()));
    }
    if (c.streams) {
      stack.player->setProperty(ZNPPlayerInternalSubtitlesPropertyKey, internal);
    }
    // Has to come before the restore: embedded streams are not listed until this is set, so the
    // fallback to the first stream would have nothing to pick.
    PlayerSubtitle::setReadyForSubtitle(*stack.controller, true);
    PlayerSubtitle::loadSubtitleFrom(*stack.controller, entry);
    EXPECT_EQ(sentSubtitles(stack), c.sent) << c.name;
    EXPECT_EQ(listed(stack), c.listedAfter) << c.name;
  }
}

TEST_F(LocalSubtitle, RestoringFromAnotherThreadRunsOnTheMainQueue) {
  ScriptedStack stack;
  auto entry = platformtest::loadEntry(stack, file("movie.mp4"));
  file("movie.srt");
  std::thread engineThread([&] { PlayerSubtitle::loadSubtitleFrom(*stack.controller, entry); });
  // The main thread is blocked in join, so the call may only queue its work; if it waited for the
  // main queue to run it, neither thread could go on.
  engineThread.join();
  // Nothing has been sent although the call has returned, which shows that the work did not run on
  // the calling thread.
  EXPECT_TRUE(sentSubtitles(stack).empty());
  platformtest::drainMainQueue();
  EXPECT_EQ(sentSubtitles(stack), std::vector<std::string>{"L:movie.srt"});
}

TEST_F(LocalSubtitle, SameNamedCaptionFilesComeInExtensionOrder) {
  const std::string movie = file("movie.mkv");
  // Written out of order, so the sorted result cannot come from creation order. other.srt has
  // another base name and movie.txt has no caption extension, so both must be left out.
  for (const char* name : {"movie.sup", "movie.srt", "movie.ass", "other.srt", "movie.txt"}) {
    file(name);
  }
  // A folder with a fitting name and a caption extension, which must not be taken for a file.
  std::filesystem::create_directories(*dir_ / "movie.ssa");
  EXPECT_EQ(names(PlayerSubtitle::sameNameCaptionFiles(movie)),
            (std::vector<std::string>{"movie.ass", "movie.srt", "movie.sup"}));
  EXPECT_TRUE(PlayerSubtitle::sameNameCaptionFiles(path("missing.mkv")).empty());
  // The argument has to be an existing file: a folder gives an empty list, just as a missing movie
  // or an empty string does.
  EXPECT_TRUE(PlayerSubtitle::sameNameCaptionFiles(dir_->path().string()).empty());
  EXPECT_TRUE(PlayerSubtitle::sameNameCaptionFiles("").empty());
}

TEST_F(LocalSubtitle, IdentifiersAreDigestsOfTheBookmarks) {
  const std::string idx = file("a.idx");
  const std::string sub = file("a.sub");
  auto single = KVPLocalSubtitleItem::itemWithFilePath(idx);
  ASSERT_TRUE(single && single->bookmarkData());
  EXPECT_EQ(single->identifier(), pal::md5Hex(*single->bookmarkData()));
  EXPECT_EQ(single->identifier().size(), 32u);

  auto missing = KVPLocalSubtitleItem::itemWithFilePath(path("missing.srt"));
  // A path to a missing file still makes an item. It has no bookmark, so its identifier is empty,
  // and two such items cannot be told apart by identifier.
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->bookmarkData());
  EXPECT_EQ(missing->identifier(), "");
  EXPECT_FALSE(missing->accessFilePermission());

  auto pair = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(idx, sub);
  ASSERT_TRUE(pair);
  // The digests are joined with the idx first, giving 32 + 32 = 64 characters.
  EXPECT_EQ(pair->identifier(), pal::md5Hex(*pair->bookmarkData()) + pal::md5Hex(*pair->subBookmarkData()));
  // b.sub does not exist and adds nothing, so only the 32 characters of the idx digest remain.
  // With both files missing, the next line expects an empty string.
  EXPECT_EQ(KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(idx, path("b.sub"))->identifier().size(), 32u);
  EXPECT_EQ(KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(path("c.idx"), path("c.sub"))->identifier(), "");

  // No path or an empty one gives no item at all, unlike a path to a missing file. For a pair, one
  // empty half is enough.
  EXPECT_FALSE(KVPLocalSubtitleItem::itemWithFilePath(std::nullopt));
  EXPECT_FALSE(KVPLocalSubtitleItem::itemWithFilePath(""));
  EXPECT_FALSE(KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(idx, ""));
}

TEST_F(LocalSubtitle, EqualityNeedsTheExactClassAndNonEmptyEqualPaths) {
  const std::string idx = file("a.idx");
  const std::string sub = file("a.sub");
  auto single = KVPLocalSubtitleItem::itemWithFilePath(idx);
  auto pair = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(idx, sub);
  EXPECT_TRUE(single->isEqual(KVPLocalSubtitleItem::itemWithFilePath(idx)));
  EXPECT_FALSE(single->isEqual(KVPLocalSubtitleItem::itemWithFilePath(file("A.idx")))) << "case-sensitive";
  // Both directions are tried because each class answers for itself, and a check for a mere kind
  // of item could accept one direction and refuse the other.
  EXPECT_FALSE(single->isEqual(pair)) << "a pair is never equal to a single file";
  EXPECT_FALSE(pair->isEqual(single));
  // The path is the same and only the class differs, so the path alone must not decide.
  EXPECT_FALSE(single->isEqual(ZNPPluginSubtitleItem::itemWithFilePath(idx)));
  EXPECT_FALSE(single->isEqual(nullptr));
  EXPECT_TRUE(pair->isEqual(KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(idx, sub)));
  EXPECT_FALSE(pair->isEqual(KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(idx, file("b.sub"))));
}

TEST_F(LocalSubtitle, APairWhoseFilesHaveDifferentNamesFailsItsAccessCheck) {
  LogLines log;
  auto matching = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(file("a.idx"), file("a.sub"));
  EXPECT_TRUE(matching->accessFilePermission());
  // Both files exist by now, a.idx having been written for the matching pair, so the differing
  // names are the only reason left to refuse.
  auto mismatched = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(path("a.idx"), file("b.sub"));
  EXPECT_FALSE(mismatched->accessFilePermission());
  EXPECT_TRUE(log.contains("the sub file:(" + path("b.sub") + ") and idx file(" + path("a.idx") +
                           ") has different name"));
  // gone.sub is never written, so this pair has no bookmark for its sub file; the log text
  // expected below reports that.
  auto subGone = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(path("a.idx"), path("gone.sub"));
  EXPECT_FALSE(subGone->accessFilePermission());
  EXPECT_TRUE(log.contains("fileBookmarkData: 0"));
}

TEST_F(LocalSubtitle, ItemsSurviveThePlaylistArchive) {
  // Comes before archiving and decoding, as both depend on the item classes being known by name.
  KVPLocalSubtitleItem::registerCodingClasses();
  auto single = KVPLocalSubtitleItem::itemWithFilePath(file("x.srt"));
  auto pair = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(file("a.idx"), file("a.sub"));
  // The file never exists, so this item is archived without a bookmark and must come back without
  // one, not with an empty one.
  auto bare = KVPLocalSubtitleItem::itemWithFilePath(path("never.srt"));
  const pal::Value root(pal::Array{pal::Value(single), pal::Value(pair), pal::Value(bare)});
  auto data = pal::KeyedArchiver::archivedData(root);
  ASSERT_TRUE(data);

  // The bookmarks come from the archive, not from the disk: the files may be gone by then.
  std::filesystem::remove(path("a.sub"));
  // The permitted class names come from ZNPSubtitleItem, and that one list has to admit both
  // single files and pairs.
  auto restored = pal::KeyedUnarchiver::unarchivedObjectOfClasses(ZNPSubtitleItem::codingClassNames(), *data);
  ASSERT_TRUE(restored && restored->isArray());
  const pal::Array& items = *restored->asArray();
  ASSERT_EQ(items.size(), 3u);
  auto single2 = items[0].asObject<KVPLocalSubtitleItem>();
  auto pair2 = items[1].asObject<KVPDoubleLocalSubtitleItem>();
  auto bare2 = items[2].asObject<KVPLocalSubtitleItem>();
  ASSERT_TRUE(single2 && pair2 && bare2);
  // Compares the exact class, since a cast alone would also accept a derived one.
  EXPECT_EQ(typeid(*single2), typeid(KVPLocalSubtitleItem));
  EXPECT_EQ(single2->filePath(), single->filePath());
  EXPECT_EQ(single2->name(), "x.srt");
  EXPECT_EQ(single2->identifier(), single->identifier());
  EXPECT_EQ(pair2->filePath(), pair->filePath());
  EXPECT_EQ(pair2->subFilePath(), pair->subFilePath());
  EXPECT_EQ(pair2->subBookmarkData(), pair->subBookmarkData());
  EXPECT_EQ(pair2->identifier(), pair->identifier());
  EXPECT_FALSE(bare2->bookmarkData());
  EXPECT_EQ(bare2->identifier(), "");
}

TEST_F(LocalSubtitle, TheUnpairedWarningTellsHowToAddThePair) {
  InstalledTestDesktop desktop;
  // Set before the first alert, so that an answer is ready when the warning is shown.
  desktop->automaticAnswer = KVPDesktop::kFirstButtonResponse;
  sandboxed_ = false;
  // The two texts follow from the pairing rules. Outside the sandbox a partner in the same folder
  // is found on disk, so the advice is to keep both files together; in the sandbox the disk is not
  // searched, so both have to be added at once.
  SubtitleAlert::showNotPairedCaptionFileAlertSheetModalForWindow(nullptr, nullptr);
  sandboxed_ = true;
  SubtitleAlert::showNotPairedCaptionFileAlertSheetModalForWindow(nullptr, nullptr);
  const auto& shown = desktop->alerts;
  // Guards the indexing below and requires one alert for each call.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].alert.style, KVPDesktop::AlertStyle::Warning);
  ASSERT_EQ(shown[0].alert.buttons.size(), 1u);
  EXPECT_FALSE(shown[0].alert.buttons[0].empty());
  EXPECT_NE(shown[0].alert.message, shown[1].alert.message);
  // The expected text goes through the same localized lookup as a key, so the comparison does not
  // depend on the language in use.
  EXPECT_EQ(shown[0].alert.message, pal::Bundle::mainBundle()->localizedString(
                                        "请确保同名的idx及sub文件在同一个文件夹下以显示字幕", "", ""));
  EXPECT_EQ(shown[1].alert.message,
            pal::Bundle::mainBundle()->localizedString("请同时添加idx及sub文件以显示字幕", "", ""));
}
