// Player manager: previous and next entries per play mode, what follows the end of the media, auto-play after
// a load, the shuffled copy kept in step, notices, remote play, and the automatic advance arriving on another
// thread while the main thread edits the playlist.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "CocoaZenbarPlayer/Components/ZNPPlayerPlayPauseComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerSubtitleComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/NotificationCenter.h"
#include "tests/support/MainQueue.h"

namespace {

using Items = ZNPPlaylist::ItemList;

// The cast also accepts classes derived from TestPlayer, so the recording components serve the
// RemotePlayer and GeneratingPlayer that two tests below define for themselves.
bool servesManagedTestPlayer(const ZNPPlayer& player) {
  return dynamic_cast<const TestPlayer*>(&player) != nullptr;
}

// Records the play and pause actions it is given (main thread only in these tests).
class RecordingPlayPauseComponent : public ZNPPlayerPlayPauseComponent {
 public:
  static const ZNPPlayerComponentClass& classObject() {
    // The static reference makes define run once, and later calls hand back the same class object.
    // Registering and unregistering both pass its address, so the two must name one object for the
    // removal to find what was added.
    static const auto& cls = ZNPPlayerComponentClass::define<RecordingPlayPauseComponent>(
        "RecordingPlayPauseComponent", &ZNPPlayerPlayPauseComponent::classObject(),
        {.respondsToPlayer = servesManagedTestPlayer});
    return cls;
  }
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
  void playWithAction(const pal::Ref<ZNPPlayerAction>& action) override {
    // The text and the source are pushed together, so the same index in both vectors describes one
    // action as long as neither vector is cleared alone.
    actions.push_back("play"), record(action);
  }
  void pauseWithAction(const pal::Ref<ZNPPlayerAction>& action) override {
    actions.push_back("pause"), record(action);
  }
  bool isPlaying() const override { return false; }
  bool paused() const override { return false; }
  // Weak: a source may be the manager that owns this component's controller.
  void record(const pal::Ref<ZNPPlayerAction>& action) { sources.push_back(action->source()); }
  std::vector<std::string> actions;
  std::vector<pal::Weak<pal::Object>> sources;
};

// Records the internal-subtitle requests and their payloads.
class RecordingSubtitleComponent : public ZNPPlayerSubtitleComponent {
 public:
  static const ZNPPlayerComponentClass& classObject() {
    static const auto& cls = ZNPPlayerComponentClass::define<RecordingSubtitleComponent>(
        "RecordingSubtitleComponent", &ZNPPlayerSubtitleComponent::classObject(),
        {.respondsToPlayer = servesManagedTestPlayer});
    return cls;
  }
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
  void initializeInternalSubtitlesWithAction(const pal::Ref<ZNPPlayerAction>& action) override {
    // Keeps the payload and not the action: an action holds its source strongly, and here that
    // source may be the manager above this component. This is why dropRecordedActions has nothing
    // to clear in this class.
    requests.push_back(action->payload());
  }
  std::vector<pal::Value> requests;
};

// The recording components serve every TestPlayer, so they stay registered only while a manager test runs:
// other tests of this executable expect nobody to declare the play/pause and subtitle keys.
void registerManagerTestComponents() {
  // The kit's classes are registered on the first call in the process and stay registered. The two
  // recording classes are added again for every fixture, to match their removal in the fixture's
  // destructor.
  registerTestComponents();
  ZNPPlayerComponentCenter::registerComponentClasses(
      {&RecordingPlayPauseComponent::classObject(), &RecordingSubtitleComponent::classObject()});
}

// Takes back just the two recording classes. The kit's own classes must stay, because
// registerTestComponents would not register them a second time.
void unregisterManagerTestComponents() {
  ZNPPlayerComponentCenter::unregisterComponentClass(&RecordingPlayPauseComponent::classObject());
  ZNPPlayerComponentCenter::unregisterComponentClass(&RecordingSubtitleComponent::classObject());
}

using testsupport::drainMainQueue;

// Notices the manager posts, by short name ("willLoad:B", "didFinishPlayingList").
class NoticeRecorder {
 public:
  // Starts observing the manager at once, so it must be made after the names map is filled. The
  // callback runs on the thread that posts the notice, which in the last test is also the engine
  // thread.
  NoticeRecorder(const pal::Ref<ZNPPlayerManager>& manager, std::map<const pal::Object*, char>* names)
      : token_(pal::NotificationCenter::defaultCenter()
                   .addObserver("", manager, [this, names](const pal::Notification& notification) {
                     std::string text = notification.name;
                     // Cuts 16 characters from the front and 12 from the back without checking
                     // what they are: "ZNPPlayerManagerWillLoadNotification" becomes "WillLoad".
                     // The first letter stays upper case, and the expected texts in the tests rely
                     // on that.
                     text = text.substr(std::string("ZNPPlayerManager").size());
                     text = text.substr(0, text.size() - std::string("Notification").size());
                     // A notice without an entry keeps its bare name, as "DidFinishPlayingList"
                     // does. An entry that the map does not know gives ":?", so a foreign item
                     // shows up in a failed comparison instead of being dropped.
                     auto found = notification.userInfo.find(ZNPPlayerManagerUserInfoKeyPlayerItem);
                     auto item = found == notification.userInfo.end() ? nullptr : found->second.asObject();
                     if (item) {
                       // The map is read without the lock. That holds because the fixture fills it
                       // before it makes the recorder and later only looks names up.
                       auto it = names->find(item.get());
                       text += std::string(":") + (it == names->end() ? '?' : it->second);
                     }
                     std::lock_guard lock(mutex_);
                     notices_.push_back(text);
                   })) {}
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    // Hands over the list and leaves an empty one behind under the same lock, so a test sees just
    // what arrived since its previous take and no notice falls between reading and clearing.
    return std::exchange(notices_, {});
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return notices_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> notices_;
  // Declared last, so it is built after the mutex and the vector that its callback uses, and
  // destroyed before them.
  pal::ObservationToken token_;
};

// A complete player core over a TestPlayer, with five entries A to E that are not yet in the
// playlist. Tests choose the content with fill, pick the current entry with makeCurrent, play the
// engine's part with sendProperty, and compare entries by letter.
struct ManagerFixture : ::testing::Test {
  ManagerFixture() {
    // Registration comes first because setting up the manager already has the components it
    // watches made, and those are chosen from the registered classes.
    registerManagerTestComponents();
    player = std::make_shared<TestPlayer>();
    controller = ZNPPlayerController::controllerWithPlayer(player);
    manager = ZNPPlayerManager::managerWithPlayerController(controller);
    for (char c : std::string("ABCDE")) {
      auto item = ZNPPlayerItem::playerItemWithMediaItem(
          ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(std::string("/m/") + c + ".mp4", false)));
      // The key is a bare address. It stays valid and unique because the letter map, filled on the
      // next line, holds the entry for the whole life of the fixture.
      names[item.get()] = c;
      letter[c] = item;
    }
    notices = std::make_unique<NoticeRecorder>(manager, &names);
  }
  // Queued blocks run first, while the manager and the recorder still exist. Then the kept actions
  // are dropped, since they would hold the player core in a cycle. The recording classes go last,
  // so that later tests of the executable do not find them.
  ~ManagerFixture() override {
    drainMainQueue();
    dropRecordedActions(*controller);
    unregisterManagerTestComponents();
  }

  // Appends to the manager's present playlist, so fill("ABC") followed by fill("DE") gives ABCDE.
  // The letters must be A to E: for another one the map's operator[] would create and append a
  // null entry.
  void fill(const std::string& letters) {
    Items items;
    for (char c : letters) {
      items.push_back(letter[c]);
    }
    manager->playlist()->addPlayerItems(items);
  }
  char name(const pal::Ref<pal::Object>& item) const {
    if (!item) {
      return '-';
    }
    auto it = names.find(item.get());
    return it == names.end() ? '?' : it->second;
  }
  std::string spell(const pal::Ref<ZNPPlaylist>& list) const {
    std::string text;
    for (const auto& item : list->allItems()) {
      text += name(item);
    }
    return text;
  }
  // Goes straight to the controller, past the manager's own advance, so a load made here brings no
  // WillLoad notice. '-' passes null and leaves no current entry.
  void makeCurrent(char c) { controller->loadPlayerItem(c == '-' ? nullptr : letter[c]); }
  char current() const { return name(controller->currentPlayerItem()); }
  // The cast to a reference throws std::bad_cast if a different class serves the key, so a mix-up
  // in the registration fails here and not in a later comparison.
  TestLoaderComponent& loader() {
    return dynamic_cast<TestLoaderComponent&>(
        *controller->componentForComponentKey(ZNPPlayerMediaLoaderComponentKey));
  }
  RecordingPlayPauseComponent& playPause() {
    return dynamic_cast<RecordingPlayPauseComponent&>(
        *controller->componentForComponentKey(ZNPPlayerPlayPauseComponentKey));
  }
  RecordingSubtitleComponent& subtitles() {
    return dynamic_cast<RecordingSubtitleComponent&>(
        *controller->componentForComponentKey(ZNPPlayerSubtitleComponentKey));
  }
  // Sends the message through the player as an engine would. The component that owns the property
  // is not touched, so reading its getter afterwards does not show the value sent here.
  void sendProperty(const char* key, const pal::Value& value) {
    player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(key, value));
  }

  pal::Ref<TestPlayer> player;
  pal::Ref<ZNPPlayerController> controller;
  pal::Ref<ZNPPlayerManager> manager;
  std::map<const pal::Object*, char> names;
  std::map<char, pal::Ref<ZNPPlayerItem>> letter;
  // Declared last and therefore destroyed first: its callback reads the names map and must not
  // outlive it.
  std::unique_ptr<NoticeRecorder> notices;
};

}  // namespace

TEST_F(ManagerFixture, StartsWithAnEmptyPlaylistItManages) {
  EXPECT_EQ(manager->playlist()->count(), 0u);
  // The link runs both ways: the playlist and the controller each lead back to the manager. Other
  // tests use this to see whether a playlist still belongs to it.
  EXPECT_EQ(manager->playlist()->playerManager(), manager);
  EXPECT_EQ(controller->playerManager(), manager);
  EXPECT_EQ(manager->playMode(), 0u);
  EXPECT_TRUE(manager->autoPlayNext());
  EXPECT_FALSE(manager->autoPlayAfterLoaded());
  EXPECT_EQ(ZNPPlayerManager::managerWithPlayerController(nullptr), nullptr);
  // It watches the loader, subtitle and status components, which are made for it.
  EXPECT_THAT(controller->allMonitoredComponentKeys(),
              ::testing::IsSupersetOf({std::string(ZNPPlayerMediaLoaderComponentKey),
                                       std::string(ZNPPlayerStatusComponentKey),
                                       std::string(ZNPPlayerSubtitleComponentKey)}));
}

// Mode 0 stops at both ends of the list, while 1, 2 and 4 wrap round. Without a usable current
// entry the wrapping modes fall back to the edges: in ABC, mode 2 at 'E' gives C as previous and A
// as next, where mode 0 gives neither. Mode 1 has neighbours too, although at the end of the media
// it repeats the same entry. Mode 3, shuffle, has its own test.
TEST_F(ManagerFixture, PreviousAndNextPerModeAndPosition) {
  fill("ABC");
  struct Case {
    std::uint64_t mode;
    char current;  // '-' for none, 'E' for an entry not in the list
    char previous;
    char next;
  };
  const std::vector<Case> cases = {
      {0, 'A', '-', 'B'}, {0, 'B', 'A', 'C'}, {0, 'C', 'B', '-'}, {0, '-', '-', '-'}, {0, 'E', '-', '-'},
      {1, 'A', 'C', 'B'}, {1, 'C', 'B', 'A'}, {1, '-', 'C', 'A'}, {2, 'A', 'C', 'B'}, {2, 'B', 'A', 'C'},
      {2, 'C', 'B', 'A'}, {2, 'E', 'C', 'A'}, {4, 'A', 'C', 'B'}, {4, 'C', 'B', 'A'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " at " + c.current);
    manager->setPlayMode(c.mode);
    makeCurrent(c.current);
    EXPECT_EQ(name(manager->previousPlayerItem()), c.previous);
    EXPECT_EQ(name(manager->nextPlayerItem()), c.next);
  }
}

TEST_F(ManagerFixture, ShuffleModeWalksTheShuffledOrderAndWraps) {
  fill("ABCDE");
  // Seeded before the mode is set, because entering shuffle mode is what makes the shuffled copy.
  // The expected order is read from that copy, so the test does not depend on which order the seed
  // yields.
  ZNPPlaylist::seedShuffleGenerator(3);
  manager->setPlayMode(ZNPPlayModeShuffle);
  const std::string order = spell(manager->shufflePlaylist());
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(manager->validPlaylist(), manager->shufflePlaylist());
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order.substr(i, 1));
    makeCurrent(order[i]);
    EXPECT_EQ(name(manager->nextPlayerItem()), order[(i + 1) % 5]);
    // Adding 4 modulo 5 steps back by one without going below zero: at index 0 it gives 4, the
    // last entry. In the line above, index 4 gives 0, the first.
    EXPECT_EQ(name(manager->previousPlayerItem()), order[(i + 4) % 5]);
  }
}

TEST_F(ManagerFixture, FewerThanTwoEntriesHaveNoNeighboursInAnyMode) {
  for (const std::string& content : {std::string(""), std::string("A")}) {
    // A null playlist makes the manager start a new empty one, so the second round holds A alone
    // and nothing from the round before.
    manager->setPlaylist(nullptr);
    fill(content);
    for (std::uint64_t mode = 0; mode <= 4; ++mode) {
      SCOPED_TRACE(content + " mode " + std::to_string(mode));
      manager->setPlayMode(mode);
      makeCurrent(content.empty() ? '-' : 'A');
      // Even the wrapping modes give no neighbour for a single entry. Repeat-list still plays that
      // entry again at its end, as the next test shows, so that case cannot rest on nextPlayerItem
      // alone.
      EXPECT_EQ(manager->nextPlayerItem(), nullptr);
      EXPECT_EQ(manager->previousPlayerItem(), nullptr);
    }
  }
}

// Calls playerDidFinishPlaying directly and not through a property message. The advance therefore
// happens within the call, with no queue to drain, and no DidFinishPlaying notice appears.
// Auto-play after a load is off, so DidLoad and WillPlay are missing from the expected notices
// too.
TEST_F(ManagerFixture, WhatFollowsTheEndOfTheMedia) {
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t mode;
    char current;
    bool autoPlayNext;
    char loaded;  // '-' when nothing is loaded
    std::vector<std::string> notices;
    std::size_t seeks;
  };
  const std::vector<Case> cases = {
      {"sequential, middle", "ABC", 0, 'B', true, 'C', {"WillLoad:C"}, 0},
      {"sequential, last", "ABC", 0, 'C', true, '-', {"DidFinishPlayingList"}, 0},
      {"sequential, no auto next", "ABC", 0, 'B', false, '-', {}, 0},
      // The engine lets the media go at its end, so the finished entry is loaded again (a seek would find
      // nothing loaded).
      {"repeat one", "ABC", 1, 'B', true, 'B', {"WillLoad:B"}, 0},
      {"repeat one, no auto next", "ABC", 1, 'B', false, '-', {}, 0},
      {"repeat list, last", "ABC", 2, 'C', true, 'A', {"WillLoad:A"}, 0},
      {"repeat list, single entry", "A", 2, 'A', true, 'A', {"WillLoad:A"}, 0},
      {"repeat list, empty", "", 2, '-', true, '-', {}, 0},
      {"no mode", "ABC", 4, 'B', true, '-', {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager->setPlaylist(nullptr);
    fill(c.content);
    manager->setPlayMode(c.mode);
    manager->setAutoPlayNext(c.autoPlayNext);
    makeCurrent(c.current);
    auto& time =
        dynamic_cast<TestTimeComponent&>(*controller->componentForComponentKey(ZNPPlayerTimeComponentKey));
    time.seeks.clear();
    // Taken after makeCurrent, which itself adds a load. The loader's list also grows from case to
    // case, so only the difference says what the end of the media caused.
    const std::size_t loadsBefore = loader().actions.size();
    notices->take();

    manager->playerDidFinishPlaying();

    EXPECT_EQ(notices->take(), c.notices);
    ASSERT_EQ(time.seeks.size(), c.seeks);
    if (c.seeks) {
      EXPECT_EQ(time.seeks[0]->payload(), pal::Value(0));
      EXPECT_EQ(time.seeks[0]->source(), manager);
    }
    if (c.loaded == '-') {
      EXPECT_EQ(loader().actions.size(), loadsBefore);
    } else {
      // For the repeating cases the current entry is the same before and after, so this line alone
      // would pass without a reload. The growth of the action list proves that a load took place.
      EXPECT_EQ(current(), c.loaded);
      ASSERT_GT(loader().actions.size(), loadsBefore);
      EXPECT_EQ(loader().actions.back()->payload().asObject(), letter[c.loaded]->mediaItem());
    }
  }
}

TEST_F(ManagerFixture, ShuffleModePlaysEntriesAddedLaterAfterTheShuffledOnes) {
  fill("ABC");
  ZNPPlaylist::seedShuffleGenerator(11);
  manager->setPlayMode(ZNPPlayModeShuffle);
  const std::string shuffled = spell(manager->shufflePlaylist());
  // Added while the copy exists: new entries go to the end of the copy, and the order already
  // drawn is not shuffled again.
  fill("DE");
  EXPECT_EQ(spell(manager->shufflePlaylist()), shuffled + "DE");

  makeCurrent(shuffled[0]);
  std::string played(1, current());
  // Five advances from the first entry visit the other four and then wrap. With a drawn order of
  // BCA the entries played would read BCADEB.
  for (int i = 0; i < 5; ++i) {
    manager->playerDidFinishPlaying();
    played += current();
  }
  EXPECT_EQ(played, shuffled + "DE" + shuffled[0]);
}

TEST_F(ManagerFixture, TheShuffledCopyFollowsRemovalsButNotMoves) {
  fill("ABCDE");
  manager->setPlayMode(ZNPPlayModeShuffle);
  std::string shuffled = spell(manager->shufflePlaylist());
  manager->playlist()->removePlayerItem(letter['C']);
  std::erase(shuffled, 'C');
  EXPECT_EQ(spell(manager->shufflePlaylist()), shuffled);
  // Moving the first entry changes the order of the playlist itself. The copy has an order of its
  // own, so it must stay as it was.
  manager->playlist()->movePlayerItemsAtIndexes(pal::IndexSet{0}, 3);
  EXPECT_EQ(spell(manager->shufflePlaylist()), shuffled);

  // Another playlist's notices are not the manager's concern.
  auto other = std::make_shared<ZNPPlaylist>();
  // Pointing the other playlist at the manager is what gives the check its weight: the manager has
  // to compare the playlist that changed with its own, and cannot go by the playlist's manager
  // link.
  other->setPlayerManager(manager);
  other->addPlayerItem(letter['C']);
  EXPECT_EQ(spell(manager->shufflePlaylist()), shuffled);

  // The manager hears of an addition before the delegates do.
  struct Checker : ZNPPlaylistDelegate {
    pal::Ref<ZNPPlayerManager> manager;
    std::size_t shuffledCount = 0;
    void didAdd(ZNPPlaylist&, const Items&, const pal::IndexSet&) override {
      shuffledCount = manager->shufflePlaylist()->count();
    }
  };
  auto checker = std::make_shared<Checker>();
  checker->manager = manager;
  manager->playlist()->addDelegate(checker);
  manager->playlist()->addPlayerItem(letter['C']);
  // The copy held four entries after C was removed. A count of 5 inside the delegate call shows it
  // was already updated; had the delegates been told first, the checker would have seen 4.
  EXPECT_EQ(checker->shuffledCount, 5u);
}

TEST_F(ManagerFixture, PlayModeChangesAreObservableAndLeavingShuffleDropsTheCopy) {
  fill("ABC");
  std::vector<pal::Value> seen;
  auto token = manager->addObserver("playMode", pal::KeyValueObservingOptionNew,
                                    [&](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
                                      seen.push_back(change.newValue);
                                    });
  manager->setPlayMode(3);
  // Setting the mode it already has must not reach the observer. The calls 3, 3, 2 are therefore
  // seen as 3 and 2.
  manager->setPlayMode(3);
  EXPECT_NE(manager->shufflePlaylist(), nullptr);
  EXPECT_EQ(manager->shufflePlaylist()->playerManager(), manager);
  manager->setPlayMode(2);
  EXPECT_EQ(manager->shufflePlaylist(), nullptr);
  EXPECT_EQ(manager->validPlaylist(), manager->playlist());
  EXPECT_EQ(seen, (std::vector<pal::Value>{pal::Value(3), pal::Value(2)}));
}

TEST_F(ManagerFixture, SettingAPlaylistMovesTheManagerAndRebuildsTheCopy) {
  fill("ABC");
  auto old = manager->playlist();
  manager->setPlayMode(ZNPPlayModeShuffle);
  auto firstCopy = manager->shufflePlaylist();
  manager->setPlaylist(old);
  EXPECT_EQ(manager->shufflePlaylist(), firstCopy);  // the same playlist again changes nothing

  auto fresh = std::make_shared<ZNPPlaylist>();
  // Filled before the manager takes it over, so no notice about these additions can reach the
  // manager. The two entries in the new copy must come from reading the playlist when it is set.
  fresh->addPlayerItems({letter['D'], letter['E']});
  manager->setPlaylist(fresh);
  EXPECT_EQ(old->playerManager(), nullptr);
  EXPECT_EQ(fresh->playerManager(), manager);
  EXPECT_EQ(manager->shufflePlaylist()->count(), 2u);

  // Null does not leave the manager without a playlist. It gets an empty one, already linked to
  // it, so fill can be called straight afterwards.
  manager->setPlaylist(nullptr);
  EXPECT_EQ(manager->playlist()->count(), 0u);
  EXPECT_EQ(manager->playlist()->playerManager(), manager);
}

TEST_F(ManagerFixture, AFinishedLoadStartsPlaybackOnlyWithAutoPlayAfterLoad) {
  fill("AB");
  makeCurrent('A');  // auto-play after load is off
  EXPECT_TRUE(playPause().actions.empty());
  EXPECT_TRUE(notices->take().empty());

  // The flag is read when a load finishes, so setting it after A has loaded does not start A. The
  // load of B then posts DidLoad and WillPlay in that order and sends one play action with the
  // manager as its source.
  manager->setAutoPlayAfterLoaded(true);
  makeCurrent('B');
  EXPECT_EQ(notices->take(), (std::vector<std::string>{"DidLoad:B", "WillPlay:B"}));
  ASSERT_EQ(playPause().actions, std::vector<std::string>{"play"});
  EXPECT_EQ(playPause().sources[0].lock(), manager);
}

TEST_F(ManagerFixture, PlayingAsksForTheEmbeddedSubtitlesEachTime) {
  fill("A");
  makeCurrent('A');
  // Paused leaves no trace in the notices or the requests. The two Playing reports each post
  // DidPlay and each ask for subtitles, although the status did not change in between, so repeated
  // reports are not merged.
  sendProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Paused));
  sendProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing));
  sendProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing));
  EXPECT_EQ(notices->take(), (std::vector<std::string>{"DidPlay:A", "DidPlay:A"}));
  ASSERT_EQ(subtitles().requests.size(), 2u);
  EXPECT_EQ(subtitles().requests[0].asObject(), letter['A']->mediaItem());
}

TEST_F(ManagerFixture, PlayCompleteAnnouncesAtOnceAndLoadsTheNextEntryOnTheMainQueue) {
  fill("ABC");
  makeCurrent('A');
  // The property is also reported with false, which must neither announce anything nor queue an
  // advance.
  sendProperty(ZNPPlayerPlayDidCompletePropertyKey, false);
  EXPECT_TRUE(notices->take().empty());

  sendProperty(ZNPPlayerPlayDidCompletePropertyKey, true);
  EXPECT_EQ(notices->take(), std::vector<std::string>{"DidFinishPlaying:A"});
  // The notice has gone out within sendProperty, but the entry is still A: the advance waits on
  // the main queue until it is drained.
  EXPECT_EQ(current(), 'A');
  drainMainQueue();
  EXPECT_EQ(notices->take(), std::vector<std::string>{"WillLoad:B"});
  EXPECT_EQ(current(), 'B');

  // An entry chosen before the queued advance runs is kept.
  sendProperty(ZNPPlayerPlayDidCompletePropertyKey, true);
  // B is current when the advance is queued, and A is chosen before it runs. An advance that went
  // ahead would end at B, counted from A, or at C, counted from B. Staying at A, with no WillLoad
  // notice, shows that it was dropped.
  makeCurrent('A');
  drainMainQueue();
  EXPECT_EQ(current(), 'A');
  EXPECT_EQ(notices->take(), std::vector<std::string>{"DidFinishPlaying:B"});
}

TEST_F(ManagerFixture, AutoPlayRunsAThreeEntryListToItsEndOrRoundAgain) {
  struct Case {
    std::uint64_t mode;
    std::string loads;
    bool listFinished;
  };
  for (const Case& c : {Case{0, "ABC", true}, Case{2, "ABCA", false}}) {
    SCOPED_TRACE(c.mode);
    manager->setPlaylist(nullptr);
    fill("ABC");
    manager->setPlayMode(c.mode);
    manager->setAutoPlayAfterLoaded(true);
    auto monitor = std::make_shared<RecordingMonitor>();
    controller->addMonitor(monitor, ZNPPlayerMediaLoaderComponentKey);
    playPause().actions.clear();
    notices->take();

    // Loads A and then reports three ends. In mode 0 the first two load B and C and the third
    // finds the list finished, which gives ABC. In mode 2 the third wraps round to A, which gives
    // ABCA.
    makeCurrent('A');
    for (int step = 0; step < 3; ++step) {
      sendProperty(ZNPPlayerPlayDidCompletePropertyKey, true);
      drainMainQueue();
    }
    // The loader's did-message carries the media item; map it back to its entry's letter.
    std::string byMedia;
    for (const auto& r : monitor->received()) {
      // The test loader announces each load twice, with aspect 0 before and 1 after. Counting only
      // "@1" gives one letter per load.
      if (r.operation == "action" && r.detail == std::string(ZNPPlayerLoadMediaActionType) + "@1") {
        for (const auto& [c2, item] : letter) {
          if (item->mediaItem() == r.body.asObject()) {
            byMedia += c2;
          }
        }
      }
    }
    EXPECT_EQ(byMedia, c.loads);
    // Auto-play after a load is on before A is chosen, so the first load starts playback as well
    // and the plays equal the loads: 3 in mode 0, 4 in mode 2.
    EXPECT_EQ(playPause().actions.size(), c.loads.size());
    const auto seen = notices->take();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "DidFinishPlayingList"), c.listFinished ? 1 : 0);
    // The monitor belongs to one round; a leftover would go on receiving the loads of the next.
    // Clearing the current entry then lets that round start from none.
    controller->removeMonitor(monitor.get(), ZNPPlayerMediaLoaderComponentKey);
    makeCurrent('-');
  }
}

TEST_F(ManagerFixture, RemotePlayHandsOverAndRefusesASecondRemote) {
  struct RemotePlayer : TestPlayer {
    void startRemote() override { ++started; }
    void stopRemote() override { ++stopped; }
    int started = 0;
    int stopped = 0;
  };
  // A remote player gets a controller of its own under the same manager. The pause recorded below
  // is therefore the local player being halted while the remote one takes over.
  auto remote = std::make_shared<RemotePlayer>();
  manager->startRemotePlayer(remote);
  EXPECT_TRUE(manager->isRemoting());
  EXPECT_EQ(manager->remotePlayerController()->player(), remote);
  EXPECT_EQ(manager->remotePlayerController()->playerManager(), manager);
  EXPECT_EQ(remote->started, 1);
  EXPECT_EQ(playPause().actions, std::vector<std::string>{"pause"});

  auto second = std::make_shared<RemotePlayer>();
  try {
    manager->startRemotePlayer(second);
    FAIL() << "a second remote player was accepted";
  } catch (const pal::InternalInconsistencyException& e) {
    // The message carries the descriptions of both players, the running one first, so the expected
    // text is put together from the objects themselves.
    EXPECT_EQ(std::string(e.what()), "Please stop current remote player '" + remote->description() +
                                         "' before start new remote player '" + second->description() + "'.");
  }
  manager->stopRemotePlayer();
  EXPECT_EQ(remote->stopped, 1);
  EXPECT_FALSE(manager->isRemoting());
}

TEST_F(ManagerFixture, GeneratorsComeFromThePlayersGeneratorClass) {
  auto media = letter['A']->mediaItem();
  EXPECT_EQ(manager->mediaInfoGeneratorForMediaItem(media), nullptr);  // the test player names none

  struct GeneratingPlayer : TestPlayer {
    MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(
        const pal::Ref<ZNPMediaItem>&) const override {
      // The player names a maker and not a finished generator, and the manager calls it with the
      // media item. A player without a maker, like the fixture's, makes the manager return null.
      return [](const pal::Ref<ZNPMediaItem>& item) { return std::make_shared<ZNPMediaInfoGenerator>(item); };
    }
  };
  // Needs its own controller and manager, because the fixture's are bound to a plain TestPlayer.
  auto otherController = ZNPPlayerController::controllerWithPlayer(std::make_shared<GeneratingPlayer>());
  auto otherManager = ZNPPlayerManager::managerWithPlayerController(otherController);
  auto generator = otherManager->mediaInfoGeneratorForMediaItem(media);
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(generator->mediaItem(), media);
}

// The engine reports the end of the media on its own thread while the main thread keeps editing the list.
TEST_F(ManagerFixture, AutomaticAdvancesFromAnotherThreadBesideMainThreadEdits) {
  fill("ABCDE");
  manager->setPlayMode(ZNPPlayModeShuffle);
  manager->setAutoPlayAfterLoaded(true);
  makeCurrent('A');
  notices->take();
  constexpr int kCompletions = 200;
  std::atomic<bool> done{false};
  // Each message posts DidFinishPlaying on this thread, while the advance it causes is queued for
  // the main thread. The wake-up lets a main loop that is waiting in runOnce take up that work.
  std::thread engine([&] {
    for (int i = 0; i < kCompletions; ++i) {
      sendProperty(ZNPPlayerPlayDidCompletePropertyKey, true);
      pal::RunLoop::main().wakeUp();
    }
    done = true;
    // Comes after done is set. Otherwise the main thread could sit in runOnce with nothing more to
    // arrive and not look at the flag again.
    pal::RunLoop::main().wakeUp();
  });
  int edits = 0;
  while (!done.load()) {
    auto playlist = manager->playlist();
    // The passes undo each other, so the list neither drains nor grows. ABCDE loses C and its
    // first entry and becomes BDE, then gets C at the end and A in front and becomes ABDEC; the
    // next even pass leaves BDE again.
    if (edits % 2 == 0) {
      playlist->removePlayerItem(letter['C']);
      playlist->removePlayerItemAtIndex(0);
    } else {
      playlist->addPlayerItem(letter['C']);
      playlist->insertPlayerItems({letter['A']}, pal::IndexSet{0});
    }
    ++edits;
    // The counter has already gone up, so passes 10, 20 and so on switch to repeat-list, which
    // drops the shuffled copy, and the pass after each rebuilds it. Queued advances thus meet a
    // copy that comes and goes.
    manager->setPlayMode(edits % 10 == 0 ? ZNPPlayModeRepeatList : ZNPPlayModeShuffle);
    pal::RunLoop::main().runOnce();
  }
  // Joining before the drain means no further completion can be queued, so the checks below look
  // at a state that no longer changes.
  engine.join();
  drainMainQueue();

  const auto seen = notices->take();
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                          [](const std::string& s) {
                            // Without an entry when the engine finishes while the main thread swaps entries.
                            return s == "DidFinishPlaying" || s.starts_with("DidFinishPlaying:");
                          }),
            kCompletions);
  // The loop may have ended on a repeat-list pass, when there is no copy to compare. In shuffle
  // mode one exists.
  manager->setPlayMode(ZNPPlayModeShuffle);
  std::string inList = spell(manager->playlist());
  std::string inCopy = spell(manager->shufflePlaylist());
  // The two orders differ by design, so sorted letters are compared. This still catches an entry
  // that is missing from one side or held twice.
  std::sort(inList.begin(), inList.end());
  std::sort(inCopy.begin(), inCopy.end());
  EXPECT_EQ(inList, inCopy);
}
