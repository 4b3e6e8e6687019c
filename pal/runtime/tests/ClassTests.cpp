/*
 * Exercises the runtime's method tables and its class registry through their public calls. The
 * exchange and method tests mostly build a small Hierarchy, change entries by selector, and read
 * the outcome back with call(), which dispatches from a given Class instead of from the receiver's
 * type. The class tests register classes and check lookup, ancestry, instance making, deferred
 * registration and concurrent use. The tests share one process-wide registry, and registering a
 * known name answers the existing class with whatever methods it has by then, so a test needs
 * class names of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pal/foundation/Exception.h"
#include "pal/runtime/Class.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/runtime/Runtime.h"

namespace {

using pal::Class;
using pal::ClassRegistry;
using pal::Implementation;
using pal::Object;
using pal::runtime::invoke;

using Describe = std::string(Object&);

struct Widget : Object {};
struct FancyWidget : Widget {};
struct PlainFancyWidget : FancyWidget {};  // bound to no class: dispatches as its static type says

// A pair of classes Widget* <- FancyWidget* registered under names unique to the test, with "draw" on the
// base only and the hook "hook_draw" on the subclass, which calls "hook_draw" to reach the original.
struct Hierarchy {
  Class* base;
  Class* sub;
};

// Until its selector is exchanged, the hook on the subclass resolves "hook_draw" to itself and
// would recurse without end. Tests may therefore call "hook_draw" on the subclass, or a "draw"
// that leads to it, only while an exchange is in effect.
Hierarchy makeHierarchy(const std::string& prefix) {
  ClassRegistry& registry = ClassRegistry::shared();
  Class* base = registry.registerClass(prefix + "Widget", nullptr, [] { return std::make_shared<Widget>(); });
  Class* sub =
      registry.registerClass(prefix + "FancyWidget", base, [] { return std::make_shared<FancyWidget>(); });
  base->addMethod<Describe>("draw", [](Object&) { return std::string("base"); });
  // The lookup starts at the captured class, not at self, because call() passes a plain Widget
  // whose type says nothing about the subclass.
  sub->addMethod<Describe>(
      "hook_draw", [sub](Object& self) { return "hook(" + invoke<Describe>(sub, "hook_draw", self) + ")"; });
  return {base, sub};
}

// The receiver is a Widget whatever cls is, so the answer depends only on the entries found from
// cls upwards and no type has to be bound first.
std::string call(const Class* cls, const char* selector) {
  Widget receiver;
  return invoke<Describe>(cls, selector, static_cast<Object&>(receiver));
}

// The exchange that load-time hooks perform: add the original selector with the hook's body; when that
// works the class only inherited it, so the hook's selector gets the original body; otherwise exchange.
void exchangeAsHooksDo(Class* cls, const std::string& original, const std::string& hook) {
  // Both methods are looked up before the first change: once addMethod has succeeded, the original
  // selector on cls would answer the hook's body and the inherited one could no longer be found
  // from here.
  auto originalMethod = cls->instanceMethod(original);
  auto hookMethod = cls->instanceMethod(hook);
  // A failed ASSERT leaves only this helper; the calling test carries on with its own
  // expectations.
  ASSERT_TRUE(originalMethod && hookMethod);
  // addMethod succeeds only when cls has no entry of its own for the selector, so its answer tells
  // an inherited original from an own one.
  if (cls->addMethod(original, hookMethod->implementation)) {
    cls->replaceMethod(hook, originalMethod->implementation);
  } else {
    cls->exchangeImplementations(original, hook);
  }
}

// The manual add-then-replace steps and a direct exchange must leave the same state when the
// subclass merely inherits the original: both entries end up on the subclass and the base keeps
// its own.
TEST(RuntimeExchange, InheritedMethodIsExchangedOnTheSubclassOnly) {
  struct Way {
    const char* name;
    void (*exchange)(Class*);
  };
  const Way ways[] = {
      {"AddThenReplace", [](Class* c) { exchangeAsHooksDo(c, "draw", "hook_draw"); }},
      {"ExchangeDirectly", [](Class* c) { c->exchangeImplementations("draw", "hook_draw"); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // The name of the way is part of the prefix, so the second pass gets fresh classes instead of
    // those the first pass has already exchanged.
    Hierarchy h = makeHierarchy(std::string("Inherited") + way.name);
    Implementation baseDraw = h.base->ownMethod("draw")->implementation;

    way.exchange(h.sub);

    EXPECT_EQ(call(h.base, "draw"), "base");
    EXPECT_TRUE(h.base->ownMethod("draw")->implementation == baseDraw);
    EXPECT_FALSE(h.base->respondsToSelector("hook_draw"));
    // "draw" now runs the hook, which invokes "hook_draw" and reaches the base body: "hook(" +
    // "base" + ")".
    EXPECT_EQ(call(h.sub, "draw"), "hook(base)");
    EXPECT_EQ(call(h.sub, "hook_draw"), "base");
    // The owner shows that the exchange gave the subclass an entry of its own instead of editing
    // the inherited one.
    EXPECT_EQ(h.sub->instanceMethod("draw")->owner, h.sub);
    EXPECT_EQ(h.sub->instanceMethod("hook_draw")->implementation, baseDraw);
  }
}

TEST(RuntimeExchange, CallsThroughAnObjectSeeTheExchange) {
  Hierarchy h = makeHierarchy("ThroughObject");
  // Binding a C++ type to a class lets invoke find the class from the object alone, without a
  // Class argument.
  ClassRegistry::shared().bindType(h.base, typeid(Widget));
  ClassRegistry::shared().bindType(h.sub, typeid(FancyWidget));
  Widget widget;
  FancyWidget fancy;
  PlainFancyWidget plain;

  // Exchanged after the binding, so the calls below must see the entries as they are now, not as
  // they were when the types were bound.
  h.sub->exchangeImplementations("draw", "hook_draw");

  EXPECT_EQ(invoke<Describe>(widget, "draw"), "base");
  EXPECT_EQ(invoke<Describe>(fancy, "draw"), "hook(base)");
  // The dynamic type has no class: the static type it is called as decides.
  EXPECT_EQ(invoke<Describe>(static_cast<FancyWidget&>(plain), "draw"), "hook(base)");
  EXPECT_EQ(invoke<Describe>(static_cast<Widget&>(plain), "draw"), "base");
}

TEST(RuntimeExchange, OwnMethodsAreSwappedAndExchangingBackRestores) {
  Hierarchy h = makeHierarchy("Own");
  // With its own "draw", the subclass makes addMethod fail in exchangeAsHooksDo, which takes the
  // branch that exchanges two own entries.
  h.sub->addMethod<Describe>("draw", [](Object&) { return std::string("sub"); });
  const Implementation subDraw = h.sub->ownMethod("draw")->implementation;
  const Implementation hook = h.sub->ownMethod("hook_draw")->implementation;

  exchangeAsHooksDo(h.sub, "draw", "hook_draw");
  EXPECT_EQ(call(h.sub, "draw"), "hook(sub)");
  EXPECT_EQ(call(h.sub, "hook_draw"), "sub");
  EXPECT_EQ(call(h.base, "draw"), "base");

  // A second exchange of the same pair is its own inverse. From here on "hook_draw" is only
  // compared, not called, since it would invoke itself again.
  h.sub->exchangeImplementations("draw", "hook_draw");
  EXPECT_EQ(call(h.sub, "draw"), "sub");
  EXPECT_TRUE(h.sub->ownMethod("draw")->implementation == subDraw);
  EXPECT_TRUE(h.sub->ownMethod("hook_draw")->implementation == hook);
}

// The mirror case: the subclass owns the original and inherits the hook. The subclass must gain
// its own "hook_draw" holding the "sub" body, while the base entry stays as it was.
TEST(RuntimeExchange, OwnOriginalWithInheritedHookLeavesTheSuperclassAlone) {
  ClassRegistry& registry = ClassRegistry::shared();
  Class* base = registry.registerClass("HookInBaseWidget", nullptr);
  Class* sub = registry.registerClass("HookInBaseFancyWidget", base);
  base->addMethod<Describe>("hook_draw", [](Object&) { return std::string("base-hook"); });
  sub->addMethod<Describe>("draw", [](Object&) { return std::string("sub"); });

  sub->exchangeImplementations("draw", "hook_draw");

  EXPECT_EQ(call(sub, "draw"), "base-hook");
  EXPECT_EQ(call(sub, "hook_draw"), "sub");
  EXPECT_EQ(call(base, "hook_draw"), "base-hook");
}

TEST(RuntimeExchange, RefusesMissingSelectorsAndMismatchedSignaturesWithoutChangingAnything) {
  Hierarchy h = makeHierarchy("Refused");
  h.sub->addMethod<int(Object&)>("count", [](Object&) { return 3; });

  // "draw" is found by inheritance, so the missing second selector alone causes the refusal.
  EXPECT_THROW(h.sub->exchangeImplementations("draw", "missing"), pal::InvalidArgumentException);
  // Both selectors exist here, but "count" answers int and "draw" a string; swapping them would
  // put a body of the wrong type behind each selector.
  EXPECT_THROW(h.sub->exchangeImplementations("draw", "count"), pal::InvalidArgumentException);

  // An exchange that failed halfway could have left a copied "draw" on the subclass, so the
  // absence of an own entry is checked as well as the answer.
  EXPECT_FALSE(h.sub->ownMethod("draw").has_value());
  EXPECT_EQ(call(h.sub, "draw"), "base");
  Widget receiver;
  EXPECT_EQ(invoke<int(Object&)>(h.sub, "count", static_cast<Object&>(receiver)), 3);
}

TEST(RuntimeMethods, AddMethodRefusesAnOwnEntryButMayOverrideAnInheritedOne) {
  Hierarchy h = makeHierarchy("Add");
  EXPECT_FALSE(h.base->addMethod<Describe>("draw", [](Object&) { return std::string("again"); }));
  EXPECT_EQ(call(h.base, "draw"), "base");
  // addMethod reports an empty implementation with false, whereas replaceMethod throws for one.
  EXPECT_FALSE(h.base->addMethod("empty", Implementation()));

  EXPECT_TRUE(h.sub->addMethod<Describe>("draw", [](Object&) { return std::string("override"); }));
  EXPECT_EQ(call(h.sub, "draw"), "override");
  EXPECT_EQ(call(h.base, "draw"), "base");
}

// Replacing answers the entry the class itself had, which lets a caller keep the old body; an
// inherited body is not answered, because nothing on the class was replaced.
TEST(RuntimeMethods, ReplaceMethodAnswersThePreviousOwnEntry) {
  Hierarchy h = makeHierarchy("Replace");
  Implementation original = h.base->ownMethod("draw")->implementation;
  auto replacement = Implementation::make<Describe>([](Object&) { return std::string("new"); });

  EXPECT_TRUE(h.base->replaceMethod("draw", replacement) == original);
  EXPECT_EQ(call(h.base, "draw"), "new");
  // Inherited only: it is added to the subclass and nothing is answered.
  EXPECT_FALSE(h.sub->replaceMethod("draw", original));
  // The subclass received the body saved before the base was changed, so it says "base" while the
  // base now says "new".
  EXPECT_EQ(call(h.sub, "draw"), "base");
  EXPECT_EQ(call(h.base, "draw"), "new");
  EXPECT_THROW(h.base->replaceMethod("draw", Implementation()), pal::InvalidArgumentException);
}

TEST(RuntimeMethods, InvokeReportsUnknownSelectorsAndWrongSignatures) {
  Hierarchy h = makeHierarchy("Invoke");
  Widget receiver;
  EXPECT_THROW(invoke<Describe>(h.sub, "nothing", static_cast<Object&>(receiver)),
               pal::InvalidArgumentException);
  // The selector resolves, but the signature asked for differs from the one it was added with; the
  // call must throw instead of running the body as another type.
  EXPECT_THROW(invoke<int(Object&)>(h.sub, "draw", static_cast<Object&>(receiver)),
               pal::InvalidArgumentException);
  // The cast makes the null a class pointer, so the form of invoke that takes a class is the one
  // under test.
  EXPECT_THROW(invoke<Describe>(static_cast<const Class*>(nullptr), "draw", static_cast<Object&>(receiver)),
               pal::InvalidArgumentException);
  // A type local to this test cannot be bound by any other test, so the object is sure to have no
  // class.
  struct Unbound : Object {};
  Unbound unbound;
  EXPECT_THROW(invoke<Describe>(unbound, "draw"), pal::InvalidArgumentException);
  EXPECT_FALSE(pal::runtime::respondsToSelector(unbound, "draw"));
}

TEST(RuntimeMethods, AnImplementationRunsToItsEndWhenItsEntryIsReplacedDuringTheCall) {
  Class* cls = ClassRegistry::shared().registerClass("SelfReplacing", nullptr);
  // The lambda replaces the entry that holds it while it is still running. Its callable must stay
  // alive until it returns, so the call has to keep its own hold on the implementation.
  cls->addMethod<Describe>("step", [cls](Object&) {
    cls->replaceMethod("step", Implementation::make<Describe>([](Object&) { return std::string("second"); }));
    return std::string("first");
  });
  // The body was chosen before the replacement, so this call still answers "first"; only the next
  // lookup finds "second".
  EXPECT_EQ(call(cls, "step"), "first");
  EXPECT_EQ(call(cls, "step"), "second");
}

TEST(RuntimeClasses, ProperSubclassTestIsStrictAndSubclassTestIsReflexive) {
  ClassRegistry& registry = ClassRegistry::shared();
  Class* root = registry.registerClass("StrictRoot", nullptr);
  Class* middle = registry.registerClass("StrictMiddle", root);
  Class* leaf = registry.registerClass("StrictLeaf", middle);
  Class* other = registry.registerClass("StrictOther", root);
  struct Case {
    Class* a;
    Class* b;
    bool proper;
    bool reflexive;
  };
  // Covers parent, grandparent, the class itself, a descendant, a sibling and null. Only the class
  // compared with itself separates the two tests: not a proper subclass, yet a subclass.
  const Case cases[] = {
      {leaf, middle, true, true},    {leaf, root, true, true},     {middle, middle, false, true},
      {root, root, false, true},     {middle, leaf, false, false}, {other, middle, false, false},
      {leaf, nullptr, false, false}, {root, leaf, false, false},
  };
  for (const Case& c : cases) {
    // A null class has no name to ask for, so the trace spells it out.
    SCOPED_TRACE(c.a->name() + " / " + (c.b ? c.b->name() : "null"));
    EXPECT_EQ(c.a->isProperSubclassOf(c.b), c.proper);
    EXPECT_EQ(c.a->isSubclassOfClass(c.b), c.reflexive);
  }
}

TEST(RuntimeClasses, MakesInstancesByName) {
  ClassRegistry& registry = ClassRegistry::shared();
  Class* base = registry.registerClass("FactoryWidget", nullptr, [] { return std::make_shared<Widget>(); });
  registry.registerClass("FactoryFancyWidget", base, [] { return std::make_shared<FancyWidget>(); });
  // Registered without a factory: the class is known by name, but makeInstance answers null, and
  // the base's factory is not used in its place.
  registry.registerClass("FactoryAbstract", base);

  pal::Ref<Object> made = registry.makeInstance("FactoryFancyWidget");
  ASSERT_NE(made, nullptr);
  // The cast proves that the subclass's own factory ran; the base's would have made a plain
  // Widget.
  EXPECT_NE(std::dynamic_pointer_cast<FancyWidget>(made), nullptr);
  // Both instances are alive during the comparison, so differing pointers mean two objects and not
  // a reused address.
  EXPECT_NE(registry.makeInstance("FactoryWidget"), registry.makeInstance("FactoryWidget"));
  EXPECT_EQ(registry.makeInstance("FactoryAbstract"), nullptr);
  EXPECT_EQ(registry.makeInstance("NoSuchClassAnywhere"), nullptr);
  EXPECT_EQ(registry.classNamed("NoSuchClassAnywhere"), nullptr);
  EXPECT_EQ(registry.classNamed("FactoryWidget"), base);
}

TEST(RuntimeClasses, RegisteringANameAgainIsIdempotentUnlessTheSuperclassDiffers) {
  ClassRegistry& registry = ClassRegistry::shared();
  Class* root = registry.registerClass("AgainRoot", nullptr);
  Class* child = registry.registerClass("AgainChild", root);
  EXPECT_EQ(registry.registerClass("AgainChild", root), child);
  // Null counts as a different superclass, so this is a conflict and not a repeat; the existing
  // link to the root must survive it.
  EXPECT_THROW(registry.registerClass("AgainChild", nullptr), pal::InternalInconsistencyException);
  EXPECT_EQ(child->superclass(), root);

  // Constructed directly, so the registry does not know it; a class may only be hung below a
  // registered one, and the refused name must not stay behind.
  Class unregistered("AgainUnregistered");
  EXPECT_THROW(registry.registerClass("AgainOrphan", &unregistered), pal::InvalidArgumentException);
  EXPECT_EQ(registry.classNamed("AgainOrphan"), nullptr);
}

TEST(RuntimeClasses, ASubclassNamedBeforeItsSuperclassWaitsUntilItIsRegistered) {
  ClassRegistry& registry = ClassRegistry::shared();
  // Registered in reverse order: the leaf waits for the middle, which itself waits for the root,
  // so neither can be looked up yet.
  pal::ClassRegistrar leaf("EarlyLeaf", "EarlyMiddle", [] { return std::make_shared<FancyWidget>(); });
  pal::ClassRegistrar middle("EarlyMiddle", "EarlyRoot");
  EXPECT_EQ(registry.classNamed("EarlyLeaf"), nullptr);
  EXPECT_EQ(registry.classNamed("EarlyMiddle"), nullptr);
  auto waiting = registry.waitingClassNames();
  EXPECT_NE(std::find(waiting.begin(), waiting.end(), "EarlyLeaf"), waiting.end());

  // The root's arrival must release the whole chain in turn: first EarlyMiddle, then EarlyLeaf,
  // whose superclass exists by then.
  pal::ClassRegistrar root("EarlyRoot", "");

  Class* rootClass = registry.classNamed("EarlyRoot");
  Class* leafClass = registry.classNamed("EarlyLeaf");
  ASSERT_NE(leafClass, nullptr);
  EXPECT_EQ(leafClass->superclass(), registry.classNamed("EarlyMiddle"));
  EXPECT_EQ(leafClass->superclass()->superclass(), rootClass);
  // The factory given to the registrar has to survive the wait.
  EXPECT_NE(leafClass->makeInstance(), nullptr);
  waiting = registry.waitingClassNames();
  EXPECT_EQ(std::find(waiting.begin(), waiting.end(), "EarlyLeaf"), waiting.end());
  // Vector equality also checks order: the middle class comes before its own subclass.
  EXPECT_EQ(registry.subclassesOf(rootClass),
            (std::vector<Class*>{registry.classNamed("EarlyMiddle"), leafClass}));
  EXPECT_EQ(registry.directSubclassesOf(rootClass),
            (std::vector<Class*>{registry.classNamed("EarlyMiddle")}));
  EXPECT_TRUE(registry.subclassesOf(leafClass).empty());
}

TEST(RuntimeClasses, ConcurrentRegistrationAndLookupsSeeEveryClassOnce) {
  ClassRegistry& registry = ClassRegistry::shared();
  Class* root = registry.registerClass("ConcurrentRoot", nullptr);
  root->addMethod<int(Object&)>("value", [](Object&) { return 1; });
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::atomic<int> lookupsSeen{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        std::string name = "Concurrent" + std::to_string(t) + "_" + std::to_string(i);
        Class* cls = registry.registerClass(name, root);
        Widget receiver;
        // "value" exists only on the root, so each round also walks the superclass link of a class
        // registered a moment ago, while other threads register more.
        if (registry.classNamed(name) == cls &&
            invoke<int(Object&)>(cls, "value", static_cast<Object&>(receiver)) == 1) {
          ++lookupsSeen;
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(lookupsSeen.load(), kThreads * kPerThread);
  // 4 threads times 50 names make 200 distinct classes; a lost or doubled registration would
  // change the size.
  EXPECT_EQ(registry.subclassesOf(root).size(), static_cast<size_t>(kThreads * kPerThread));
}

}  // namespace
