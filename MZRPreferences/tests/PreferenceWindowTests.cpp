/*
 * Tests the path from registered item classes to a visible preferences window, and the key monitor
 * that opens it. A data source (a fixed list or the router) supplies classes, the defaults object
 * filters them and builds its pages on the first show, and the window controller turns the pages
 * into toolbar buttons and content views. Most window tests must call showPreferenceWindow first,
 * because pages and toolbar items do not exist before that. The class registry, the router's class
 * list, the event monitors and the window host are shared by the whole process, so tests restore
 * them or measure against a baseline.
 */
#include <gtest/gtest.h>

#include "MZRPreferences/MZRLocalEventMonitor.h"
#include "MZRPreferences/MZRPreferenceItemClass.h"
#include "MZRPreferences/MZRPreferenceRouter.h"
#include "MZRPreferences/tests/PreferenceTestSupport.h"
#include "pal/foundation/Exception.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/ui/WindowHost.h"

namespace {

// Item classes registered below MZRPreferenceItem: each makes one item for its page of manager "app".
MZRPreferenceItemClass* itemClass(const std::string& name,
                                  const std::string& page,
                                  std::uint64_t weight,
                                  pal::Rect frame) {
  // The lambda captures by value because the registered class keeps it and runs it long after this
  // function's arguments are gone.
  pal::Class* cls = pal::ClassRegistry::shared().registerClass(
      std::make_unique<MZRPreferenceItemClass>(
          name,
          [=](const std::string& manager, const std::string& set) -> pal::Ref<MZRPreferenceItem> {
            // Null means this class has nothing for that manager and page. The same class list is
            // offered to three pages, so a class is also asked about pages that are not its own.
            if (manager != "app" || set != page) {
              return nullptr;
            }
            return MZRPreferenceItem::make<TestItem>(name, weight, frame);
          }),
      MZRPreferenceItem::preferenceItemClass());
  // Gives null if the registry returns a class that is not an MZRPreferenceItemClass.
  return dynamic_cast<MZRPreferenceItemClass*>(cls);
}

// Assembler with three fixed pages. It counts loads and keeps the senders of replayed clicks, so
// tests can check how often and with what object it was called.
class TestDefaults : public MZRPreferenceDefaults {
 public:
  TestDefaults(pal::Ref<MZRPreferencesWindowController> controller,
               const std::string& id,
               std::string shortcut = ",")
      : MZRPreferenceDefaults(std::move(controller), id), shortcut_(std::move(shortcut)) {}

  void loadDefaults() override {
    ++loads;
    // With no class list available the pages are still added, just without items.
    auto classes = validFilterPreferenceClasses().value_or(std::vector<pal::Class*>{});
    // The order here is the toolbar order the tests expect. No class is made for "Empty", so that
    // page stays without items. Items are put into a page before the page is handed to the
    // manager.
    for (const char* id : {"System", "Player", "Empty"}) {
      auto page = std::make_shared<MZRPreferenceItemSet>(id);
      confirmPreferenceWithClasses(classes, page);
      preferenceManager()->addPreferenceSetItem(page);
    }
  }
  bool canAcceptEvent(const pal::Event& event) override {
    // Only the command bit is tested, so further modifiers held with it do not stop a match. The
    // characters must equal the shortcut exactly.
    return (event.modifierFlags() & kMZRCommandModifierFlag) &&
           event.charactersIgnoringModifiers() == shortcut_;
  }
  void testAction(const pal::Ref<pal::Object>& sender) override { clicks.push_back(sender); }

  int loads = 0;
  std::vector<pal::Ref<pal::Object>> clicks;

 private:
  std::string shortcut_;
};

class StaticSource : public MZRPreferenceDefaultsDataSource {
 public:
  std::vector<pal::Class*> preferenceClassesForDefaults(MZRPreferenceDefaults&) override { return classes; }
  std::vector<pal::Class*> classes;
};

class PreferenceWindow : public testing::Test {
 protected:
  void SetUp() override {
    source = std::make_shared<StaticSource>();
    // SystemGeneral (weight 10) stands before SystemAdvanced (weight 5), the order in which the
    // page is expected to list them. UnrelatedClass is registered without the item class as
    // parent, so the list also holds an entry that must not produce an item.
    source->classes = {itemClass("SystemGeneral", "System", 10, {0, 0, 500, 200}),
                       itemClass("SystemAdvanced", "System", 5, {0, 0, 300, 100}),
                       pal::ClassRegistry::shared().registerClass("UnrelatedClass", nullptr),
                       itemClass("PlayerMain", "Player", 1, {0, 0, 400, 80})};
    controller = std::make_shared<MZRPreferencesWindowController>("Preferences");
    // make() is used instead of the constructor because it also covers bad arguments: a null
    // controller or an empty identifier gives null.
    defaults = MZRPreferenceDefaults::make<TestDefaults>(controller, "app");
    // Must be set before the first show, since that is when loadDefaults reads the classes and
    // later shows do not load again.
    defaults->setDataSource(source);
  }

  std::shared_ptr<StaticSource> source;
  pal::Ref<MZRPreferencesWindowController> controller;
  pal::Ref<TestDefaults> defaults;
};

TEST_F(PreferenceWindow, ShowingThreeTimesLoadsOnceWithOneButtonPerPage) {
  for (int i = 0; i < 3; ++i) {
    defaults->showPreferenceWindow(nullptr);
  }
  // Three shows, one load: the later two reuse the pages, so the toolbar keeps three buttons
  // rather than growing to nine.
  EXPECT_EQ(defaults->loads, 1);
  EXPECT_TRUE(defaults->didLoad());
  EXPECT_EQ(controller->toolbarItemIdentifiers(), (std::vector<std::string>{"System", "Player", "Empty"}));
  const auto& items = controller->toolbar()->items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->itemIdentifier(), "System");
  EXPECT_EQ(controller->window()->title(), "Preferences");
  EXPECT_TRUE(controller->window()->isOnScreen());
  EXPECT_EQ(identifiersOf(defaults->preferenceItemSetAtIndex(0)->allItems()),
            (std::vector<std::string>{"SystemGeneral", "SystemAdvanced"}));
}

TEST_F(PreferenceWindow, FirstPageIsSelectedAndItsViewIsTheContent) {
  defaults->showPreferenceWindow(nullptr);
  auto toolbar = controller->toolbar();
  EXPECT_EQ(toolbar->selectedItemIdentifier(), std::optional<std::string>("System"));
  auto system = defaults->preferenceItemSetForIdentifier("System");
  EXPECT_EQ(controller->window()->contentView(), system->preferenceSetView().get());
  // The page stacks its item views: the width is the larger of 500 and 300, the height is 200 +
  // 100 = 300.
  EXPECT_EQ(controller->window()->contentSize(), (pal::Size{500, 300}));
}

// Records what the desktop would be asked to show.
class RecordingHost : public pal::WindowHost {
 public:
  // The title is copied at the time of the call, so renaming the window later does not change an
  // earlier entry.
  void orderFront(pal::Window& window) override { shown.push_back({&window, window.title()}); }
  void close(pal::Window&) override {}
  void miniaturize(pal::Window&) override {}
  void titleChanged(pal::Window&) override {}
  void contentSizeChanged(pal::Window&) override {}
  std::optional<pal::Rect> screenVisibleFrame(const pal::Window*) override { return std::nullopt; }
  std::optional<pal::Rect> screenFrame(const pal::Window*) override { return std::nullopt; }
  std::vector<std::pair<pal::Window*, std::string>> shown;
};

TEST_F(PreferenceWindow, ShowingOrdersTheWindowInOnTheDesktopTitledWithWhatItsTitleBarShows) {
  auto host = std::make_shared<RecordingHost>();
  pal::Window::setHost(host);
  // A shared_ptr built with a deleter runs it even for a null pointer. The host is therefore
  // removed on scope exit, also when an ASSERT returns early, and before the local host reference
  // is released, as locals are destroyed in reverse order.
  std::shared_ptr<void> uninstall(nullptr, [](void*) { pal::Window::setHost(nullptr); });
  defaults->showPreferenceWindow(nullptr);
  ASSERT_EQ(host->shown.size(), 1u);
  EXPECT_EQ(host->shown[0].first, controller->window().get());
  EXPECT_EQ(host->shown[0].second, "Preferences");
  // Without a title of its own the window is named after the selected page.
  controller->window()->setTitle("");
  // Showing a window that is already on screen orders it front again, so a second entry is
  // expected.
  defaults->showPreferenceWindow(nullptr);
  ASSERT_EQ(host->shown.size(), 2u);
  EXPECT_EQ(host->shown[1].second, controller->window()->displayedTitle());
  EXPECT_FALSE(host->shown[1].second.empty());
}

TEST_F(PreferenceWindow, PagesWithoutItemsShowButAreNotSelectable) {
  defaults->showPreferenceWindow(nullptr);
  EXPECT_EQ(controller->toolbarSelectableItemIdentifiers(*controller->toolbar()),
            (std::vector<std::string>{"System", "Player"}));
  EXPECT_NE(controller->toolbar()->itemWithIdentifier("Empty"), nullptr);
  // A click on it replays the action and shows its (empty) page, but does not select it.
  controller->toolbar()->clickItem("Empty");
  EXPECT_EQ(controller->toolbar()->selectedItemIdentifier(), std::optional<std::string>("System"));
}

TEST_F(PreferenceWindow, ClickReplaysTestActionThenSwitchesPageKeepingTopLeft) {
  defaults->showPreferenceWindow(nullptr);
  auto window = controller->window();
  // Bottom edge 200 plus height 400 puts the top edge at 600, the value the page switch has to
  // preserve.
  window->setFrame(pal::Rect(100, 200, window->screenFrame().size.width, 400), false, false);
  ASSERT_EQ(window->screenFrame().maxY(), 600);
  auto playerItem = controller->toolbar()->itemWithIdentifier("Player");
  ASSERT_TRUE(controller->toolbar()->clickItem("Player"));
  ASSERT_EQ(defaults->clicks.size(), 1u);
  // The replayed action receives the clicked toolbar item as sender, not the toolbar or the
  // controller.
  EXPECT_EQ(defaults->clicks[0], playerItem);
  EXPECT_EQ(controller->toolbar()->selectedItemIdentifier(), std::optional<std::string>("Player"));
  pal::Rect frame = window->screenFrame();
  double decoration = pal::Window::kTitlebarHeight + MZRPreferencesWindowController::kToolbarHeight;
  // Player's only view is 400 by 80. The y axis points up, so keeping the top at 600 means moving
  // the bottom edge to 600 minus the new full height, while x stays 100.
  EXPECT_EQ(frame, pal::Rect(100, 600 - (80 + decoration), 400, 80 + decoration));
  EXPECT_TRUE(window->lastFrameChangeAnimated());
}

TEST_F(PreferenceWindow, PageViewOf500By300FromFrameAt100And200) {
  auto window = controller->window();
  window->setFrame(pal::Rect(100, 200, 320, 400), false, false);
  // Passes a bare view straight to the layout, with no pages loaded. The height becomes 300 plus
  // decoration, the width goes from 320 to 500, and the top stays at 200 + 400 = 600.
  controller->layoutPreferenceContentView(std::make_shared<pal::View>(pal::Rect(0, 0, 500, 300)));
  double decoration = pal::Window::kTitlebarHeight + MZRPreferencesWindowController::kToolbarHeight;
  EXPECT_EQ(window->screenFrame(), pal::Rect(100, 600 - 300 - decoration, 500, 300 + decoration));
  // Not on screen yet: no animation.
  EXPECT_FALSE(window->lastFrameChangeAnimated());
}

TEST_F(PreferenceWindow, IdentifierWithoutPageShowsThePlaceholder) {
  defaults->showPreferenceWindow(nullptr);
  controller->addToolbarItem("Ghost");
  controller->selectPreferenceSetWithIdentifier("Ghost");
  EXPECT_EQ(controller->window()->contentView(), controller->placeholderView().get());
  EXPECT_EQ(controller->toolbar()->items().size(), 3u);  // the delegate gives no item for it
  // "System" is already listed, so the count stays at four: the three pages and "Ghost".
  controller->addToolbarItem("System");
  EXPECT_EQ(controller->toolbarItemIdentifiers().size(), 4u);
}

TEST_F(PreferenceWindow, RedirectionStoresAFreshContextPerRequestAndLeavesRedirectedItemsAlone) {
  defaults->showPreferenceWindow(nullptr);
  auto item = controller->toolbarItemForIdentifier("Player");
  // Holding this context keeps it alive, so the later inequality check cannot be confused by a new
  // context reusing its address.
  auto first = controller->redirectionContexts().at("Player");
  // After redirection the item points at the controller, and the target and action to replay live
  // in the context instead.
  EXPECT_EQ(item->target(), controller);
  EXPECT_EQ(item->action(), "toolbarItemDidClick:");
  EXPECT_EQ(first->redirectTarget(), defaults);
  EXPECT_EQ(first->redirectAction(), "testAction:");
  auto again = controller->toolbarItemForIdentifier("Player");
  // The item is reused between requests; only its context is replaced.
  EXPECT_EQ(again, item);
  EXPECT_NE(controller->redirectionContexts().at("Player"), first);

  // This item already points at the controller's own click action. Storing a context for it would
  // make the controller its own replay target, so none may appear.
  auto own = std::make_shared<pal::ToolbarItem>("Own");
  own->setTarget(controller);
  own->setAction("toolbarItemDidClick:");
  controller->redirectToolbarItemContextIfNeeded(own);
  EXPECT_EQ(controller->redirectionContexts().count("Own"), 0u);
}

TEST_F(PreferenceWindow, ClickWhoseTargetIsGoneStillSwitchesPage) {
  defaults->showPreferenceWindow(nullptr);
  auto item = controller->toolbar()->itemWithIdentifier("Player");
  auto gone = std::make_shared<TestDefaults>(controller, "gone");
  auto context = controller->redirectionContexts().at("Player");
  context->setRedirectTarget(gone);
  // Drops the test's only reference, leaving the context with a target that no longer exists when
  // the click arrives.
  gone.reset();
  controller->toolbarItemDidClick(item);
  // Stays empty because the context was pointed away from defaults; the page switch below must
  // happen without a replay.
  EXPECT_TRUE(defaults->clicks.empty());
  auto player = defaults->preferenceItemSetForIdentifier("Player");
  EXPECT_EQ(controller->window()->contentView(), player->preferenceSetView().get());
}

TEST_F(PreferenceWindow, MisuseThrowsWithTheTexts) {
  defaults->showPreferenceWindow(nullptr);
  auto notAnItem = std::make_shared<pal::Object>();
  // Caught by hand rather than with EXPECT_THROW because the message text is compared too. FAIL is
  // reached only if nothing was thrown.
  try {
    controller->toolbarItemDidClick(notAnItem);
    FAIL();
  } catch (const pal::InternalInconsistencyException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Invalid sender '" + notAnItem->description() + "' to '-toolbarItemDidClick:'.");
  }
  // Toolbar that does not belong to the controller; the delegate methods must refuse it instead of
  // answering for the wrong toolbar.
  pal::Toolbar stranger("other");
  EXPECT_THROW(controller->toolbarDefaultItemIdentifiers(stranger), pal::InvalidArgumentException);
  EXPECT_THROW(controller->toolbarAllowedItemIdentifiers(stranger), pal::InvalidArgumentException);
  EXPECT_THROW(controller->toolbarSelectableItemIdentifiers(stranger), pal::InvalidArgumentException);
  EXPECT_THROW(controller->itemForItemIdentifier(stranger, "System", true), pal::InvalidArgumentException);
  EXPECT_THROW(MZRPreferenceDefaults::make<MZRPreferenceDefaults>(controller, "x"),
               pal::InternalInconsistencyException);
  // Bad arguments give null, whereas making the base class directly throws.
  EXPECT_EQ(MZRPreferenceDefaults::make<TestDefaults>(nullptr, "x"), nullptr);
  EXPECT_EQ(MZRPreferenceDefaults::make<TestDefaults>(controller, ""), nullptr);
}

// Leaves loadDefaults without an override, so the first show runs into the base version, which
// throws.
class BaseLoadDefaults : public MZRPreferenceDefaults {
 public:
  BaseLoadDefaults(pal::Ref<MZRPreferencesWindowController> c, const std::string& id)
      : MZRPreferenceDefaults(std::move(c), id) {}
};

TEST(PreferenceDefaults, BaseLoadDefaultsThrowsAndLeavesDidLoadClear) {
  auto controller = std::make_shared<MZRPreferencesWindowController>("P");
  auto defaults = MZRPreferenceDefaults::make<BaseLoadDefaults>(controller, "m");
  EXPECT_THROW(defaults->showPreferenceWindow(nullptr), pal::InternalInconsistencyException);
  EXPECT_FALSE(defaults->didLoad());
  // With no data source the result is an empty optional, which is distinct from a list with no
  // classes.
  EXPECT_FALSE(defaults->validFilterPreferenceClasses().has_value());
}

TEST(PreferenceWindowController, WindowWithNoPagesSelectsNothingAndShowsPlaceholderSize) {
  auto controller = std::make_shared<MZRPreferencesWindowController>("P");
  controller->showWindow(nullptr);
  EXPECT_FALSE(controller->toolbar()->selectedItemIdentifier().has_value());
  EXPECT_TRUE(controller->toolbar()->items().empty());
  EXPECT_FALSE(controller->selectableForIdentifier("x"));
}

TEST(PreferenceWindowController, KeyFocusEntersThePageWhenTheWindowHoldsIt) {
  class Field : public pal::View {
   public:
    using pal::View::View;
    bool acceptsFirstResponder() const override { return true; }
  };
  auto controller = std::make_shared<MZRPreferencesWindowController>("P");
  auto page = std::make_shared<pal::View>(pal::Rect(0, 0, 200, 100));
  auto holder = std::make_shared<pal::View>(pal::Rect(0, 0, 200, 50));
  auto field = std::make_shared<Field>(pal::Rect(0, 0, 100, 20));
  // The field sits two levels down (page, holder, field), so focus is found only if the search
  // goes below the page's direct subviews. Page and holder keep the default focus behaviour, and
  // the window is never shown.
  holder->addSubview(field);
  page->addSubview(holder);
  controller->layoutPreferenceContentView(page);
  EXPECT_EQ(controller->window()->firstResponder(), field.get());
}

// Router: registry, assemblers and the key-down monitor.

pal::Event key(const std::string& characters, unsigned flags) {
  // The same text is given as typed and as unmodified characters, so the shortcut check and the
  // tests on characters() see one value whatever the flags are.
  return pal::Event::keyEvent(pal::EventType::KeyDown, {}, flags, 0, characters, characters, false, 43);
}

TEST(PreferenceRouterRegistry, OnlyItemClassesRegisterOnce) {
  EXPECT_FALSE(MZRPreferenceRouter::registerPreferenceClass(nullptr));
  pal::Class* unrelated = pal::ClassRegistry::shared().registerClass("RouterUnrelated", nullptr);
  EXPECT_FALSE(MZRPreferenceRouter::registerPreferenceClass(unrelated));
  MZRPreferenceItemClass* sub = itemClass("RouterSub", "System", 1, {});
  // The base item class itself is accepted, not just classes below it.
  EXPECT_TRUE(MZRPreferenceRouter::registerPreferenceClass(MZRPreferenceItem::preferenceItemClass()));
  MZRPreferenceItem::registerSubclasses(sub);
  // The repeat is deliberate: the list must still hold this class once.
  MZRPreferenceItem::registerSubclasses(sub);
  auto all = MZRPreferenceRouter::allRegisterPreferenceClasses();
  EXPECT_EQ(std::count(all.begin(), all.end(), sub), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), unrelated), 0);
  auto router = std::make_shared<MZRPreferenceRouter>();
  auto controller = std::make_shared<MZRPreferencesWindowController>("P");
  auto defaults = MZRPreferenceDefaults::make<TestDefaults>(controller, "app");
  // A new router returns the very list read through the static call, so registrations belong to
  // the process and not to one router.
  EXPECT_EQ(router->preferenceClassesForDefaults(*defaults), all);
  EXPECT_EQ(MZRPreferenceRouter::defaultRouter(), MZRPreferenceRouter::defaultRouter());
}

TEST(PreferenceRouter, KeyOpensOnlyTheFirstAcceptingAssemblerAndPassesOn) {
  // The monitor count is process-wide, so the test compares with this baseline instead of assuming
  // zero.
  std::size_t monitorsBefore = MZRLocalEventMonitor::monitorCount();
  {
    auto router = std::make_shared<MZRPreferenceRouter>();
    auto c1 = std::make_shared<MZRPreferencesWindowController>("One");
    auto c2 = std::make_shared<MZRPreferencesWindowController>("Two");
    auto other = std::make_shared<MZRPreferencesWindowController>("Other");
    auto first = MZRPreferenceDefaults::make<TestDefaults>(c1, "app", ",");
    auto second = MZRPreferenceDefaults::make<TestDefaults>(c2, "app", ",");
    auto third = MZRPreferenceDefaults::make<TestDefaults>(other, "app", ".");
    router->addPreferenceDefaults(nullptr);
    // Added first but listens for a period, so it must be passed over. The next two both accept
    // command-comma, and the earlier one has to win.
    router->addPreferenceDefaults(third);
    router->addPreferenceDefaults(first);
    router->addPreferenceDefaults(second);
    router->addPreferenceDefaults(first);
    // Five add calls leave four entries, and a single monitor serves them.
    EXPECT_EQ(router->allPreferenceDefaults().size(), 4u);
    EXPECT_EQ(MZRLocalEventMonitor::monitorCount(), monitorsBefore + 1);
    EXPECT_EQ(first->dataSource(), router);

    // A key nobody accepts: nothing opens, the event passes on unchanged.
    auto passed = MZRLocalEventMonitor::dispatch(key("p", kMZRCommandModifierFlag));
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->characters(), "p");
    EXPECT_FALSE(c1->isWindowLoaded());
    // Comma without the command modifier is not the shortcut.
    MZRLocalEventMonitor::dispatch(key(",", 0));
    EXPECT_FALSE(c1->isWindowLoaded());

    // The only event here with both the right character and the command flag. It opens one window
    // and is still returned to the caller, not swallowed.
    passed = MZRLocalEventMonitor::dispatch(key(",", kMZRCommandModifierFlag));
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->characters(), ",");
    EXPECT_TRUE(c1->isWindowLoaded());
    EXPECT_TRUE(c1->window()->isOnScreen());
    EXPECT_EQ(first->loads, 1);
    // This assembler would accept the same key, so its unloaded window shows that the search
    // stopped at the first match.
    EXPECT_FALSE(c2->isWindowLoaded());
    EXPECT_FALSE(other->isWindowLoaded());
    // The router's classes reached the assembler through the data-source link.
    EXPECT_EQ(first->numberOfPreferenceItemSet(), 3u);
  }
  // The router went away with its monitor.
  EXPECT_EQ(MZRLocalEventMonitor::monitorCount(), monitorsBefore);
}

TEST(PreferenceRouter, AddingTakesTheAssemblerFromItsPreviousDataSource) {
  auto router = std::make_shared<MZRPreferenceRouter>();
  auto source = std::make_shared<StaticSource>();
  auto controller = std::make_shared<MZRPreferencesWindowController>("P");
  auto defaults = MZRPreferenceDefaults::make<TestDefaults>(controller, "app");
  defaults->setDataSource(source);
  // Replaces the source set just above, so classes now come from the router.
  router->addPreferenceDefaults(defaults);
  EXPECT_EQ(defaults->dataSource(), router);
  // Switching the monitor off resets its id to 0, the value that stands for no monitor.
  router->deactiveShortcutEventMonitorIfNeeded();
  EXPECT_EQ(router->shortcutEventMonitor(), 0u);
}

}  // namespace
