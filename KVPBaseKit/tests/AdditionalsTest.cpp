#include "KVPBaseKit/Category/Additionals.h"

#include <gtest/gtest.h>

#include "pal/foundation/Error.h"

namespace {

TEST(AdditionalsTest, EqualButDistinctObjectsAreTwoMembers) {
  auto set = Additionals::weakObjectsPointerSet();
  auto first = pal::Error::make("Domain", 1);
  auto second = pal::Error::make("Domain", 1);
  ASSERT_TRUE(first->isEqual(*second));
  EXPECT_TRUE(set->add(first));
  EXPECT_TRUE(set->add(second));
  EXPECT_FALSE(set->add(first));  // already a member
  EXPECT_EQ(set->count(), 2u);
}

TEST(AdditionalsTest, TheSetDoesNotKeepMembersAlive) {
  auto set = Additionals::weakObjectsPointerSet();
  auto member = std::make_shared<pal::Object>();
  std::weak_ptr<pal::Object> watch = member;
  set->add(member);
  member.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(AdditionalsTest, MembersThatDieDropOut) {
  // Which of three members are released before the set is asked, and which stay.
  struct Case {
    const char* name;
    std::vector<bool> released;
  };
  const Case cases[] = {
      {"None", {false, false, false}},
      {"Middle", {false, true, false}},
      {"FirstAndLast", {true, false, true}},
      {"All", {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = Additionals::weakObjectsPointerSet();
    std::vector<pal::Ref<pal::Object>> members;
    for (std::size_t i = 0; i < c.released.size(); ++i) {
      members.push_back(std::make_shared<pal::Object>());
      set->add(members.back());
    }
    std::vector<pal::Ref<pal::Object>> alive;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (c.released[i]) {
        members[i].reset();
      } else {
        alive.push_back(members[i]);
      }
    }
    EXPECT_EQ(set->count(), alive.size());
    EXPECT_EQ(set->allObjects(), alive);
    for (const auto& member : alive) {
      EXPECT_TRUE(set->contains(member));
    }
  }
}

TEST(AdditionalsTest, EverySetIsNew) {
  auto first = Additionals::weakObjectsPointerSet();
  auto second = Additionals::weakObjectsPointerSet();
  auto member = std::make_shared<pal::Object>();
  first->add(member);
  EXPECT_NE(first, second);
  EXPECT_TRUE(second->isEmpty());
}

}  // namespace
