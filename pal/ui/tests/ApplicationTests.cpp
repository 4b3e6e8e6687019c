// The application object: the responder chain of named actions, menu validation through the object that
// would perform an item's action, menu delegates, key equivalents, local event monitors and sendEvent.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pal/ui/Application.h"
#include "pal/ui/Window.h"

namespace pal {
namespace {

// Records the actions it performs, from the set it was given, and answers validation from a table.
class Performer : public ActionResponder {
 public:
  // The log is borrowed, not owned, so it must outlive the performer. The fixture's log does,
  // since the performers are made inside test bodies.
  Performer(std::string name, std::vector<std::string> actions, std::vector<std::string>* log)
      : name_(std::move(name)), actions_(std::move(actions)), log_(log) {}
  // Names are compared whole, colon included.
  bool respondsToAction(std::string_view action) const override {
    return std::find(actions_.begin(), actions_.end(), action) != actions_.end();
  }
  // Several performers share one log, so an entry such as "leaf shared:" tells both who acted and
  // in what order.
  void performAction(std::string_view action, Object* sender) override {
    log_->push_back(name_ + " " + std::string(action));
    lastSender = sender;
  }
  // An action missing from the table gives nullopt, which means no opinion and differs from an
  // explicit false. Tests fill the table by action name to switch an item on or off.
  std::optional<bool> validateMenuItem(MenuItem& item) override {
    auto it = enabled.find(item.actionName());
    if (it == enabled.end()) {
      return std::nullopt;
    }
    return it->second;
  }
  std::map<std::string, bool> enabled;
  // A plain pointer kept for identity checks; it does not keep the sender alive.
  Object* lastSender = nullptr;

 private:
  std::string name_;
  std::vector<std::string> actions_;
  std::vector<std::string>* log_;
};

// Being a view as well as a performer lets it stand in a window's view tree, where the chain goes
// from the first responder to its superview. Key codes are recorded and not passed on, so a test
// can see which events got as far as the view.
class PerformingView : public View, public Performer {
 public:
  PerformingView(std::string name, std::vector<std::string> actions, std::vector<std::string>* log)
      : View(Rect{0, 0, 50, 50}), Performer(std::move(name), std::move(actions), log) {}
  bool acceptsFirstResponder() const override { return true; }
  void keyDown(const Event& event) override { keys.push_back(event.keyCode()); }
  std::vector<int> keys;
};

// A performer that is not a view, used where the chain leaves the view tree: as window controller
// and as application delegate.
class PerformingObject : public Object, public Performer {
 public:
  using Performer::Performer;
};

// The application object is shared by the whole process, so its menu, delegate and hook are
// cleared around each test. Windows and event monitors are not reset here: Chain's destructor
// gives up the key and main windows, and a test that adds monitors removes them itself.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app->setMainMenu(nullptr);
    app->setDelegate(nullptr);
    app->setActionHook(nullptr);
  }
  // Hooks capture a test's local variables by reference, so the hook has to go once the body has
  // ended and before another action is sent.
  void TearDown() override { SetUp(); }

  // The character strings are empty, so a match can rest on nothing but the key code and
  // modifiers. The event also has no window until a test or sendEvent gives it one.
  static Event key(std::uint16_t code, unsigned modifiers) {
    return Event::keyEvent(EventType::KeyDown, {}, modifiers, 0, "", "", false, code);
  }

  // Declared before log, but both belong to the fixture and so outlast the Chain a test builds.
  Ref<Application> app = Application::shared();
  std::vector<std::string> log;
};

// A key window whose first responder sits in a container view, a window controller, a main window of its
// own, and the application's delegate; each performs "shared:" and one action only it performs.
struct Chain {
  explicit Chain(std::vector<std::string>* log)
      : leaf(std::make_shared<PerformingView>("leaf", std::vector<std::string>{"shared:", "leaf:"}, log)),
        container(std::make_shared<PerformingView>("container",
                                                   std::vector<std::string>{"shared:", "container:"},
                                                   log)),
        keyController(
            std::make_shared<PerformingObject>("keyController",
                                               std::vector<std::string>{"shared:", "keyController:"},
                                               log)),
        mainView(
            std::make_shared<PerformingView>("mainView", std::vector<std::string>{"shared:", "main:"}, log)),
        delegate(std::make_shared<PerformingObject>("delegate",
                                                    std::vector<std::string>{"shared:", "delegate:"},
                                                    log)) {
    keyWindow->contentView()->addSubview(container);
    container->addSubview(leaf);
    // The leaf is put into the window's tree before it becomes first responder, so the search has
    // a superview, the container, to move on to.
    keyWindow->makeFirstResponder(leaf.get());
    keyWindow->setWindowController(keyController);
    mainWindow->contentView()->addSubview(mainView);
    mainWindow->makeFirstResponder(mainView.get());
    // Main and key are given to different windows, so a test can tell the two parts of the chain
    // apart. Making keyWindow key afterwards must leave mainWindow main, which the first test
    // checks.
    mainWindow->makeMainWindow();
    keyWindow->makeKeyWindow();
    Application::shared()->setDelegate(delegate);
  }
  // Runs while both windows still exist, and leaves the shared application without a key or main
  // window for the next test. Where a test has already resigned them, this is a second call.
  ~Chain() {
    keyWindow->resignKeyWindow();
    mainWindow->resignMainWindow();
  }
  Ref<Window> keyWindow = Window::make({200, 100});
  Ref<Window> mainWindow = Window::make({200, 100});
  Ref<PerformingView> leaf;
  Ref<PerformingView> container;
  Ref<PerformingObject> keyController;
  Ref<PerformingView> mainView;
  Ref<PerformingObject> delegate;
};

TEST_F(ApplicationTest, UntargetedActionsReachTheFirstObjectOfTheChainThatPerformsThem) {
  // The five objects all perform "shared:", so the first action shows who comes first. Each later
  // action has a single performer, which proves that the search passes over those before it.
  Chain chain(&log);
  EXPECT_EQ(app->keyWindow(), chain.keyWindow);
  EXPECT_EQ(app->mainWindow(), chain.mainWindow);
  // Chain order: first responder, its superview, the key window's controller, the main window's first
  // responder, the delegate.
  for (const char* action : {"shared:", "container:", "keyController:", "main:", "delegate:"}) {
    EXPECT_TRUE(app->sendAction(action, nullptr, nullptr)) << action;
  }
  EXPECT_EQ(log,
            (std::vector<std::string>{"leaf shared:", "container container:", "keyController keyController:",
                                      "mainView main:", "delegate delegate:"}));
  // False reports that the whole chain was searched without a performer; an empty action name
  // gives the same answer.
  EXPECT_FALSE(app->sendAction("nobody:", nullptr, nullptr));
  EXPECT_FALSE(app->sendAction("", nullptr, nullptr));
}

TEST_F(ApplicationTest, TargetedActionsGoToTheTargetOnlyAndPassTheHookWithTheirSender) {
  Chain chain(&log);
  std::vector<std::string> hooked;
  // The lambda turns the pointers into text at the time of the call, so one string comparison
  // later covers action, target and sender.
  app->setActionHook([&](std::string_view action, Object* target, Object* sender) {
    hooked.push_back(std::string(action) + (target == chain.delegate.get() ? " to delegate" : " elsewhere") +
                     (sender == chain.container.get() ? " from container" : ""));
  });
  EXPECT_TRUE(app->sendAction("shared:", chain.delegate, chain.container.get()));
  EXPECT_EQ(chain.delegate->lastSender, chain.container.get());
  // A target that does not perform the action is not replaced by the chain.
  EXPECT_FALSE(app->sendAction("leaf:", chain.delegate, nullptr));
  EXPECT_EQ(log, std::vector<std::string>{"delegate shared:"});
  // A single entry also shows that the refused "leaf:" did not reach the hook.
  EXPECT_EQ(hooked, std::vector<std::string>{"shared: to delegate from container"});
}

TEST_F(ApplicationTest, ChainSkipsWindowsThatResignedAndAGoneDelegate) {
  Chain chain(&log);
  // Resigning takes the leaf, the container and the key window's controller out of the search
  // together, so "shared:" falls to the main window's first responder.
  chain.keyWindow->resignKeyWindow();
  EXPECT_EQ(app->keyWindow(), nullptr);
  EXPECT_TRUE(app->sendAction("shared:", nullptr, nullptr));
  EXPECT_EQ(log, std::vector<std::string>{"mainView shared:"});
  chain.mainWindow->resignMainWindow();
  // This drops the last strong reference. The application must hold its delegate weakly: if it
  // kept the object alive, "shared:" would still find a performer and the next check would fail.
  chain.delegate.reset();
  EXPECT_FALSE(app->sendAction("shared:", nullptr, nullptr));
}

TEST_F(ApplicationTest, ValidationAsksThePerformerAndDisablesItemsNobodyPerforms) {
  Chain chain(&log);
  // The container still responds to the action, so the item ends up disabled by its answer and not
  // for want of a performer.
  chain.container->enabled["container:"] = false;
  auto menu = Menu::make("M");
  auto byPerformer = MenuItem::make("a");
  byPerformer->setActionName("container:");
  auto unanswered = MenuItem::make("b");
  unanswered->setActionName("delegate:");  // the delegate does not validate: enabled
  auto orphan = MenuItem::make("c");
  orphan->setActionName("nobody:");
  auto closure = MenuItem::make("d", [](MenuItem&) {});
  // Set to false beforehand because the point is that updateMenu leaves it so; the same goes for
  // holder below.
  closure->setEnabled(false);
  auto display = MenuItem::make("e");
  auto holder = MenuItem::make("f");
  holder->setSubmenu(Menu::make("F"));
  holder->setEnabled(false);
  for (const auto& item : {byPerformer, unanswered, orphan, closure, display, holder}) {
    menu->addItem(item);
  }
  app->updateMenu(*menu);
  EXPECT_FALSE(display->isEnabled());  // does nothing: shown disabled
  EXPECT_FALSE(holder->isEnabled());   // a submenu's item keeps what its menu's delegate set
  EXPECT_FALSE(byPerformer->isEnabled());
  EXPECT_TRUE(unanswered->isEnabled());
  EXPECT_FALSE(orphan->isEnabled());
  EXPECT_FALSE(closure->isEnabled());  // an item with its own function keeps its flag
  // A disabled item refuses to perform.
  EXPECT_FALSE(byPerformer->performAction());
  // Changing the table does not touch the item by itself. Its enabled flag follows at the next
  // updateMenu, so that call has to come before performAction.
  chain.container->enabled["container:"] = true;
  app->updateMenu(*menu);
  EXPECT_TRUE(byPerformer->performAction());
  // One entry for two attempts: the refused one did not get to the container, and validation
  // performed nothing.
  EXPECT_EQ(log, std::vector<std::string>{"container container:"});
  // An action sent from a menu carries the item itself as sender.
  EXPECT_EQ(chain.container->lastSender, byPerformer.get());
}

// Returning false from updateItem ends the round after the current item. With stopAfter at 2,
// index 0 gives 1 < 2 and goes on, index 1 gives 2 < 2 and stops, so exactly two items get a
// title.
class CountingDelegate : public Object, public MenuDelegate {
 public:
  std::optional<std::size_t> numberOfItemsInMenu(Menu&) override { return count; }
  bool updateItem(Menu&, MenuItem& item, std::size_t index) override {
    item.setTitle("row " + std::to_string(index));
    return index + 1 < stopAfter;
  }
  std::optional<std::size_t> count;
  std::size_t stopAfter = 100;
};

TEST_F(ApplicationTest, MenuDelegateSetsTheCountAndUpdatesEachItemUntilItStops) {
  auto delegate = std::make_shared<CountingDelegate>();
  auto menu = Menu::make("M");
  menu->setDelegate(delegate);
  auto first = MenuItem::make("kept");
  menu->addItem(first);
  menu->addItem(MenuItem::make("removed"));
  // The menu holds two items, so a count of 3 makes updateMenu append one with an empty title.
  delegate->count = 3;
  delegate->stopAfter = 2;
  app->updateMenu(*menu);
  ASSERT_EQ(menu->numberOfItems(), 3u);
  EXPECT_EQ(menu->items()[0], first);  // trailing items are the ones added or removed
  EXPECT_EQ(menu->items()[0]->title(), "row 0");
  EXPECT_EQ(menu->items()[1]->title(), "row 1");
  EXPECT_EQ(menu->items()[2]->title(), "");  // the delegate stopped
  // Shrinking from 3 to 1 drops the last two items, among them the one first titled "removed".
  delegate->count = 1;
  app->updateMenu(*menu);
  EXPECT_EQ(menu->numberOfItems(), 1u);
  delegate->count.reset();  // no count: the items stay
  app->updateMenu(*menu);
  EXPECT_EQ(menu->numberOfItems(), 1u);
}

// Puts both equivalents one level down, so a match requires the search to go from the bar into its
// submenu. The items stay reachable as members so that tests can check their flags.
struct KeyMenu {
  explicit KeyMenu(Application& app) {
    auto sub = Menu::make("File");
    prefs->setActionName("delegate:");
    prefs->setKeyEquivalent({43, EventModifierFlagControl, "comma"});
    play->setActionName("shared:");
    play->setKeyEquivalent({49, 0, "space"});
    sub->addItem(prefs);
    sub->addItem(play);
    auto top = MenuItem::make("File");
    top->setSubmenu(sub);
    bar->addItem(top);
    app.setMainMenu(bar);
  }
  Ref<Menu> bar = Menu::make("bar");
  Ref<MenuItem> prefs = MenuItem::make("Preferences");
  Ref<MenuItem> play = MenuItem::make("Play");
};

TEST_F(ApplicationTest, KeyEquivalentsMatchKeyAndModifiersAndAreValidatedBeforeTheyAct) {
  Chain chain(&log);
  KeyMenu menu(*app);
  Event commaWithControl = key(43, EventModifierFlagControl);
  // The item has no target, so both its validation and its action go through the chain and end at
  // the delegate.
  EXPECT_TRUE(app->performKeyEquivalent(commaWithControl));
  EXPECT_EQ(log, std::vector<std::string>{"delegate delegate:"});
  // Another modifier set, or the key alone, is not the equivalent.
  EXPECT_FALSE(app->performKeyEquivalent(key(43, 0)));
  // An additional modifier spoils the match just as a missing one does.
  EXPECT_FALSE(app->performKeyEquivalent(key(43, EventModifierFlagControl | EventModifierFlagShift)));
  // Caps Lock and the numeric-pad flag do not matter.
  EXPECT_TRUE(app->performKeyEquivalent(key(43, EventModifierFlagControl | EventModifierFlagCapsLock)));
  // An item its performer disables is refused from the keyboard, and validation leaves it disabled.
  chain.delegate->enabled["delegate:"] = false;
  EXPECT_FALSE(app->performKeyEquivalent(commaWithControl));
  EXPECT_FALSE(menu.prefs->isEnabled());
  // The two entries come from Control alone and Control with Caps Lock; the three refused presses
  // added none.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(ApplicationTest, PlainKeyEquivalentsActOnlyForTheMainWindow) {
  Chain chain(&log);
  KeyMenu menu(*app);
  Event space = key(49, 0);
  // The event's own window decides here: the key window is not the main one, so an equivalent
  // without modifiers is refused.
  space.setWindow(chain.keyWindow.get());
  EXPECT_FALSE(app->performKeyEquivalent(space));
  space.setWindow(chain.mainWindow.get());
  EXPECT_TRUE(app->performKeyEquivalent(space));
  // The event came from the main window, yet the action still starts at the key window's first
  // responder, so the leaf performs it and not mainView.
  EXPECT_EQ(log, std::vector<std::string>{"leaf shared:"});
}

TEST_F(ApplicationTest, SendEventRunsMonitorsThenKeyEquivalentsThenTheWindow) {
  Chain chain(&log);
  KeyMenu menu(*app);
  std::vector<std::string> seen;
  // The mask has one bit per event type, at the position of the type's value. A monitor's result
  // is what travels on: an event continues, nullopt ends its delivery.
  auto first = app->addLocalMonitorForEvents(1ull << static_cast<unsigned>(EventType::KeyDown),
                                             [&](const Event& event) -> std::optional<Event> {
                                               seen.push_back("monitor " + std::to_string(event.keyCode()));
                                               // The events are built without a window, so
                                               // sendEvent has to fill it in before the monitors
                                               // run.
                                               EXPECT_EQ(event.window(), chain.keyWindow.get());
                                               if (event.keyCode() == 1) {
                                                 return std::nullopt;  // swallowed
                                               }
                                               return event;
                                             });
  // Its mask leaves out key events, so "mouse monitor" must not turn up in the list.
  auto mouseOnly = app->addLocalMonitorForEvents(1ull << static_cast<unsigned>(EventType::LeftMouseDown),
                                                 [&](const Event& event) -> std::optional<Event> {
                                                   seen.push_back("mouse monitor");
                                                   return event;
                                                 });
  EXPECT_NE(first, 0u);
  app->sendEvent(*chain.keyWindow, key(43, EventModifierFlagControl));  // taken by the menu
  app->sendEvent(*chain.keyWindow, key(1, 0));                          // swallowed by the monitor
  app->sendEvent(*chain.keyWindow, key(2, 0));                          // reaches the first responder
  // Key 43 is listed although the menu takes it, which shows that monitors come before key
  // equivalents.
  EXPECT_EQ(seen, (std::vector<std::string>{"monitor 43", "monitor 1", "monitor 2"}));
  EXPECT_EQ(log, std::vector<std::string>{"delegate delegate:"});
  EXPECT_EQ(chain.leaf->keys, std::vector<int>{2});
  const std::size_t before = app->monitorCount();
  // The monitors capture this test's locals by reference and the application outlives the test, so
  // they must be removed before the body ends.
  app->removeMonitor(first);
  app->removeMonitor(mouseOnly);
  app->removeMonitor(12345);  // unknown: ignored
  // Compared with the earlier count and not with zero, since the shared application may hold other
  // monitors. The unknown id must not lower it.
  EXPECT_EQ(app->monitorCount(), before - 2);
}

}  // namespace
}  // namespace pal
