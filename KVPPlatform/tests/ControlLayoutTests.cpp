// The control layout: the mode by window frame (table), the resource's three modes with elements made by
// class name and unknown classes skipped, switching modes with the same instances, a resize within a mode
// that changes nothing, fixture layouts for repeated classes, missing keys and modes; the element base's
// video information of the current entry.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include <spdlog/sinks/ostream_sink.h>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlLayout.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"

namespace {

using controltest::ControlStack;

// An element that counts how often it registered and shows a plain view.
class CountingElement : public KVPPlayerControlElement {
 public:
  // The view is made on the first call and kept by the base class, so later calls give back the
  // same object. That lets a test change its frame or hidden flag by hand and look at it again
  // later.
  pal::Ref<pal::View> elementView() override {
    if (!KVPPlayerControlElement::elementView()) {
      setElementView(std::make_shared<pal::View>());
    }
    return KVPPlayerControlElement::elementView();
  }
  // Takes the place of the base registration and just records the call. The layout is expected to
  // call this once per instance, so a count of 1 after several mode changes shows that nothing was
  // registered again.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override {
    ++registrations;
    registeredWith = context;
  }
  int registrations = 0;
  pal::Ref<KVPPlayerContext> registeredWith;
};

// A second type, so that one mode can hold two different elements, since a layout keeps one
// element per class name. Deriving from CountingElement lets counting() find both.
class OtherCountingElement : public CountingElement {};

// These names tie three places together: the registration in the fixture, the "elementClass" of a
// layout entry, and the key in elements(). They must agree letter for letter.
const char* const kCounting = "ControlLayoutTestCountingElement";
const char* const kOtherCounting = "ControlLayoutTestOtherCountingElement";

// An absent frame or options leaves its key out of the entry, which is not the same as an empty
// value: pal::Dictionary{} still writes "elementUserInfo", and the element then reads an empty
// dictionary, not none.
pal::Value elementEntry(const std::string& cls,
                        std::optional<std::string> frame,
                        std::optional<pal::Dictionary> options = std::nullopt) {
  pal::Dictionary entry{{"elementClass", pal::Value(cls)}};
  if (frame) {
    entry.emplace("elementFrame", pal::Value(*frame));
  }
  if (options) {
    entry.emplace("elementUserInfo", pal::Value(*options));
  }
  return pal::Value(entry);
}

// Builds one mode in the shape of the resource: the size is text such as "{300, 50}", and the
// elements sit under the singular key "element".
pal::Value mode(const std::string& identifier, const std::string& size, pal::Array elements) {
  return pal::Value(pal::Dictionary{{"identifier", pal::Value(identifier)},
                                    {"contentSize", pal::Value(size)},
                                    {"element", pal::Value(std::move(elements))}});
}

// 800 x 500 lies above both Full limits that the mode table below pins (550 wide, 322 high), and
// 300 x 200 lies below both Mini limits (450 wide, 274 high), so neither sits near a boundary.
const pal::Rect kFullWindow{0, 0, 800, 500};
const pal::Rect kMiniWindow{0, 0, 300, 200};

class ControlLayout : public ::testing::Test {
 protected:
  // Runs again for every case in the process, so registering the same name repeatedly has to be
  // accepted. It must come before a mode is applied, because that is when the layout looks names
  // up.
  ControlLayout() {
    KVPPlayerControlElement::defineElementClass<CountingElement>(kCounting);
    KVPPlayerControlElement::defineElementClass<OtherCountingElement>(kOtherCounting);
  }

  // All layouts of a case share one bar and one context. A case that makes several in a loop
  // therefore starts the later ones with the bar as the earlier one left it.
  pal::Ref<KVPPlayerControlLayout> makeLayout() {
    return std::make_shared<KVPPlayerControlLayout>(bar, stack.context);
  }

  // Gives null both for a name the layout has not made and for an element of another type, so
  // callers check the result before using it.
  pal::Ref<CountingElement> counting(const KVPPlayerControlLayout& layout, const std::string& name) {
    auto found = layout.elements().find(name);
    return found == layout.elements().end() ? nullptr
                                            : std::dynamic_pointer_cast<CountingElement>(found->second);
  }

  ControlStack stack;
  // The origin is not zero, so a layout that moved the bar would be noticed, and 10 x 10 matches
  // no mode's size, so an untouched bar can be told from a laid-out one.
  pal::Ref<pal::View> bar = std::make_shared<pal::View>(pal::Rect{30, 40, 10, 10});
};

TEST_F(ControlLayout, ModeFollowsTheWholeWindowFrame) {
  struct Case {
    pal::Rect frame;
    const char* mode;
  };
  // The rows sit on both sides of each limit. Full needs at least 550 x 322, so 549 x 322 and 600
  // x 321 are Simple. Falling below 450 in width or 274 in height is enough for Mini: 600 x 273 is
  // Mini although it is wide, and 449 x 500 although it is high, while 450 x 274 is still Simple.
  const Case cases[] = {
      {{0, 0, 550, 322}, kLayoutFullMode},   {{0, 0, 549, 322}, kLayoutSimpleMode},
      {{0, 0, 600, 321}, kLayoutSimpleMode}, {{0, 0, 600, 273}, kLayoutMiniMode},
      {{0, 0, 449, 500}, kLayoutMiniMode},   {{0, 0, 450, 274}, kLayoutSimpleMode},
      {{0, 0, 1, 1}, kLayoutMiniMode},       {{200, 300, 1920, 1080}, kLayoutFullMode},
  };
  for (const Case& c : cases) {
    auto layout = makeLayout();
    layout->needLayoutWithFrame(c.frame);
    EXPECT_EQ(layout->currentLayouMode(), std::optional<std::string>(c.mode)) << c.frame.toString();
  }
}

TEST_F(ControlLayout, TheZeroFrameChangesNothing) {
  auto layout = makeLayout();
  // By size alone this frame would be Mini, as 1 x 1 is. It is ignored instead, here before any
  // mode is set and further down with Mini already applied.
  layout->needLayoutWithFrame({});
  EXPECT_EQ(layout->currentLayouMode(), std::nullopt);
  EXPECT_EQ(bar->frame(), (pal::Rect{30, 40, 10, 10}));

  layout->needLayoutWithFrame(kMiniWindow);
  const pal::Rect miniBar = bar->frame();
  layout->needLayoutWithFrame({});
  EXPECT_EQ(layout->currentLayouMode(), std::optional<std::string>(kLayoutMiniMode));
  EXPECT_EQ(bar->frame(), miniBar);
}

TEST_F(ControlLayout, ResourceModesMakeEveryElementByName) {
  auto layout = makeLayout();
  ASSERT_TRUE(layout->layoutContains().has_value());

  // The spelling must match the resource and the registered classes exactly,
  // KVPKVPPlayerControlVolume included.
  const std::set<std::string> buttons{"KVPPlayerControlPlay",    "KVPPlayerControlPrevious",
                                      "KVPPlayerControlNext",    "KVPPlayerControlCamera",
                                      "KVPPlayerControlSetting", "KVPPlayerControlPlayList",
                                      "KVPPlayerControlSlider",  "KVPKVPPlayerControlVolume"};
  for (const char* modeName : {kLayoutFullMode, kLayoutSimpleMode, kLayoutMiniMode}) {
    // Sets the mode directly, with no window frame involved. It takes effect before the call
    // returns, as the checks that follow read the bar and its elements straight away.
    layout->setCurrentLayouMode(modeName);
    const auto info = layout->layoutInfoWithIdentifier(modeName);
    ASSERT_TRUE(info.has_value()) << modeName;
    EXPECT_EQ(bar->frame().size, pal::Size::fromString(info->at("contentSize").stringValue())) << modeName;
    EXPECT_EQ(bar->frame().origin, (pal::Point{30, 40})) << "the bar keeps its origin";
    for (const pal::Value& entry : *info->at("element").asArray()) {
      const std::string cls = entry["elementClass"].stringValue();
      EXPECT_TRUE(buttons.contains(cls)) << "the resource names only known elements: " << cls;
      auto found = layout->elements().find(cls);
      ASSERT_NE(found, layout->elements().end()) << cls;
      const auto& element = found->second;
      EXPECT_EQ(element->className(), cls);
      EXPECT_EQ(element->playerContext(), stack.context);
      const auto view = element->elementView();
      EXPECT_EQ(view->superview(), bar.get());
      EXPECT_FALSE(view->isHidden());
      EXPECT_EQ(view->frame(), pal::Rect::fromString(entry["elementFrame"].stringValue())) << cls;
    }
  }
  // The Full mode shows every button; Mini only some.
  layout->setCurrentLayouMode(kLayoutFullMode);
  // The loop above ended in Mini, so the elements Mini leaves out must be shown again here, not
  // merely exist.
  for (const auto& name : buttons) {
    ASSERT_TRUE(layout->elements().contains(name)) << name;
    EXPECT_FALSE(layout->elements().at(name)->elementView()->isHidden()) << name;
  }
}

TEST_F(ControlLayout, AnUnknownClassIsSkippedAndLogged) {
  std::ostringstream logged;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
  MZRLog::addLogger(sink);
  auto layout = makeLayout();
  layout->setLayoutContains(pal::Array{
      mode(kLayoutFullMode, "{300, 50}",
           {elementEntry("ControlLayoutTestNoSuchElement", "{{10, 10}, {20, 20}}"),
            elementEntry(kCounting, "{{40, 10}, {30, 20}}")}),
  });
  layout->needLayoutWithFrame(kFullWindow);
  // The sink writes into the local stream, so it has to leave the log before that stream is
  // destroyed. Removing it ahead of the checks also covers the ASSERT below, which returns from
  // the test when it fails.
  MZRLog::removeLogger(sink);
  EXPECT_FALSE(layout->elements().contains("ControlLayoutTestNoSuchElement"));
  EXPECT_NE(logged.str().find("ControlLayoutTestNoSuchElement"), std::string::npos);
  ASSERT_NE(counting(*layout, kCounting), nullptr) << "the known element beside it is still made";
  EXPECT_EQ(counting(*layout, kCounting)->elementView()->frame(), (pal::Rect{40, 10, 30, 20}));
}

TEST_F(ControlLayout, SwitchingModesKeepsTheInstancesAndHidesWhatAModeLeavesOut) {
  auto layout = makeLayout();
  layout->setLayoutContains(pal::Array{
      mode(kLayoutFullMode, "{300, 50}",
           {elementEntry(kCounting, "{{10, 10}, {20, 20}}"),
            elementEntry(kOtherCounting, "{{40, 10}, {30, 20}}")}),
      mode(kLayoutMiniMode, "{100, 40}", {elementEntry(kCounting, "{{5, 5}, {25, 25}}")}),
  });

  layout->needLayoutWithFrame(kFullWindow);
  auto first = counting(*layout, kCounting);
  auto other = counting(*layout, kOtherCounting);
  ASSERT_TRUE(first && other);
  EXPECT_EQ(bar->frame().size, (pal::Size{300, 50}));

  layout->needLayoutWithFrame(kMiniWindow);
  EXPECT_EQ(bar->frame().size, (pal::Size{100, 40}));
  EXPECT_EQ(first->elementView()->frame(), (pal::Rect{5, 5, 25, 25}));
  EXPECT_FALSE(first->elementView()->isHidden());
  EXPECT_TRUE(other->elementView()->isHidden());
  EXPECT_EQ(other->elementView()->superview(), bar.get()) << "a hidden element stays in the bar";

  // Going back to Full must find the same two objects, now with their Full frames again: the first
  // goes from {5, 5, 25, 25} back to {10, 10, 20, 20}. Three layouts have run by the end, yet each
  // element registered once.
  layout->needLayoutWithFrame(kFullWindow);
  EXPECT_EQ(counting(*layout, kCounting), first);
  EXPECT_EQ(counting(*layout, kOtherCounting), other);
  EXPECT_EQ(first->elementView()->frame(), (pal::Rect{10, 10, 20, 20}));
  EXPECT_EQ(other->elementView()->frame(), (pal::Rect{40, 10, 30, 20}));
  EXPECT_FALSE(other->elementView()->isHidden());
  EXPECT_EQ(first->registrations, 1);
  EXPECT_EQ(other->registrations, 1);
  EXPECT_EQ(first->registeredWith, stack.context);
  EXPECT_EQ(layout->elements().size(), 2u);
}

TEST_F(ControlLayout, ResizingWithinAModeAppliesNothingAgain) {
  auto layout = makeLayout();
  layout->setLayoutContains(
      pal::Array{mode(kLayoutFullMode, "{300, 50}", {elementEntry(kCounting, "{{10, 10}, {20, 20}}")})});
  layout->needLayoutWithFrame(kFullWindow);
  auto element = counting(*layout, kCounting);
  ASSERT_TRUE(element);
  // A frame and a hidden flag that no layout would give. 1200 x 900 is still Full, so if the mode
  // were applied again the element would return to {10, 10, 20, 20} and be shown.
  element->elementView()->setFrame({1, 2, 3, 4});
  element->elementView()->setHidden(true);

  layout->needLayoutWithFrame({0, 0, 1200, 900});
  EXPECT_EQ(element->elementView()->frame(), (pal::Rect{1, 2, 3, 4}));
  EXPECT_TRUE(element->elementView()->isHidden());
  EXPECT_EQ(element->registrations, 1);
}

TEST_F(ControlLayout, AClassNamedTwiceIsOneElementWithTheLaterFrameAndOptions) {
  auto layout = makeLayout();
  layout->setLayoutContains(pal::Array{mode(
      kLayoutFullMode, "{300, 50}",
      {elementEntry(kCounting, "{{10, 10}, {20, 20}}", pal::Dictionary{{"showTime", pal::Value(true)}}),
       elementEntry(kCounting, "{{50, 5}, {40, 30}}", pal::Dictionary{{"showTime", pal::Value(false)}})})});
  layout->needLayoutWithFrame(kFullWindow);
  ASSERT_EQ(layout->elements().size(), 1u);
  auto element = counting(*layout, kCounting);
  // The later entry replaces frame and options as a whole, so showTime ends as false. Both entries
  // lead to the same instance, hence the single registration.
  EXPECT_EQ(element->frame(), (pal::Rect{50, 5, 40, 30}));
  EXPECT_EQ(element->elementView()->frame(), (pal::Rect{50, 5, 40, 30}));
  EXPECT_EQ(element->userInfo(), (pal::Dictionary{{"showTime", pal::Value(false)}}));
  EXPECT_EQ(element->registrations, 1);
}

TEST_F(ControlLayout, MissingFrameAndOptionsReadAsZeroAndNone) {
  auto layout = makeLayout();
  layout->setLayoutContains(
      pal::Array{mode(kLayoutFullMode, "{300, 50}",
                      {elementEntry(kCounting, "{{10, 10}, {20, 20}}", pal::Dictionary{})}),
                 mode(kLayoutMiniMode, "{100, 40}", {elementEntry(kCounting, std::nullopt)})});
  layout->needLayoutWithFrame(kFullWindow);
  auto element = counting(*layout, kCounting);
  EXPECT_EQ(element->userInfo(), pal::Dictionary{});
  // The same element now gets an entry with neither key. What it held from Full must be reset, the
  // frame to zero and the options to none, and not carried over.
  layout->needLayoutWithFrame(kMiniWindow);
  EXPECT_EQ(element->frame(), pal::Rect{});
  EXPECT_EQ(element->userInfo(), std::nullopt);
}

TEST_F(ControlLayout, AModeTheLayoutDoesNotDescribeEmptiesTheBar) {
  struct Case {
    const char* name;
    std::optional<pal::Array> layouts;
  };
  const Case cases[] = {
      {"mini not described",
       pal::Array{mode(kLayoutFullMode, "{300, 50}", {elementEntry(kCounting, "{{1, 1}, {9, 9}}")})}},
      {"no resource", std::nullopt},
  };
  for (const Case& c : cases) {
    auto layout = makeLayout();
    layout->setLayoutContains(
        pal::Array{mode(kLayoutFullMode, "{300, 50}", {elementEntry(kCounting, "{{1, 1}, {9, 9}}")})});
    // Full is applied first so that there is a visible element to hide. The description is
    // exchanged afterwards, so the change to Mini has to hide what was made under the old one and
    // shrink the bar from 300 x 50 to nothing.
    layout->needLayoutWithFrame(kFullWindow);
    auto element = counting(*layout, kCounting);
    ASSERT_TRUE(element) << c.name;
    layout->setLayoutContains(c.layouts);
    layout->needLayoutWithFrame(kMiniWindow);
    EXPECT_EQ(bar->frame().size, pal::Size{}) << c.name;
    EXPECT_TRUE(element->elementView()->isHidden()) << c.name;
  }
}

// ---- Video information of the current entry ----

class ControlElementVideoInfo : public ::testing::Test {
 protected:
  // No layout takes part here: the context is all the element needs to find the current entry.
  ControlElementVideoInfo() { element->setPlayerContext(stack.context); }

  // The handler may run on the generator's thread, so it records under the lock and notes which
  // thread it ran on. The cases read the results without the lock, which works because answer()
  // joins that thread before it returns.
  void ask() {
    element->currentPlayItemVideoInfo([this](const std::optional<pal::Array>& infos) {
      std::lock_guard lock(mutex);
      answers.push_back(infos);
      threads.push_back(std::this_thread::get_id());
    });
  }
  // Makes an entry current and returns its media item, the object on which the element looks for
  // known streams.
  pal::Ref<ZNPMediaItem> load() {
    auto entry = controltest::entryFor("/media/clip.mkv");
    stack.controller->loadPlayerItem(entry);
    return entry->mediaItem();
  }

  ControlStack stack;
  pal::Ref<CountingElement> element = std::make_shared<CountingElement>();
  std::mutex mutex;
  std::vector<std::optional<pal::Array>> answers;
  std::vector<std::thread::id> threads;
};

TEST_F(ControlElementVideoInfo, NoCurrentEntryAnswersNoneAtOnce) {
  ask();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::nullopt);
  // lastGenerator is set when the player's maker runs, so a null here means that no generator was
  // even created.
  EXPECT_FALSE(stack.player->lastGenerator);
}

TEST_F(ControlElementVideoInfo, KnownStreamsAnswerAtOnceWithoutGenerating) {
  const pal::Array known{pal::Value(pal::Dictionary{{"videoWidth", pal::Value(640)}})};
  // The streams must be on the media item before ask(), which then answers inside the call, so no
  // waiting is needed before the check.
  load()->setValueForMediaAttributeKey(pal::Value(known), kZNPMediaVideoInfosAttributeKey);
  ask();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], known);
  EXPECT_FALSE(stack.player->lastGenerator);
}

TEST_F(ControlElementVideoInfo, UnknownStreamsAnswerLaterFromTheGeneratorThreadAndAreNotStored) {
  auto media = load();
  ask();
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(stack.player->lastGenerator);
  ASSERT_EQ(stack.player->lastGenerator->waiting(), 1u);

  struct Case {
    const char* name;
    pal::Dictionary attributes;
    std::optional<pal::Array> expected;
  };
  const pal::Array streams{pal::Value(pal::Dictionary{{"videoWidth", pal::Value(1920)}})};
  const Case cases[] = {
      {"streams", {{kZNPMediaVideoInfosAttributeKey, pal::Value(streams)}}, streams},
      {"no streams key", {{"duration", pal::Value(1000)}}, std::nullopt},
  };
  for (const Case& c : cases) {
    answers.clear();
    threads.clear();
    // The request made above is still waiting for the first row. Answering it empties the queue,
    // so the second row asks anew, and it has to generate again because the first answer was not
    // stored. The generator is read again below, since asking may have made another.
    if (!stack.player->lastGenerator->waiting()) {
      ask();
    }
    const auto answering = stack.player->lastGenerator->answer(c.attributes);
    // A result without the streams key still produces exactly one answer, holding none, so a
    // caller is not left waiting.
    ASSERT_EQ(answers.size(), 1u) << c.name;
    EXPECT_EQ(answers[0], c.expected) << c.name;
    // The handler is called directly on the answering thread and not passed to the main queue, so
    // a caller that touches views must switch threads itself.
    EXPECT_EQ(threads[0], answering) << c.name;
    EXPECT_NE(threads[0], std::this_thread::get_id()) << c.name;
    EXPECT_TRUE(media->videoInfos().isNull()) << c.name;
  }
}

TEST_F(ControlElementVideoInfo, ANullHandlerIsNotCalledAndNothingIsGenerated) {
  // With an entry loaded and its streams unknown, a real handler would start a generation, so the
  // null handler is the one reason that none is made.
  load();
  element->currentPlayItemVideoInfo(nullptr);
  EXPECT_FALSE(stack.player->lastGenerator);
}

}  // namespace
