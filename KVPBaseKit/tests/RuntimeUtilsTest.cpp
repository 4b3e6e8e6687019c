/*
 * Checks the exchange of two methods on a class, and the strict subclass test, against small class
 * trees built for the purpose. Every text method added here answers with a fixed text, so running
 * a selector shows which implementation it reaches at that moment. The trees live in the registry
 * that ClassRegistry::shared() hands out, so each test, and each case of the exchange test, uses
 * class names of its own and starts with fresh classes.
 */
#include "KVPBaseKit/Runtime/RuntimeUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "pal/runtime/ClassRegistry.h"
#include "pal/runtime/Runtime.h"

namespace {

using Body = std::string(pal::Object&);

// The receiver is a plain object with no tie to the class. The class whose method should run is
// passed separately, so one helper can ask base, sub and sibling in turn.
std::string run(const pal::Class* cls, const char* selector) {
  pal::Object receiver;
  return pal::runtime::invoke<Body>(cls, selector, receiver);
}

// The text is captured by value because the implementation is run long after this call has
// returned.
pal::Implementation says(std::string text) {
  return pal::Implementation::make<Body>([text](pal::Object&) { return text; });
}

// A base class with two sibling subclasses, registered under names unique to the test.
struct Hierarchy {
  pal::Class* base;
  pal::Class* sub;
  pal::Class* sibling;
};

Hierarchy makeHierarchy(const std::string& prefix) {
  auto& registry = pal::ClassRegistry::shared();
  Hierarchy h;
  h.base = registry.registerClass(prefix + "Base", nullptr);
  h.sub = registry.registerClass(prefix + "Sub", h.base);
  h.sibling = registry.registerClass(prefix + "Sibling", h.base);
  return h;
}

// The four cases cover each way the pair can be spread over sub and base. In FirstOnlyInherited,
// sub answers "base first" and "sub second" before the exchange, and "sub second" and "base first"
// after it.
TEST(RuntimeUtilsTest, ExchangeWhereverTheMethodsAreDefined) {
  struct Case {
    const char* name;
    bool subDefinesFirst;
    bool subDefinesSecond;
  };
  const Case cases[] = {
      {"BothOwn", true, true},
      {"FirstOnlyInherited", false, true},
      {"SecondOnlyInherited", true, false},
      {"BothInherited", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = makeHierarchy(std::string("Swizzle") + c.name);
    h.base->addMethod("first", says("base first"));
    h.base->addMethod("second", says("base second"));
    // Base defines both methods in every case; the flags only decide which of them sub overrides.
    if (c.subDefinesFirst) {
      h.sub->addMethod("first", says("sub first"));
    }
    if (c.subDefinesSecond) {
      h.sub->addMethod("second", says("sub second"));
    }
    // Read before the exchange, because the texts to expect afterwards depend on which class
    // supplies each method in this case.
    const std::string oldFirst = run(h.sub, "first");
    const std::string oldSecond = run(h.sub, "second");

    ASSERT_TRUE(instanceMethodSwizzling(h.sub, "first", "second"));

    EXPECT_EQ(run(h.sub, "first"), oldSecond);
    EXPECT_EQ(run(h.sub, "second"), oldFirst);
    // The class that defines an inherited method, and the other classes below it, keep what they had.
    EXPECT_EQ(run(h.base, "first"), "base first");
    EXPECT_EQ(run(h.base, "second"), "base second");
    EXPECT_EQ(run(h.sibling, "first"), "base first");
    EXPECT_EQ(run(h.sibling, "second"), "base second");

    // Exchanging again puts the class back.
    ASSERT_TRUE(instanceMethodSwizzling(h.sub, "first", "second"));
    EXPECT_EQ(run(h.sub, "first"), oldFirst);
    EXPECT_EQ(run(h.sub, "second"), oldSecond);
  }
}

TEST(RuntimeUtilsTest, RefusesWhatCannotBeExchangedAndChangesNothing) {
  auto h = makeHierarchy("SwizzleRefused");
  h.sub->addMethod("first", says("sub first"));
  // This method exists but returns an int, so the refusal further down is due to the signature and
  // not to a missing method.
  h.sub->addMethod<int(pal::Object&)>("number", [](pal::Object&) { return 7; });

  EXPECT_FALSE(instanceMethodSwizzling(nullptr, "first", "second"));
  EXPECT_FALSE(instanceMethodSwizzling(h.sub, "first", "missing"));
  EXPECT_FALSE(instanceMethodSwizzling(h.sub, "missing", "first"));
  EXPECT_FALSE(instanceMethodSwizzling(h.sub, "first", "number"));  // different signatures

  EXPECT_EQ(run(h.sub, "first"), "sub first");
  // Looks at each class's own methods: a refused call must not leave a "missing" entry on sub, nor
  // copy "first" up to base.
  EXPECT_FALSE(h.sub->ownMethod("missing"));
  EXPECT_FALSE(h.base->ownMethod("first"));
}

// The tree is root above string and number, with mutableString below string. Strict means that a
// class does not count as its own subclass. The relation holds over more than one level, runs in
// one direction only, and is false when either side is null.
TEST(RuntimeUtilsTest, SubclassTestIsStrict) {
  auto& registry = pal::ClassRegistry::shared();
  pal::Class* root = registry.registerClass("SubclassTestObject", nullptr);
  pal::Class* string = registry.registerClass("SubclassTestString", root);
  pal::Class* mutableString = registry.registerClass("SubclassTestMutableString", string);
  pal::Class* number = registry.registerClass("SubclassTestNumber", root);
  struct Case {
    const char* name;
    const pal::Class* cls;
    const pal::Class* superclass;
    bool expected;
  };
  const Case cases[] = {
      {"DirectSuperclass", mutableString, string, true},
      {"SuperclassTwoUp", mutableString, root, true},
      {"ItselfIsNot", string, string, false},
      {"SubclassIsNotSuperclass", string, mutableString, false},
      {"Sibling", number, string, false},
      {"RootHasNoSuperclass", root, string, false},
      {"NullClass", nullptr, string, false},
      {"NullSuperclass", string, nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_subclass_of(c.cls, c.superclass), c.expected) << c.name;
  }
}

}  // namespace
