/*
 * Checks the preference model: items ordered and stacked on a page, pages held by a manager, and
 * the notifications and key-value changes that report it. Test items log the hooks they receive,
 * so a test can show that a hook ran and also that none did. Layout is covered by one
 * parameterised test fed with frames, and manager notifications by a fixture that records each
 * post with the page count at that moment. The order of the recorded entries is part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include "MZRPreferences/MZRPreferenceContainerView.h"
#include "MZRPreferences/MZRPreferenceManager.h"
#include "MZRPreferences/MZRPreferencesConstants.h"
#include "MZRPreferences/tests/PreferenceTestSupport.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/NotificationCenter.h"

namespace {

// The default frame serves tests that look at order, ownership or hooks and not at geometry.
pal::Ref<TestItem> item(const std::string& id, std::uint64_t weight, pal::Rect frame = {0, 0, 100, 40}) {
  return MZRPreferenceItem::make<TestItem>(id, weight, frame);
}

TEST(PreferenceItem, EmptyIdentifierMakesNoItemAndNoManager) {
  EXPECT_EQ(MZRPreferenceItem::make<TestItem>("", 1), nullptr);
  EXPECT_EQ(MZRPreferenceManager::make(""), nullptr);
  auto plain = MZRPreferenceItem::make("x");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->weight(), 0u);
}

TEST(PreferenceItem, EqualityIsByIdentifier) {
  auto a = item("a", 1);
  // The same identifier with another weight, to show that weight takes no part in equality.
  auto a2 = item("a", 9);
  auto b = item("b", 1);
  EXPECT_TRUE(a->isEqual(*a2));
  EXPECT_FALSE(a->isEqual(*b));
  EXPECT_FALSE(a->isEqual(pal::Object()));
}

TEST(PreferenceItem, BaseViewHooksThrowTheMustOverrideText) {
  auto plain = MZRPreferenceItem::make("x");
  try {
    plain->preferenceView();
    // Reached only when nothing was thrown. A plain EXPECT_THROW would not let the test read the
    // exception's name and text.
    FAIL() << "no exception";
  } catch (const pal::Exception& e) {
    EXPECT_EQ(e.name(), pal::kInternalInconsistencyException);
    EXPECT_STREQ(e.what(), "Sub classes MUST overridden this method.");
  }
  EXPECT_THROW(plain->viewAdded(), pal::InternalInconsistencyException);
}

TEST(PreferenceItem, DomainFollowsPageAndManager) {
  auto x = item("x", 1);
  // The same item is read three times as its surroundings grow: x alone, p.x on a page, m.p.x once
  // that page has a manager. The page gets its manager after the item was added, so the domain
  // must follow later changes.
  EXPECT_EQ(x->preferenceDomain(), "x");
  auto p = std::make_shared<MZRPreferenceItemSet>("p");
  p->addPreferenceItem(x);
  EXPECT_EQ(x->preferenceDomain(), "p.x");
  auto m = MZRPreferenceManager::make("m");
  m->addPreferenceSetItem(p);
  EXPECT_EQ(x->preferenceDomain(), "m.p.x");
  // The 0 after viewLoaded also shows that neither adding the item nor describing it has loaded
  // the view.
  EXPECT_NE(x->description().find("<identifier: x><viewLoaded: 0><domain: m.p.x>"), std::string::npos);
}

TEST(PreferenceItemSet, ItemsStandInDescendingWeightEqualWeightsAfterExisting) {
  auto page = std::make_shared<MZRPreferenceItemSet>("p");
  // The items arrive out of order. w200b comes after w200 and must stay behind it, as their
  // weights are equal. The weight of big is the largest 64-bit value; compared as a signed number
  // it would be -1 and sink below w0.
  for (auto& [id, weight] : std::vector<std::pair<std::string, std::uint64_t>>{
           {"w300", 300}, {"w100", 100}, {"w200", 200}, {"w200b", 200}, {"big", ~0ull}, {"w0", 0}}) {
    page->addPreferenceItem(item(id, weight));
  }
  EXPECT_EQ(identifiersOf(page->allItems()),
            (std::vector<std::string>{"big", "w300", "w200", "w200b", "w100", "w0"}));
}

TEST(PreferenceItemSet, PlacedItemIsIgnoredByAnyPageAndNoHookRuns) {
  auto p = std::make_shared<MZRPreferenceItemSet>("p");
  auto q = std::make_shared<MZRPreferenceItemSet>("q");
  auto x = item("x", 1);
  p->addPreferenceItem(x);
  // Drops the entries of the first, accepted add, so whatever the log holds later comes from the
  // adds that must be ignored.
  x->log.clear();
  p->addPreferenceItem(x);
  q->addPreferenceItem(x);
  p->addPreferenceItem(nullptr);
  EXPECT_TRUE(x->log.empty());
  EXPECT_EQ(p->allItems().size(), 1u);
  EXPECT_TRUE(q->allItems().empty());
  // The attempt by q must not have changed the item's owner.
  EXPECT_EQ(x->setItem(), p);
}

TEST(PreferenceItemSet, RemovingTakesTheViewOutAndFreesTheItem) {
  auto p = std::make_shared<MZRPreferenceItemSet>("p");
  auto x = item("x", 1);
  p->addPreferenceItem(x);
  // Reading the page's view lays it out and puts the item's view into it; without this there would
  // be no superview for the removal to clear.
  const auto& view = p->preferenceSetView();
  ASSERT_EQ(x->preferenceView()->superview(), view.get());
  x->log.clear();
  p->removePreferenceItem(x);
  EXPECT_EQ(x->log, (std::vector<std::string>{"willRemove:p", "didRemove:p"}));
  // The item keeps its view after removal; what ends is the view's place in the page.
  EXPECT_EQ(x->preferenceView()->superview(), nullptr);
  EXPECT_EQ(x->setItem(), nullptr);
  EXPECT_TRUE(p->allItems().empty());
  // Not placed any more: a second removal is ignored.
  p->removePreferenceItem(x);
  EXPECT_EQ(x->log.size(), 2u);
}

TEST(PreferenceItemSet, AddingDoesNotLoadAnUnloadedView) {
  auto p = std::make_shared<MZRPreferenceItemSet>("p");
  auto x = item("x", 1);
  p->addPreferenceItem(x);
  // Asks the flag and not the view, so that the check does not depend on reading the view. Both
  // add hooks still run for an item whose view is not loaded.
  EXPECT_FALSE(x->viewLoaded());
  EXPECT_EQ(x->log, (std::vector<std::string>{"willAdd:p", "didAdd:p"}));
}

TEST(PreferenceItemSet, ToolbarItemIsMadeOnceFromTheIdentifier) {
  auto p = std::make_shared<MZRPreferenceItemSet>("General");
  auto toolbarItem = p->toolbarItem();
  EXPECT_EQ(toolbarItem->itemIdentifier(), "General");
  EXPECT_EQ(toolbarItem->label(), "General");
  EXPECT_EQ(toolbarItem->paletteLabel(), "General");
  // Compares pointers: the second read must answer the same object, not an equal one.
  EXPECT_EQ(p->toolbarItem(), toolbarItem);
}

// One page to lay out. frames and expectedY run in parallel, so an item without a view still needs
// an entry in expectedY, though its value is not checked.
struct LayoutCase {
  std::string name;
  std::vector<pal::Rect> frames;  // in weight order, nullopt-like zero-size rect with width -1 means no view
  std::vector<double> expectedY;
  pal::Rect expectedPage;
};

class PreferenceLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PreferenceLayout, StacksViewsFromTheTopKeepingXAndSize) {
  const LayoutCase& c = GetParam();
  auto page = std::make_shared<MZRPreferenceItemSet>("p");
  std::vector<pal::Ref<TestItem>> items;
  // The weight falls by one per item, so the page's order equals the order of the frames. It also
  // makes the identifiers distinct: i1000, i999 and so on.
  std::uint64_t weight = 1000;
  for (const pal::Rect& frame : c.frames) {
    bool hasView = frame.size.width >= 0;
    items.push_back(MZRPreferenceItem::make<TestItem>("i" + std::to_string(weight), weight, frame, hasView));
    page->addPreferenceItem(items.back());
    --weight;
  }
  const auto& view = page->preferenceSetView();
  EXPECT_TRUE(view->isFlipped());
  EXPECT_NE(std::dynamic_pointer_cast<MZRPreferenceContainerView>(view), nullptr);
  // An assertion that stops the test, because the loop below indexes expectedY by item number.
  ASSERT_EQ(items.size(), c.expectedY.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto itemView = items[i]->preferenceView();
    if (!itemView) {
      continue;
    }
    EXPECT_EQ(itemView->superview(), view.get());
    EXPECT_EQ(itemView->autoresizingMask(), 0u);
    // Only y is taken from the expected values; x, width and height must still be those the item's
    // view started with.
    EXPECT_EQ(itemView->frame(), pal::Rect(c.frames[i].origin.x, c.expectedY[i], c.frames[i].size.width,
                                           c.frames[i].size.height))
        << "item " << i;
  }
  EXPECT_EQ(view->frame(), c.expectedPage);
}

// In TwoViews the first view loses its y of 7 and the second starts at 100; the right edges are
// 320 and 400, so the page is 400 wide and 150 high. In ViewlessItemSkipped the third item follows
// the first directly at 30. In WidestByMaxX the narrower view reaches 150 + 100 = 250, past the
// wider one's 200, and so sets the page width.
INSTANTIATE_TEST_SUITE_P(
    Frames,
    PreferenceLayout,
    testing::Values(
        LayoutCase{"TwoViews", {{20, 7, 300, 100}, {0, 0, 400, 50}}, {0, 100}, {0, 0, 400, 150}},
        LayoutCase{"NoItems", {}, {}, {0, 0, 0, 0}},
        LayoutCase{"ViewlessItemSkipped",
                   {{0, 0, 200, 30}, {0, 0, -1, 0}, {10, 0, 50, 20}},
                   {0, 0, 30},
                   {0, 0, 200, 50}},
        LayoutCase{"WidestByMaxX", {{150, 0, 100, 10}, {0, 0, 200, 10}}, {0, 10}, {0, 0, 250, 20}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// The index hooks see skips the viewless item; a did-layout hook that grows the view moves the next one.
class IndexRecordingSet : public MZRPreferenceItemSet {
 public:
  using MZRPreferenceItemSet::MZRPreferenceItemSet;
  void willLayoutPreferenceItem(const pal::Ref<MZRPreferenceItem>& item,
                                pal::View&,
                                long index,
                                double y) override {
    // Records the y offered before placement, which is how the test sees where the next view will
    // go.
    calls.push_back("will " + item->identifier() + " " + std::to_string(index) + " " +
                    std::to_string(int(y)));
  }
  void didLayoutPreferenceItem(const pal::Ref<MZRPreferenceItem>& item,
                               pal::View&,
                               long index,
                               double) override {
    calls.push_back("did " + item->identifier() + " " + std::to_string(index));
    auto view = item->preferenceView();
    // Grows the view after it was placed, so the page must read the height again after this hook
    // and not reuse an earlier one.
    view->setFrameSize(pal::Size{view->frame().size.width, view->frame().size.height + 5});
  }
  std::vector<std::string> calls;
};

TEST(PreferenceLayoutHooks, IndexSkipsViewlessItemsAndDidLayoutGrowthCounts) {
  auto page = std::make_shared<IndexRecordingSet>("p");
  page->addPreferenceItem(MZRPreferenceItem::make<TestItem>("a", 3, pal::Rect(0, 0, 10, 10)));
  // Stands between a and b by weight, so an index that counted it would give b 2 instead of 1.
  page->addPreferenceItem(MZRPreferenceItem::make<TestItem>("none", 2, pal::Rect(), false));
  page->addPreferenceItem(MZRPreferenceItem::make<TestItem>("b", 1, pal::Rect(0, 0, 10, 10)));
  page->preferenceSetView();
  // View a starts at 0 and grows from 10 to 15, so b is offered y 15. It grows to 15 too, which
  // makes the page 30 high.
  EXPECT_EQ(page->calls, (std::vector<std::string>{"will a 0 0", "did a 0", "will b 1 15", "did b 1"}));
  EXPECT_EQ(page->preferenceSetView()->frame(), pal::Rect(0, 0, 10, 30));
  // A later read does not lay out again.
  EXPECT_EQ(page->calls.size(), 4u);
}

// One post as the observer saw it. pagesAtPost is taken during the call, since a count read after
// the test's changes could not tell a post before a change from one after it.
struct Recorded {
  std::string name;
  pal::Ref<pal::Object> object;
  pal::Dictionary userInfo;
  std::size_t pagesAtPost;
};

class ManagerNotifications : public testing::Test {
 protected:
  void SetUp() override {
    manager = MZRPreferenceManager::make("m");
    token =
        pal::NotificationCenter::defaultCenter().addObserver("", manager, [this](const pal::Notification& n) {
          recorded.push_back({n.name, n.object, n.userInfo, manager->allSetItems().size()});
        });
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& r : recorded) {
      result.push_back(r.name);
    }
    return result;
  }

  pal::Ref<MZRPreferenceManager> manager;
  pal::ObservationToken token;
  std::vector<Recorded> recorded;
};

TEST_F(ManagerNotifications, PageNotificationsKeepTheirValuesAndBracketTheChange) {
  auto page = std::make_shared<MZRPreferenceItemSet>("p");
  manager->addPreferenceSetItem(page);
  manager->removePreferenceSetItem(page);
  // Written out as literals instead of the constants, so that a change to a constant's value makes
  // this test fail.
  EXPECT_EQ(names(),
            (std::vector<std::string>{"kMZRPreferenceManagerPreferenceSetItemWillAddNotification",
                                      "kMZRPreferenceManagerPreferenceSetItemDidAddNotification",
                                      "kMZRPreferenceManagerPreferenceSetItemWillRemoveNotification",
                                      "kMZRPreferenceManagerPreferenceSetItemDidRemoveNotification"}));
  std::vector<std::size_t> counts;
  for (const auto& r : recorded) {
    counts.push_back(r.pagesAtPost);
    EXPECT_EQ(r.object, manager);
    ASSERT_EQ(r.userInfo.size(), 1u);
    EXPECT_EQ(r.userInfo.at(kMZRPreferenceManagerNotificationKeyPreferenceSetItem).asObject(), page);
  }
  // Will-add sees no page and did-add one; will-remove still sees that page and did-remove none. A
  // post on the wrong side of its change would shift one of these counts.
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1, 1, 0}));
  EXPECT_EQ(page->manager(), nullptr);
}

TEST_F(ManagerNotifications, ItemNotificationsOnlyForManagedPagesWithBothKeys) {
  auto page = std::make_shared<MZRPreferenceItemSet>("p");
  // The page has no manager yet, so this add must go unreported.
  page->addPreferenceItem(item("early", 1));
  EXPECT_TRUE(recorded.empty());
  manager->addPreferenceSetItem(page);
  // Clears the two posts about the page itself, leaving the list to the item's add and removal.
  recorded.clear();
  auto x = item("x", 2);
  page->addPreferenceItem(x);
  page->removePreferenceItem(x);
  // The uneven leading k is expected: among the item names, did-add alone carries it.
  EXPECT_EQ(names(), (std::vector<std::string>{"MZRPreferenceManagerPreferenceItemWillAddNotification",
                                               "kMZRPreferenceManagerPreferenceItemDidAddNotification",
                                               "MZRPreferenceManagerPreferenceItemWillRemoveNotification",
                                               "MZRPreferenceManagerPreferenceItemDidRemoveNotification"}));
  for (const auto& r : recorded) {
    EXPECT_EQ(r.userInfo.at(kMZRPreferenceManagerNotificationKeyPreferenceSetItem).asObject(), page);
    EXPECT_EQ(r.userInfo.at(kMZRPreferenceManagerNotificationKeyPreferenceItem).asObject(), x);
  }
}

TEST_F(ManagerNotifications, PagesKeepAddOrderIgnoreDuplicatesAndCanReturn) {
  auto a = std::make_shared<MZRPreferenceItemSet>("a");
  auto b = std::make_shared<MZRPreferenceItemSet>("b");
  // b goes in before a, so a manager that sorted by identifier would fail the order check.
  manager->addPreferenceSetItem(b);
  manager->addPreferenceSetItem(a);
  manager->addPreferenceSetItem(a);
  manager->addPreferenceSetItem(nullptr);
  auto other = MZRPreferenceManager::make("other");
  other->addPreferenceSetItem(a);  // already managed: ignored
  EXPECT_EQ(manager->allSetItems(), (std::vector<pal::Ref<MZRPreferenceItemSet>>{b, a}));
  EXPECT_TRUE(other->allSetItems().empty());
  // Removal ends the page's tie to the first manager, which is what lets the other one accept it
  // on the next line.
  manager->removePreferenceSetItem(a);
  other->addPreferenceSetItem(a);
  EXPECT_EQ(a->manager(), other);
  // Two posts each for adding b, adding a and removing a. The ignored adds post nothing, and the
  // add to the other manager is not recorded, since the observer was registered for this one.
  EXPECT_EQ(recorded.size(), 6u);
}

TEST(ManagerObserving, AllSetItemsObserversSeeOneChangePerPageWithOldAndNew) {
  auto manager = MZRPreferenceManager::make("m");
  std::vector<std::pair<std::size_t, std::size_t>> changes;
  auto token = manager->addObserver(
      "allSetItems", pal::KeyValueObservingOptionOld | pal::KeyValueObservingOptionNew,
      [&](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
        // Stores sizes in place of the arrays: a before and after pair is enough to show the
        // direction of a change.
        changes.emplace_back(change.oldValue.asArray()->size(), change.newValue.asArray()->size());
      });
  auto page = std::make_shared<MZRPreferenceItemSet>("p");
  manager->addPreferenceSetItem(page);
  manager->removePreferenceSetItem(page);
  // One entry per call, from 0 to 1 and back to 0; a manager that reported the same change twice
  // would add a third entry.
  EXPECT_EQ(changes, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 0}}));
}

TEST(PreferencesConstants, VersionAndUnpostedSelectionName) {
  EXPECT_EQ(MZRPreferencesVersionNumber, 1.0);
  EXPECT_STREQ(MZRPreferencesVersionString, "@(#)PROGRAM:MZRPreferences  PROJECT:MZRPreferences-1\n");
  EXPECT_STREQ(MZRPreferencesSelectionDidChangeNotification, "MZRPreferencesSelectionDidChangeNotification");
}

TEST(ManagerDescription, ListsPagesAndItems) {
  auto manager = MZRPreferenceManager::make("m");
  auto page = std::make_shared<MZRPreferenceItemSet>("p");
  page->addPreferenceItem(item("x", 1));
  manager->addPreferenceSetItem(page);
  std::string text = manager->description();
  // Looks for the page and item line markers separately and not for the whole text, so other
  // details of the description may change. The domain shows that the item is listed with its page
  // and manager.
  EXPECT_NE(text.find("\n-- "), std::string::npos);
  EXPECT_NE(text.find("---- "), std::string::npos);
  EXPECT_NE(text.find("<domain: m.p.x>"), std::string::npos);
}

}  // namespace
