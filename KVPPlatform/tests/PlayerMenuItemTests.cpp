// The context menu's item base: registry order and parents, trees and submenus built from it, context
// hand-over, row sizing, highlight and enable handling, and the current entry's video streams.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItem.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemRegistry.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/URL.h"

namespace {

// One log serves all tagged row classes and lives as long as the process, so entries from earlier
// tests remain in it. A test that compares the log has to clear it first.
std::vector<std::string>& monitorLog() {
  static std::vector<std::string> log;
  return log;
}

// A row class described by a tag: its name, index, whether a separator follows it, and its title.
template <class Tag>
class TaggedItem : public KVPPlayerMenuItem {
 public:
  std::int64_t index() const override { return Tag::index; }
  // Null means that no separator follows the row. The submenu builder puts a returned item
  // directly behind the row itself.
  pal::Ref<pal::MenuItem> separatorItem() const override {
    return Tag::separator ? pal::MenuItem::separatorItem() : nullptr;
  }
  // Runs when the row view is first made and again each time the row is set up, so it must be
  // repeatable. It calls menuItemView() while that view is being loaded, which works because the
  // view is already stored by then; otherwise the two would call each other without end.
  void menuItemViewDidLoad() override {
    ++didLoadCount;
    menuItemView()->setTitle(Tag::title);
  }
  // Writes to the log instead of registering anything, so the order of calls across the tree can
  // be compared. A missing context leaves a visible suffix, which makes the expected lists check
  // for a context too.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override {
    monitorLog().push_back(std::string(Tag::name) + (context ? "" : " (no context)"));
  }
  void menuClickAction(pal::MenuItem&) override { ++clicks; }
  std::string className() const override { return Tag::name; }
  // Repeated calls for one tag give the same class pointer. The tests depend on this when they
  // name a class once as a row and again as a parent, or compare it with a registry's answer.
  static pal::Class* cls() { return defineMenuItemClass<TaggedItem<Tag>>(Tag::name); }

  int didLoadCount = 0;
  int clicks = 0;
};

// Turns one line into a tag type for TaggedItem. Play, for example, becomes the class name
// "MenuTestPlay", and the prefix keeps the test classes apart from the real rows in the
// process-wide class registry.
#define MENU_TEST_TAG(Name, Index, Separator, Title)      \
  struct Name {                                           \
    static constexpr const char* name = "MenuTest" #Name; \
    static constexpr std::int64_t index = Index;          \
    static constexpr bool separator = Separator;          \
    static constexpr const char* title = Title;           \
  };

// The indexes are chosen for the sort: they have gaps and don't follow the declaration order, and
// the two speed rows share 4, so that registration order has to settle a tie.
MENU_TEST_TAG(Play, 3, false, "Playback")
MENU_TEST_TAG(Open, 0, false, "File Open")
MENU_TEST_TAG(Info, 7, false, "Media Info")
MENU_TEST_TAG(SpeedUp, 4, false, "Speed Up")
MENU_TEST_TAG(SpeedDown, 4, false, "Speed Down")
MENU_TEST_TAG(Shuffle, 2, true, "Shuffle")
MENU_TEST_TAG(Reset, 5, true, "Speed Reset")
MENU_TEST_TAG(Orphan, 0, false, "Orphan")
MENU_TEST_TAG(Lost, 0, false, "Lost")
MENU_TEST_TAG(Loop, 0, false, "Loop")
#undef MENU_TEST_TAG

template <class Tag>
pal::Class* cls() {
  return TaggedItem<Tag>::cls();
}

std::vector<std::string> namesOf(const std::vector<pal::Ref<KVPPlayerMenuItem>>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) {
    names.push_back(item->className());
  }
  return names;
}

// Playback (index 3) holds Shuffle, Speed Up, Speed Down, Speed Reset and Loop, registered in an order
// unlike their indexes; Open and Info stand beside it on the top level.
void fillRegistry(KVPPlayerMenuItemRegistry& registry) {
  // A null parent puts a row on the top level. The base class given as parent for Open means the
  // same, which is why all three land among the root rows.
  registry.registerMenuItemClass(cls<Info>(), nullptr);
  registry.registerMenuItemClass(cls<Play>(), nullptr);
  registry.registerMenuItemClass(cls<Open>(), KVPPlayerMenuItem::menuItemClass());
  // Speed Up comes before Speed Down with two other rows between them, so their tie isn't kept
  // merely because they were neighbours. Loop comes last but has index 0, so sorting must carry it
  // to the front.
  registry.registerMenuItemClass(cls<SpeedUp>(), cls<Play>());
  registry.registerMenuItemClass(cls<Reset>(), cls<Play>());
  registry.registerMenuItemClass(cls<Shuffle>(), cls<Play>());
  registry.registerMenuItemClass(cls<SpeedDown>(), cls<Play>());
  registry.registerMenuItemClass(cls<Loop>(), cls<Play>());
  // Orphan's parent never registers, so it hangs below nothing that is shown.
  registry.registerMenuItemClass(cls<Lost>(), cls<Orphan>());
}

TEST(PlayerMenuRegistry, OrdersSiblingsByIndexKeepingRegistrationOrderForEqualIndexes) {
  KVPPlayerMenuItemRegistry registry;
  fillRegistry(registry);
  auto root = registry.rootMenuItems();
  // Indexes 0, 3 and 7 give this order although Info was registered first. Lost is absent: its
  // parent is named but was not registered itself, so nothing leads down to it from the root.
  EXPECT_EQ(namesOf(root), (std::vector<std::string>{"MenuTestOpen", "MenuTestPlay", "MenuTestInfo"}));
  // The children sort as 0, 2, 4, 4, 5. A sort that isn't stable could swap the two rows with
  // index 4 and would pass or fail by chance.
  EXPECT_EQ(namesOf(root[1]->subItems()),
            (std::vector<std::string>{"MenuTestLoop", "MenuTestShuffle", "MenuTestSpeedUp",
                                      "MenuTestSpeedDown", "MenuTestReset"}));
  EXPECT_TRUE(root[0]->subItems().empty());
}

TEST(PlayerMenuRegistry, SpeedDownRegisteredFirstComesFirstAmongEqualIndexes) {
  KVPPlayerMenuItemRegistry registry;
  registry.registerMenuItemClass(cls<SpeedDown>(), cls<Play>());
  registry.registerMenuItemClass(cls<SpeedUp>(), cls<Play>());
  // The parent is looked up by class name and needs no registration of its own: Play appears here
  // just as the parent of the two rows.
  EXPECT_EQ(namesOf(registry.menuItemsFromParent("MenuTestPlay")),
            (std::vector<std::string>{"MenuTestSpeedDown", "MenuTestSpeedUp"}));
}

TEST(PlayerMenuRegistry, IgnoresForeignClassesAndKeepsDuplicates) {
  KVPPlayerMenuItemRegistry registry;
  // This goes into the shared class registry, under a name of its own. It is a valid class, but it
  // makes a plain object and not a menu row, so the menu registry must turn it away.
  pal::Class* foreign = pal::ClassRegistry::shared().registerClass(
      "MenuTestForeign", nullptr, [] { return std::make_shared<pal::Object>(); });
  registry.registerMenuItemClass(foreign, nullptr);
  registry.registerMenuItemClass(nullptr, nullptr);
  registry.registerMenuItemClass(cls<Open>(), nullptr);
  registry.registerMenuItemClass(cls<Open>(), nullptr);
  // Rows without a parent are filed under the base class's name. The foreign and the null class
  // left no trace, and the class registered twice stays twice, so the built menu shows two rows.
  EXPECT_EQ(registry.classesUnder("KVPPlayerMenuItem"), (std::vector<pal::Class*>{cls<Open>(), cls<Open>()}));
  EXPECT_EQ(registry.rootMenuItems().size(), 2u);
}

TEST(PlayerMenuRegistry, EveryCallBuildsNewItems) {
  KVPPlayerMenuItemRegistry registry;
  fillRegistry(registry);
  auto first = registry.rootMenuItems();
  auto second = registry.rootMenuItems();
  ASSERT_EQ(first.size(), second.size());
  // Both trees are still held, so different addresses really mean different objects. A child is
  // compared too, because a new parent could still share its children; rows carry a view, a
  // context and an enabled flag, which two menus would then mix.
  EXPECT_NE(first[1], second[1]);
  EXPECT_NE(first[1]->subItems()[0], second[1]->subItems()[0]);
}

TEST(PlayerMenuRegistry, ClassBelowItselfIsLeftOutInsteadOfRecursingForever) {
  KVPPlayerMenuItemRegistry registry;
  registry.registerMenuItemClass(cls<Loop>(), nullptr);
  // With Loop below itself, building its children would ask for Loop's children again without end.
  // The builder drops the inner one, so the root row survives and its child list is empty.
  registry.registerMenuItemClass(cls<Loop>(), cls<Loop>());
  auto root = registry.rootMenuItems();
  ASSERT_EQ(root.size(), 1u);
  EXPECT_TRUE(root[0]->subItems().empty());
}

TEST(PlayerMenuRegistry, ProcessRegistryAnswersTheSameTreeThroughTheBase) {
  // This call writes to the process-wide registry and isn't undone. The row therefore hangs below
  // a parent used by tests alone, where it can't appear in the real menu tree.
  KVPPlayerMenuItem::registerMenuItemClass(cls<Lost>(), cls<Orphan>());
  EXPECT_EQ(namesOf(KVPPlayerMenuItem::menuItemsFromParent("MenuTestOrphan")),
            std::vector<std::string>{"MenuTestLost"});
}

TEST(PlayerMenuItem, SubmenuListsChildrenWithSeparatorsDirectlyAfterThem) {
  KVPPlayerMenuItemRegistry registry;
  fillRegistry(registry);
  // Play is second among the roots, behind Open. Copying its reference keeps it, and the children
  // it owns, alive after the temporary list of roots is gone.
  auto play = registry.rootMenuItems()[1];
  const auto& submenu = play->menuItem()->submenu();
  ASSERT_TRUE(submenu);
  std::vector<std::string> rows;
  for (const auto& item : submenu->items()) {
    rows.push_back(item->isSeparatorItem() ? "-" : item->title());
  }
  // The title reaches the platform item when the row is set up again inside it (each opening).
  EXPECT_EQ(rows, (std::vector<std::string>{"", "", "-", "", "", "", "-"}));
  // Called directly in the role of the submenu's delegate. It sets up the existing rows again and
  // doesn't add any, so the list keeps its seven items: five rows plus the separators behind
  // Shuffle and Speed Reset.
  play->menuWillOpen(*submenu);
  rows.clear();
  for (const auto& item : submenu->items()) {
    rows.push_back(item->isSeparatorItem() ? "-" : item->title());
  }
  EXPECT_EQ(rows,
            (std::vector<std::string>{"Loop", "Shuffle", "-", "Speed Up", "Speed Down", "Speed Reset", "-"}));
  EXPECT_EQ(KVPMenuAdditions::delegate(*submenu), play);
  // A row without children gets no submenu; its view is the row view.
  const auto& leaf = play->subItems()[0]->menuItem();
  EXPECT_FALSE(leaf->hasSubmenu());
  EXPECT_EQ(KVPMenuAdditions::view(*leaf), play->subItems()[0]->menuItemView());
  // The way back from the view to its item must work as well, since a row view has to find the
  // platform item it belongs to.
  EXPECT_EQ(KVPMenuAdditions::enclosingMenuItem(*play->subItems()[0]->menuItemView()), leaf);
}

TEST(PlayerMenuItem, PlatformItemAndRowAreMadeOnceAndTheRowTakesTheFrame) {
  auto item = std::make_shared<TaggedItem<Open>>();
  const auto view = item->menuItemView();
  EXPECT_EQ(item->menuItemView(), view);
  // The view was asked for twice and loaded once, so the set-up hook ran with the first request
  // and not with the second.
  EXPECT_EQ(item->didLoadCount, 1);
  EXPECT_EQ(view->frame(), (pal::Rect{0, 0, 150, 35}));
  const auto platform = item->menuItem();
  EXPECT_EQ(item->menuItem(), platform);
  EXPECT_EQ(platform->target(), item);
  // The action travels from the platform item through its target to menuClickAction, so one click
  // in the counter shows that the whole path is connected.
  EXPECT_TRUE(platform->performAction());
  EXPECT_EQ(item->clicks, 1);
  // Appearing runs the set-up hook once more, taking the count from 1 to 2. This is how a row
  // refreshes its contents on later openings.
  item->menuItemWillAppear();
  EXPECT_EQ(item->didLoadCount, 2);
}

using TestContext = platformtest::TestPlayerContext;

TEST(PlayerMenuItem, ContextGoesDownTheTreeAndChildrenRegisterBeforeTheirParent) {
  KVPPlayerMenuItemRegistry registry;
  fillRegistry(registry);
  auto root = registry.rootMenuItems();
  auto context = std::make_shared<TestContext>();
  monitorLog().clear();
  for (const auto& item : root) {
    item->setPlayerContext(context);
  }
  // Children come before their parent, so Play follows its five rows, while the roots keep their
  // own order. No entry has the suffix for a missing context, so each row was handed one.
  EXPECT_EQ(monitorLog(),
            (std::vector<std::string>{"MenuTestOpen", "MenuTestLoop", "MenuTestShuffle", "MenuTestSpeedUp",
                                      "MenuTestSpeedDown", "MenuTestReset", "MenuTestPlay", "MenuTestInfo"}));
  // Child 3 is Speed Down. The context was set on the root alone and came down through Play. The
  // test's variable is the sole owner, so after its reset the row must report null.
  EXPECT_EQ(root[1]->subItems()[3]->playerContext(), context);
  context.reset();
  EXPECT_EQ(root[1]->subItems()[3]->playerContext(), nullptr);
}

// A row whose title is set by the test, for sizing.
class TitledItem : public KVPPlayerMenuItem {
 public:
  explicit TitledItem(std::string title = {}) : title_(std::move(title)) {}
  // The title goes to the view when it loads; until then the row has it stored in title_ and shows
  // nothing.
  void menuItemViewDidLoad() override { menuItemView()->setTitle(title_); }

 private:
  std::string title_;
};

TEST(PlayerMenuItem, SizeToFitWidensToTheTitleWithAMinimumOf150AndKeepsTheHeight) {
  auto shortRow = std::make_shared<TitledItem>("Go");
  // A height of 30 instead of the usual 35 shows that sizing leaves the height alone. "Go" plus
  // the margin stays below 150, so the minimum decides the width.
  shortRow->setMenuItemViewFrame({0, 0, 150, 30});
  shortRow->sizeToFit();
  EXPECT_EQ(shortRow->menuItemViewFrame(), (pal::Rect{0, 0, 150, 30}));

  // A title long enough to pass 90 points: its measured width plus 60, cut to a whole point.
  const std::string longTitle = "A rather long title for one row of the menu";
  auto longRow = std::make_shared<TitledItem>(longTitle);
  longRow->sizeToFit();
  // The expected width is measured with the same font and size instead of being written as a
  // number, since text widths depend on the fonts in use. The fraction is cut and not rounded: a
  // title measuring 250.7 would give 310.7 and a row of 310.
  auto probe = pal::TextLayer::make();
  probe->setFont(pal::Font::systemFont(14));
  probe->setFontSize(14);
  probe->setString(longTitle);
  const double expected = std::trunc(probe->preferredFrameSize().width + 60);
  // Without this guard a title that came out short would be lifted to the minimum, and the check
  // would no longer test the formula.
  ASSERT_GT(expected, 150);
  EXPECT_EQ(longRow->menuItemViewFrame(), (pal::Rect{0, 0, expected, 35}));
  EXPECT_EQ(longRow->menuItemView()->frame(), longRow->menuItemViewFrame());

  auto empty = std::make_shared<TitledItem>();
  // Width 120 lies below the minimum on purpose. An empty title skips sizing altogether, so even
  // the minimum isn't applied.
  empty->setMenuItemViewFrame({0, 0, 120, 20});
  empty->sizeToFit();
  EXPECT_EQ(empty->menuItemViewFrame(), (pal::Rect{0, 0, 120, 20}));
}

TEST(PlayerMenuItem, OpeningGivesEveryRowTheLargestSizeWhateverTheOrder) {
  // The largest width stands in the middle, first and last in turn. Code that compared neighbours,
  // or gave out the width before it had seen all the rows, would fail for at least one order.
  const std::vector<std::vector<double>> orders{{150, 160, 152}, {160, 150, 152}, {152, 150, 160}};
  for (const auto& widths : orders) {
    auto parent = std::make_shared<TitledItem>("Parent");
    std::vector<pal::Ref<KVPPlayerMenuItem>> children;
    for (double width : widths) {
      auto child = std::make_shared<TitledItem>("Row");
      child->setMenuItemViewFrame({0, 0, width, 35});
      children.push_back(child);
    }
    // The children must be set before the platform item is asked for its submenu. A row without
    // children has none, and the next line dereferences it.
    parent->setSubItems(children);
    parent->menuWillOpen(*parent->menuItem()->submenu());
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(children[i]->menuItemView()->frame(), (pal::Rect{0, 0, 160, 35})) << widths[0];
      // The shared width goes to the views alone; a row of 150 still reports 150 while its view is
      // 160 wide. The rows' own sizes therefore remain usable for finding the maximum at the next
      // opening.
      EXPECT_EQ(children[i]->menuItemViewFrame().size.width, widths[i]);
    }
  }
}

TEST(PlayerMenuItem, HighlightRestylesThePreviousAndTheNewRowAndSkipsNone) {
  auto parent = std::make_shared<TitledItem>("Parent");
  auto a = std::make_shared<TitledItem>("A");
  auto b = std::make_shared<TitledItem>("B");
  parent->setSubItems({a, b});
  auto& submenu = *parent->menuItem()->submenu();
  const auto blue = Additionals::colorWithHexString("0096FF");
  auto background = [](const pal::Ref<KVPPlayerMenuItem>& row) {
    return row->menuItemView()->layer()->backgroundColor();
  };

  parent->willHighlightItem(submenu, a->menuItem());
  // The rows were not enabled through setEnable, yet they turn blue: the look follows the view's
  // own flag, which starts as true, and not the row's, which starts as false.
  EXPECT_EQ(background(a), blue);
  parent->willHighlightItem(submenu, b->menuItem());
  EXPECT_EQ(background(a), pal::Color::clearColor());
  EXPECT_EQ(background(b), blue);
  EXPECT_EQ(parent->highlightItem(), b->menuItem());
  // The same row again: off, then on again.
  parent->willHighlightItem(submenu, b->menuItem());
  // The order inside the call matters here. The previous row is cleared first and the new one
  // painted second; the other way round, a row that is both would end up without its highlight.
  EXPECT_EQ(background(b), blue);
  // The pointer leaves the rows.
  parent->willHighlightItem(submenu, nullptr);
  EXPECT_EQ(background(b), pal::Color::clearColor());
  EXPECT_EQ(parent->highlightItem(), nullptr);
}

TEST(PlayerMenuItem, EnableSetsItemRowAlternateFlagAndValidation) {
  auto row = std::make_shared<TitledItem>("Row");
  EXPECT_FALSE(row->enable());
  // False comes first although the row already reads false. The view starts out enabled, so the
  // first pass shows that it ends up disabled even when the row's own value doesn't change.
  for (bool on : {false, true}) {
    row->setEnable(on);
    const auto& item = row->menuItem();
    EXPECT_EQ(row->enable(), on);
    EXPECT_EQ(item->isEnabled(), on);
    EXPECT_EQ(row->menuItemView()->enable(), on);
    EXPECT_EQ(KVPMenuAdditions::isAlternate(*item), on);
    EXPECT_EQ(row->validateMenuItem(*item), on);
  }
}

// A generator that answers when the test says, from a thread of its own as the decoder queue would.
class PendingGenerator : public ZNPMediaInfoGenerator {
 public:
  using ZNPMediaInfoGenerator::ZNPMediaInfoGenerator;
  // Stores the handler and returns without answering, which leaves the request open until finish
  // is called. The lock is needed because requests and finish may come from different threads.
  void generateMediaInfoWithCompletionHandler(const MediaInfoHandler& handler) override {
    std::lock_guard lock(mutex);
    handlers.push_back(handler);
  }
  // Takes the waiting handlers out under the lock and calls them after releasing it. A handler
  // that asks again can thus add itself without a deadlock and waits for the next finish, and no
  // handler is called twice.
  void finish(const pal::Dictionary& attributes) {
    std::vector<MediaInfoHandler> pending;
    {
      std::lock_guard lock(mutex);
      pending.swap(handlers);
    }
    // Joining makes finish return after the last handler has run, so a test can check at once.
    // What a handler posted to the main queue is still waiting there at that point.
    std::thread([pending, attributes] {
      for (const auto& h : pending) {
        h(attributes, nullptr);
      }
    }).join();
  }
  std::mutex mutex;
  std::vector<MediaInfoHandler> handlers;
};

class GeneratingPlayer : public platformtest::ScriptedPlayer {
 public:
  // An empty maker tells the caller that no generator exists for the media. The returned maker
  // holds a plain pointer to this player, so it must not be called after the player is gone.
  MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(const pal::Ref<ZNPMediaItem>&) const override {
    if (!offersGenerator) {
      return {};
    }
    return [this](const pal::Ref<ZNPMediaItem>& media) {
      made = std::make_shared<PendingGenerator>(media);
      return made;
    };
  }
  bool offersGenerator = true;
  // Mutable because the maker comes from a const method and still records the generator it made. A
  // later request overwrites it, so it refers to the latest one.
  mutable pal::Ref<PendingGenerator> made;
};

// The members are built in the order they are declared, and controller and manager each need the
// one before, so this order must stay. The row keeps its context weakly, which is why the fixture
// has to own the context.
struct VideoInfo : ::testing::Test {
  pal::Ref<GeneratingPlayer> player = std::make_shared<GeneratingPlayer>();
  pal::Ref<ZNPPlayerController> controller = ZNPPlayerController::controllerWithPlayer(player);
  pal::Ref<ZNPPlayerManager> manager = ZNPPlayerManager::managerWithPlayerController(controller);
  pal::Ref<TestContext> context = std::make_shared<TestContext>();
  pal::Ref<TitledItem> row = std::make_shared<TitledItem>("Row");
  // Holds one element per answer, so its size counts the calls. None means that no stream list is
  // to be had; an empty array is a known list without streams.
  std::vector<std::optional<pal::Array>> answers;

  VideoInfo() {
    context->manager = manager;
    row->setPlayerContext(context);
  }
  // Gives the controller a new media item and returns it, so a test can attach known streams
  // before it asks.
  pal::Ref<ZNPMediaItem> load() {
    auto media = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/m/clip.mkv", false));
    controller->loadPlayerItem(ZNPPlayerItem::playerItemWithMediaItem(media));
    return media;
  }
  void ask() {
    row->currentPlayItemVideoInfo([this](const std::optional<pal::Array>& infos) {
      EXPECT_TRUE(pal::RunLoop::isMainThread());
      answers.push_back(infos);
    });
  }
  static void drainMain() {
    // Repeats until a pass finds nothing to run, so work that is posted by other work is finished
    // as well.
    while (pal::RunLoop::main().runOnce()) {
    }
  }
};

TEST_F(VideoInfo, NoCurrentEntryAnswersNoneAtOnce) {
  ask();
  // Nothing drains the queue before this check, so the answer must come from within the call
  // itself.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());
}

TEST_F(VideoInfo, KnownStreamsAnswerAtOnceEvenWhenEmpty) {
  const std::vector<pal::Array> cases{{}, {pal::Value(pal::Dictionary{{"width", pal::Value(640)}})}};
  for (const auto& known : cases) {
    answers.clear();
    // The streams are attached after loading and before asking. The row must read them from the
    // media item at the moment of the question.
    load()->setValueForMediaAttributeKey(pal::Value(known), kZNPMediaVideoInfosAttributeKey);
    ask();
    ASSERT_EQ(answers.size(), 1u);
    // An empty known list has to arrive as an empty array. Reported as none, it would compare
    // unequal and look like a missing entry.
    EXPECT_EQ(answers[0], known);
    // Passes when no generator was made or none has a request waiting: known streams must not
    // start any work.
    EXPECT_FALSE(player->made && !player->made->handlers.empty());
  }
}

TEST_F(VideoInfo, UnknownStreamsAreGeneratedAndAnsweredOnTheMainThread) {
  load();
  ask();
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(player->made);
  const pal::Array streams{pal::Value(pal::Dictionary{{"width", pal::Value(1920)}})};
  player->made->finish({{kZNPMediaVideoInfosAttributeKey, pal::Value(streams)}});
  // The handler has already run, but on the worker thread, so the answer may still be only on its
  // way. It arrives when the main queue runs, and the callback checks that thread itself.
  EXPECT_TRUE(answers.empty());
  drainMain();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], streams);
}

TEST_F(VideoInfo, GeneratedAttributesWithoutStreamsAnswerNone) {
  load();
  ask();
  ASSERT_TRUE(player->made);
  player->made->finish({{"duration", pal::Value(1000)}});
  drainMain();
  // A finished generation without the stream key still answers, once and with none, so the caller
  // learns that nothing will follow.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());
}

TEST_F(VideoInfo, NoGeneratorNeverAnswers) {
  player->offersGenerator = false;
  load();
  ask();
  drainMain();
  // Neither the call nor the queue brings an answer. A caller must not wait for the callback to
  // finish its own work, because without a generator it doesn't come.
  EXPECT_TRUE(answers.empty());
}

}  // namespace
