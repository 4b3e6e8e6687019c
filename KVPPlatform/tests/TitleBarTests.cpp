// The player's title bar: extensions made by name from the resource and placed from the right edge, the
// pin button following the window's pin flag, and the title following the current entry.

#include <gtest/gtest.h>

#include <thread>

#include "CocoaZenbarPlayer/Components/ZNPPlayerMediaLoaderComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/MZRPlayerWindowPinExtension.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"
#include "tests/support/MainQueue.h"
#include "tests/support/TempDir.h"

namespace {

using platformtest::KeyedActor;

// The scene as the title bar sees it: a manager over a scripted player and a 980 x 552 content view.
class TitleBarSceneContext : public platformtest::ScriptedSceneContext {
 public:
  // The width of 980 is also that of the test window, while the height differs: the bar is tested
  // in a window only 40 points high.
  TitleBarSceneContext() : ScriptedSceneContext(pal::Rect{0, 0, 980, 552}) {}
};

// An extension with a plain box as its view, and one whose initialiser refuses.
class BoxExtension : public MZRPlayerWindowExtension {
 public:
  // Hands out the same box on every call, so a test can hide the view or take it out of the bar
  // and the layout sees that change.
  pal::Ref<pal::View> entryView() override { return box; }
  pal::Ref<pal::View> box = std::make_shared<pal::View>();
};
// Derives properly and is registered, so the refusal of its initialiser is the only reason for the
// loader to leave it out.
class RefusingExtension : public MZRPlayerWindowExtension {
 public:
  bool initWithPlayerContext(const std::shared_ptr<KVPPlayerContext>&) override { return false; }
};

// Several tests run this in one process, so registering a name a second time has to be harmless.
// The result of the first call is dropped; it is made for its effect.
void registerTestClasses() {
  MZRPlayerWindowPinExtension::pinExtensionClass();
  // Registered with the prefix MZR, while the resource lists the name as "TestBoxExtension": the
  // loader puts the prefix in front before it looks the class up.
  MZRPlayerWindowExtension::defineExtensionClass<BoxExtension>("MZRTestBoxExtension");
  MZRPlayerWindowExtension::defineExtensionClass<RefusingExtension>("MZRTestRefusingExtension");
  // A class of that prefix that is no extension at all.
  pal::ClassRegistry::shared().registerClass("MZRTestNotAnExtension", nullptr,
                                             [] { return std::make_shared<pal::Object>(); });
}

// A bundle whose resource folder holds "PlayerWindowExtension.plist" with the given text.
class ResourceBundle {
 public:
  // The file is written before the bundle is opened on the folder. Since dir is declared before
  // bundle, the bundle is released first and its folder outlives it.
  explicit ResourceBundle(const std::string& plistText) {
    testsupport::writeFile(dir / "resources/PlayerWindowExtension.plist", plistText);
    bundle = pal::Bundle::bundleWithPath(dir.path());
  }
  testsupport::TempDir dir;
  pal::Ref<pal::Bundle> bundle;
};

// The raw string starts right after the parenthesis because an XML declaration has to be the very
// first thing in the text. The entries are pasted in unescaped, so callers must pass well-formed
// elements.
std::string plistWithEntries(const std::string& entries) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>extensions</key><array>)" +
         entries + "</array></dict></plist>";
}

// An empty size or spacing leaves its key out altogether instead of writing an empty string, which
// is how the tests produce an entry with absent values.
std::string entry(const std::string& cls, const std::string& size = "", const std::string& spacing = "") {
  std::string text = "<dict><key>class</key><string>" + cls + "</string>";
  if (!size.empty()) {
    text += "<key>size</key><string>" + size + "</string>";
  }
  if (!spacing.empty()) {
    text += "<key>spacing</key><string>" + spacing + "</string>";
  }
  return text + "</dict>";
}

// Done by headerWith before the bar is made, since the bar starts to monitor the component with
// this key.
void registerLoaderComponent() {
  platformtest::registerScriptedComponent<ZNPPlayerMediaLoaderComponent>();
}

using testsupport::drainMainQueue;

TEST(TitleBarExtensionLoading, ResourcesThatGiveNoList) {
  registerTestClasses();
  auto context = std::make_shared<TitleBarSceneContext>();
  struct Case {
    const char* name;
    std::optional<std::string> plist;  // none: no file
  };
  const Case cases[] = {
      {"missing file", std::nullopt},
      {"not a property list", std::string("this is not a property list")},
      {"root is an array", std::string(R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)")},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    if (c.plist) {
      testsupport::writeFile(dir / "resources/PlayerWindowExtension.plist", *c.plist);
    } else {
      // The folder still gets a file, so the bundle can be opened and only the property list asked
      // for is missing.
      testsupport::writeFile(dir / "resources/Other.plist", "x");
    }
    auto bundle = pal::Bundle::bundleWithPath(dir.path());
    ASSERT_TRUE(bundle) << c.name;
    // The result must be the missing one, not an empty list; a readable dictionary without entries
    // gives the empty list, as a later test shows.
    EXPECT_FALSE(MZRPlayerWindowExtension::loadExtensionsFromPlist("PlayerWindowExtension", context, *bundle))
        << c.name;
  }
}

TEST(TitleBarExtensionLoading, OnlyProperSubclassesThatAgreeAreMadeInTheListedOrder) {
  registerTestClasses();
  auto context = std::make_shared<TitleBarSceneContext>();
  // Nine entries, three of which may survive: the first box, the pin button and the last box.
  // Those dropped are the base class itself, an unknown name, a refusing initialiser, a class that
  // is no extension, a dictionary without a class, and a bare string in place of a dictionary.
  ResourceBundle resource(plistWithEntries(
      entry("TestBoxExtension", "{30, 16}", "{4, 6}") + entry("PlayerWindowExtension", "{1, 1}") +
      entry("NoSuchExtension", "{1, 1}") + entry("TestRefusingExtension", "{1, 1}") +
      entry("TestNotAnExtension", "{1, 1}") + "<dict><key>size</key><string>{1, 1}</string></dict>" +
      "<string>PlayerWindowPinExtension</string>" + entry("PlayerWindowPinExtension", "{20, 20}", "{10, 8}") +
      entry("TestBoxExtension")));
  auto loaded =
      MZRPlayerWindowExtension::loadExtensionsFromPlist("PlayerWindowExtension", context, *resource.bundle);
  ASSERT_TRUE(loaded);
  // Fatal, because the checks below index the list up to 2.
  ASSERT_EQ(loaded->size(), 3u);
  // The types are checked by position: dropping the entries between them must not change the
  // order, since the layout places views in this order from the right edge.
  EXPECT_TRUE(std::dynamic_pointer_cast<BoxExtension>((*loaded)[0]));
  EXPECT_EQ((*loaded)[0]->entrySize(), (pal::Size{30, 16}));
  EXPECT_EQ((*loaded)[0]->spacing(), (pal::Size{4, 6}));
  EXPECT_TRUE(std::dynamic_pointer_cast<MZRPlayerWindowPinExtension>((*loaded)[1]));
  EXPECT_EQ((*loaded)[1]->entrySize(), (pal::Size{20, 20}));
  EXPECT_EQ((*loaded)[1]->spacing(), (pal::Size{10, 8}));
  // Absent size and spacing read as zero.
  EXPECT_EQ((*loaded)[2]->entrySize(), (pal::Size{0, 0}));
  EXPECT_EQ((*loaded)[2]->spacing(), (pal::Size{0, 0}));
  for (const auto& extension : *loaded) {
    EXPECT_EQ(extension->context(), context);
  }
}

TEST(TitleBarExtensionLoading, AListWithoutEntriesIsEmptyNotMissing) {
  registerTestClasses();
  auto context = std::make_shared<TitleBarSceneContext>();
  // The root is a proper dictionary that merely lacks the "extensions" key. Callers can thus tell
  // a resource that lists nothing from one that could not be read.
  ResourceBundle noKey(R"(<?xml version="1.0"?><plist version="1.0"><dict/></plist>)");
  auto loaded =
      MZRPlayerWindowExtension::loadExtensionsFromPlist("PlayerWindowExtension", context, *noKey.bundle);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->empty());
}

TEST(TitleBarExtensionLoading, SizeStrings) {
  struct Case {
    const char* text;
    pal::Size size;
  };
  // The numbers are taken in the order found and the rest is skipped. In "{a-b, 7}" the lone dash
  // is no number, so 7 is the first one and becomes the width, leaving the height 0. Signs,
  // fractions and exponents are read, so "1e2" is 100.
  const Case cases[] = {
      {"{20, 20}", {20, 20}}, {"{10.5,8}", {10.5, 8}}, {"{-4, 2}", {-4, 2}}, {"{3}", {3, 0}},
      {"", {0, 0}},           {"wide", {0, 0}},        {"{a-b, 7}", {7, 0}}, {"{1e2, 5}", {100, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MZRPlayerWindowExtension::sizeFromString(c.text), c.size) << c.text;
  }
}

TEST(TitleBarExtensionLoading, TheShippedResourceListsThePinButton) {
  auto context = std::make_shared<TitleBarSceneContext>();
  // No bundle is passed, so the list comes from the default resource. registerTestClasses is not
  // called either: run on its own, this test needs the bar to find the pin class without that
  // help.
  auto header = std::make_shared<KVPPlayerHeaderViewController>(context);
  ASSERT_EQ(header->extensions().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<MZRPlayerWindowPinExtension>(header->extensions()[0]));
}

class TitleBarTest : public ::testing::Test {
 protected:
  // The order matters: the classes, the component and the resource must exist before the bar is
  // constructed, because it makes its extensions from them right then. The view goes into the
  // window so that drawing and mouse events reach it. Calling this again replaces the resource of
  // the previous bar.
  pal::Ref<KVPPlayerHeaderViewController> headerWith(const std::string& entries) {
    registerTestClasses();
    registerLoaderComponent();
    resource = std::make_unique<ResourceBundle>(plistWithEntries(entries));
    auto header = std::make_shared<KVPPlayerHeaderViewController>(context, *resource->bundle);
    window->contentView()->addSubview(header->view());
    return header;
  }

  std::shared_ptr<TitleBarSceneContext> context = std::make_shared<TitleBarSceneContext>();
  // The height of 40 enters every expected y below, since y runs upwards while the spacing is
  // measured from the top.
  pal::Ref<pal::Window> window = pal::Window::make({980, 40});
  std::unique_ptr<ResourceBundle> resource;
};

TEST_F(TitleBarTest, ThePinButtonKeepsItsDistanceFromTheTopRightCorner) {
  auto header = headerWith(entry("PlayerWindowPinExtension", "{20, 20}", "{10, 8}"));
  auto pin = std::dynamic_pointer_cast<MZRPlayerWindowPinExtension>(header->extensions().at(0));
  ASSERT_TRUE(pin);
  const auto& button = pin->pinButton();
  EXPECT_EQ(button->superview(), header->view().get());
  // x is 980 - 10 - 20 = 950 and y is 40 - 8 - 20 = 12: the right and top spacing and the button's
  // own size are taken off the far edges.
  EXPECT_EQ(button->frame(), (pal::Rect{950, 12, 20, 20}));
  // The scene stretches the bar: the button stays 10 points from the right and 8 from the top.
  header->view()->setFrameSize({1200, 60});
  // 1200 - 10 - 20 = 1170 and 60 - 8 - 20 = 32. No layout call is made here, so the resize alone
  // has to move the button.
  EXPECT_EQ(button->frame(), (pal::Rect{1170, 32, 20, 20}));
}

TEST_F(TitleBarTest, LaterEntriesStandLeftOfEarlierOnesAndHiddenOnesTakeNoRoom) {
  struct Case {
    bool middleHidden;
    pal::Rect last;
  };
  // Each view starts from the left edge of the visible one before it. The middle one stands at 950
  // - 6 - 24 = 920, the last at 920 - 4 - 30 = 886. With the middle hidden, its width and its
  // spacing both go, and the last moves to 950 - 4 - 30 = 916.
  for (const Case& c : {Case{false, {886, 14, 30, 16}}, Case{true, {916, 14, 30, 16}}}) {
    auto header = headerWith(entry("PlayerWindowPinExtension", "{20, 20}", "{10, 8}") +
                             entry("TestBoxExtension", "{24, 24}", "{6, 4}") +
                             entry("TestBoxExtension", "{30, 16}", "{4, 10}"));
    ASSERT_EQ(header->extensions().size(), 3u);
    auto middle = header->extensions()[1]->entryView();
    middle->setHidden(c.middleHidden);
    // The views were placed while the bar was being set up, so a later change of the hidden flag
    // is followed by an explicit layout.
    header->layoutExtensionViews();
    EXPECT_EQ(header->extensions()[0]->entryView()->frame(), (pal::Rect{950, 12, 20, 20}));
    // The frame of a hidden view is left unchecked, as only the room it takes matters.
    if (!c.middleHidden) {
      EXPECT_EQ(middle->frame(), (pal::Rect{920, 12, 24, 24}));
    }
    EXPECT_EQ(header->extensions()[2]->entryView()->frame(), c.last) << c.middleHidden;
    // The window outlives the header of this round, so its view is taken out to let the next round
    // start with an empty content view.
    header->view()->removeFromSuperview();
  }
}

TEST_F(TitleBarTest, AViewTakenOutOfTheBarTakesNoRoom) {
  auto header = headerWith(entry("TestBoxExtension", "{24, 24}", "{6, 4}") +
                           entry("TestBoxExtension", "{30, 16}", "{4, 10}"));
  // The extension stays in the list; only its view has left the bar. The layout must therefore
  // look at where the view is, not just at the list.
  header->extensions()[0]->entryView()->removeFromSuperview();
  header->layoutExtensionViews();
  // Placed as if it were the first entry: 980 - 4 - 30 = 946, and 40 - 10 - 16 = 14.
  EXPECT_EQ(header->extensions()[1]->entryView()->frame(), (pal::Rect{946, 14, 30, 16}));
}

TEST_F(TitleBarTest, TheBarIsAReportParentAndListensForLoads) {
  auto header = headerWith("");
  EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(header->view()), std::string("上边栏"));
  const auto keys = context->stack.controller->allMonitoredComponentKeys();
  // Being in this list is what lets the message sent through the player below arrive; the other
  // title tests mostly call the bar directly.
  EXPECT_NE(std::find(keys.begin(), keys.end(), ZNPPlayerMediaLoaderComponentKey), keys.end());
  EXPECT_TRUE(header->backgroundView()->patternImage()) << "the shipped background image";

  // A load announced by the player reaches the bar.
  context->stack.controller->loadPlayerItem(
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/media/Bus Ride.mp4")));
  context->stack.player->sendMessage(
      context->stack.player->emptyActionMessageWithActionType(ZNPPlayerLoadMediaActionType, 1));
  EXPECT_EQ(header->titleTextField()->stringValue(), "Bus Ride");
}

TEST_F(TitleBarTest, TheTitleFollowsTheCurrentEntryAtWillAndDid) {
  auto header = headerWith("");
  EXPECT_EQ(header->titleTextField()->stringValue(), "");
  auto first =
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/media/Holiday 2019.mkv"));
  // Two dots in the name show that only the last extension is cut off: "a.b.mp4" becomes "a.b".
  auto second = KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/media/a.b.mp4"));
  ASSERT_TRUE(first && second);
  const KeyedActor loader(ZNPPlayerMediaLoaderComponentKey);
  // Goes straight to the bar's handler and bypasses the player, so the test alone decides when the
  // bar hears of something. Aspect 0 is the "will" and 1 the "did" of the test's name.
  auto send = [&](const std::string& type, unsigned aspect) {
    header->receiveActionMessage(*ZNPPlayerActionMessage::messageWithPlayerScheme("test", type, aspect),
                                 loader);
  };

  context->stack.controller->loadPlayerItem(first);
  send(ZNPPlayerLoadMediaActionType, 0);
  EXPECT_EQ(header->titleTextField()->stringValue(), "Holiday 2019");
  EXPECT_EQ(header->title(), "Holiday 2019");

  // Other actions leave the title alone, even when the entry has changed.
  context->stack.controller->loadPlayerItem(second);
  send(ZNPPlayerPlayActionType, 1);
  send(ZNPPlayerUnloadMediaActionType, 0);
  EXPECT_EQ(header->titleTextField()->stringValue(), "Holiday 2019");
  send(ZNPPlayerLoadMediaActionType, 1);
  EXPECT_EQ(header->titleTextField()->stringValue(), "a.b");

  // No entry: an empty title.
  context->stack.controller->loadPlayerItem(nullptr);
  send(ZNPPlayerLoadMediaActionType, 1);
  EXPECT_EQ(header->titleTextField()->stringValue(), "");
  EXPECT_TRUE(header->titleTextField()->attributedTitle().text.isEmpty());
}

TEST_F(TitleBarTest, ALoadReportedOnAnotherThreadIsShownOnTheMainQueue) {
  auto header = headerWith("");
  auto item = KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/media/Night.mov"));
  context->stack.controller->loadPlayerItem(item);
  // The lambda captures by reference, which is fine only because the thread is joined before the
  // header and the item go out of scope.
  std::thread engine([&] {
    header->receiveActionMessage(
        *ZNPPlayerActionMessage::messageWithPlayerScheme("test", ZNPPlayerLoadMediaActionType, 1),
        KeyedActor(ZNPPlayerMediaLoaderComponentKey));
  });
  engine.join();
  // The join makes this check free of a race: the handler has returned, and the title can change
  // only when the main queue is drained.
  EXPECT_EQ(header->titleTextField()->stringValue(), "") << "not touched off the main thread";
  drainMainQueue();
  EXPECT_EQ(header->titleTextField()->stringValue(), "Night");
}

TEST_F(TitleBarTest, TheTitleLook) {
  // Called on the class, so the look can be checked without a bar or a window.
  auto title = KVPPlayerHeaderViewController::titleAttributes("Some film");
  const pal::TextAttributes& attributes = title.text.attributes();
  EXPECT_EQ(attributes.font.pointSize, 14);
  EXPECT_EQ(attributes.foregroundColor, pal::Color::whiteColor());
  EXPECT_EQ(attributes.paragraphStyle.alignment, pal::TextAlignment::Center);
  EXPECT_EQ(attributes.paragraphStyle.lineBreakMode, pal::LineBreakMode::ByTruncatingTail);
  EXPECT_EQ(title.shadow, (KVPPlayerHeaderTitleField::Shadow{pal::Color::darkGrayColor(), 4.0, {2.0, -2.0}}));
  EXPECT_EQ(title.baselineOffset, 5);
}

// Counts the pixels of a label area over a blue background that are near white (the title) and those that
// the dark grey shadow has darkened (equal red and green, blue no longer full); the title's own edges
// keep the blue full.
struct Ink {
  int white = 0;
  int shadow = 0;
};
// The area is in window points and its upper bounds are excluded. The label's frame can be passed
// in directly only while the bar's view stands at the window's origin.
Ink inkIn(const pal::Image& image, pal::Rect area) {
  Ink ink;
  for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
    for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
      auto p = pal::testing::pixelAtPoint(image, x, y);
      // White is tested first, since it also has equal red and green. Plain blue (0, 0, 255) fails
      // the test for red above 5. Half of a grey of 85 over blue gives about (42, 42, 170) and
      // counts as shadow, while a half-covered white edge, about (127, 127, 255), is ruled out by
      // its full blue.
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
        ++ink.white;
      } else if (p[0] > 5 && p[0] == p[1] && p[2] < 245) {
        ++ink.shadow;
      }
    }
  }
  return ink;
}

TEST_F(TitleBarTest, TheTitleIsDrawnWhiteOverItsShadowAndALongOneStaysInTheLabel) {
  // An empty list keeps the pin button out of the bar, so its image cannot be counted as title
  // ink.
  auto header = headerWith("");
  // The background image has to go, or it would cover the blue that the counting relies on.
  header->backgroundView()->setPatternImage(nullptr);
  header->backgroundView()->setBackgroundColor(pal::Color::blueColor());
  const pal::Rect label = header->titleTextField()->frame();

  // Counted with no title first, to show that the background alone yields no ink and that the
  // later counts come from the text and its shadow.
  header->setTitle(std::nullopt);
  window->display();
  Ink none = inkIn(*window->backingImage(), label);
  EXPECT_EQ(none.white, 0);
  EXPECT_EQ(none.shadow, 0);

  header->setTitle(std::string("Title"));
  window->display();
  Ink some = inkIn(*window->backingImage(), label);
  EXPECT_GT(some.white, 20);
  EXPECT_GT(some.shadow, 20);

  // Far too long for the label: cut at the end, so nothing is drawn outside it.
  header->setTitle(std::string(400, 'W'));
  window->display();
  const auto image = window->backingImage();
  // More white than the short title proves that the long one was drawn at all; otherwise the two
  // empty areas beside the label would prove nothing.
  EXPECT_GT(inkIn(*image, label).white, some.white);
  EXPECT_EQ(inkIn(*image, {0, 0, label.minX(), 40}).white, 0);
  EXPECT_EQ(inkIn(*image, {label.maxX(), 0, 980 - label.maxX(), 40}).white, 0);
}

class PinButtonTest : public TitleBarTest {
 protected:
  // A fatal failure in here keeps the test body from running, so the tests may use pin without
  // checking it again.
  void SetUp() override {
    header = headerWith(entry("PlayerWindowPinExtension", "{20, 20}", "{10, 8}"));
    pin = std::dynamic_pointer_cast<MZRPlayerWindowPinExtension>(header->extensions().at(0));
    ASSERT_TRUE(pin);
  }
  // The point is the middle of the button's frame, 950 + 10 and 12 + 10, and has to follow the
  // size and spacing given in SetUp. Press and release go through the window, so the click also
  // depends on the button being found under the pointer.
  void click() {
    const pal::Point centre{960, 22};
    window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, centre, 0, 1));
    window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, centre, 0, 1.1));
  }
  std::optional<std::string> reportName() {
    return MZRDataReportResponder::dataReportActionName(pin->pinButton());
  }

  pal::Ref<KVPPlayerHeaderViewController> header;
  pal::Ref<MZRPlayerWindowPinExtension> pin;
};

TEST_F(PinButtonTest, StartsUnpinnedWithItsLabel) {
  const auto& button = pin->pinButton();
  EXPECT_EQ(button->state(), pal::CellState::Off);
  EXPECT_EQ(button->buttonType(), pal::ButtonType::MomentaryChange);
  EXPECT_EQ(button->accessibilityLabel(), "PinButton");
  EXPECT_EQ(reportName(), std::string("在最前"));
  EXPECT_EQ(button->toolTip(), std::string("Keep on Top"));
  // The view that the bar lays out is the button itself, with no wrapper around it, which is why
  // its frame can be compared with the listed size.
  EXPECT_EQ(pin->entryView(), button);
}

TEST_F(PinButtonTest, ClicksPinAndUnpinTheWindowAndTheLookFollows) {
  const auto& button = pin->pinButton();
  // Copied rather than bound by reference, so the unpinned image is still at hand after the click
  // has changed the button's images.
  auto unpinnedImage = button->imageForStatus(3);
  ASSERT_TRUE(unpinnedImage);
  click();
  EXPECT_TRUE(WindowTop::fontTop(*window));
  EXPECT_EQ(button->state(), pal::CellState::On);
  EXPECT_EQ(reportName(), std::string("取消在最前"));
  EXPECT_EQ(button->toolTip(), std::string("Stop Keeping on Top"));
  // Checked before the comparison, because a missing image would also differ from the unpinned one
  // and let the next line pass.
  ASSERT_TRUE(button->imageForStatus(3));
  EXPECT_NE(button->imageForStatus(3), unpinnedImage);
  EXPECT_TRUE(button->imageForStatus(1));
  EXPECT_TRUE(button->imageForStatus(2));

  // The second click must read the flag that the first one set and turn it back; a button that
  // only ever pinned would fail here.
  click();
  EXPECT_FALSE(WindowTop::fontTop(*window));
  EXPECT_EQ(button->state(), pal::CellState::Off);
  EXPECT_EQ(reportName(), std::string("在最前"));
}

TEST_F(PinButtonTest, PinningFromElsewhereChangesTheLookWithoutAClick) {
  // Sets the flag on the window directly. The button can learn of it only from the announcement of
  // the change, which is also how its look follows a click.
  WindowTop::setFontTop(*window, true);
  EXPECT_EQ(pin->pinButton()->state(), pal::CellState::On);
  EXPECT_EQ(pin->pinButton()->toolTip(), std::string("Stop Keeping on Top"));
  // Another window's change makes the button read its own window again: still pinned.
  auto other = pal::Window::make({100, 100});
  // The value false belongs to the other window. Were it applied as it comes, this button would
  // turn off although its own window is still pinned.
  WindowTop::setFontTop(*other, false);
  EXPECT_EQ(pin->pinButton()->state(), pal::CellState::On);
  WindowTop::setFontTop(*window, false);
  EXPECT_EQ(pin->pinButton()->state(), pal::CellState::Off);
  EXPECT_EQ(reportName(), std::string("在最前"));
}

TEST_F(PinButtonTest, OtherStatesKeepTheLookButSetTheState) {
  // The pinned look is set first so that it differs from the starting one. If -1 were treated like
  // 0 or reset the look, the report name and the tool tip would show it.
  pin->setPinButtonState(1);
  pin->setPinButtonState(-1);
  EXPECT_EQ(pin->pinButton()->state(), pal::CellState::Mixed);
  EXPECT_EQ(reportName(), std::string("取消在最前"));
  EXPECT_EQ(pin->pinButton()->toolTip(), std::string("Stop Keeping on Top"));
}

TEST_F(PinButtonTest, AButtonOutsideAWindowPinsNothing) {
  pin->pinButton()->removeFromSuperview();
  // Called directly, as a click in the window can no longer reach a button that has been taken
  // out. Without a window there is no flag to change, and the state must not flip either.
  pin->togglePin(*pin->pinButton());
  EXPECT_FALSE(WindowTop::fontTop(*window));
  EXPECT_EQ(pin->pinButton()->state(), pal::CellState::Off);
}

TEST_F(PinButtonTest, AGoneExtensionStopsListening) {
  pal::Weak<MZRPlayerWindowPinExtension> weak = pin;
  // Keeps the button alive beyond its extension, so its state can still be read at the end.
  auto button = pin->pinButton();
  pin.reset();
  // The header's list also holds the extension, so both references must go before the weak one can
  // expire. The bar's view was added to the window, and it must not keep the extension alive.
  header.reset();
  EXPECT_FALSE(weak.lock());
  WindowTop::setFontTop(*window, true);  // must not reach the freed extension
  // The window is pinned now, but nothing is left that would pass this on to the button, so its
  // state is the one from before.
  EXPECT_EQ(button->state(), pal::CellState::Off);
}

}  // namespace
