// The report responder: click routes through names and parent links, and the click and exposure reports
// they make, as the collect server receives them; and overrides that a class supplies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCenter.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/tests/DataReportTestSupport.h"
#include "pal/runtime/ClassRegistry.h"

namespace {

namespace R = MZRDataReportResponder;
using Objects = std::vector<pal::Ref<pal::Object>>;

// An absent name skips its setter altogether, which differs from passing an empty string: the list
// test below uses "" to show that an empty name is set but adds nothing to a route.
pal::Ref<pal::Object> responder(std::optional<std::string> parentName, std::optional<std::string> name) {
  auto object = std::make_shared<pal::Object>();
  if (parentName) {
    R::setDataReportActionParentName(object, parentName);
  }
  if (name) {
    R::setDataReportActionName(object, name);
  }
  return object;
}

// The four name fields of one report; the defaulted comparison lets a single check cover all of
// them.
struct Sent {
  std::string first, second, third, fourth;
  bool operator==(const Sent&) const = default;
};

struct Case {
  std::string what;
  // Makes the objects (kept alive by the case) and answers the one to act on.
  std::function<pal::Ref<pal::Object>(Objects& keep)> make;
  // No value means that the responder has no route at all, which is distinct from an empty route.
  std::optional<R::Route> route;
  std::optional<Sent> click;     // nothing: no click report
  std::optional<Sent> exposure;  // nothing: no exposure report
};

// Sends a marker report and waits until it and everything sent before it have been answered, then answers
// the reports by operation.
std::multimap<std::string, Sent> collect(reporttest::CollectServer& server, std::size_t expectedBefore) {
  // The marker is an ordinary click command with its operation overwritten, so it travels the same
  // way as the reports under test and can be filtered out by name afterwards.
  auto marker = std::make_shared<KVPDataReportClickActionCmd>();
  marker->data()->setOperation("marker");
  std::promise<void> done;
  MZRDataReportCenter::defaultCenter()->sendDataReportCmd(
      marker, [&](const pal::Ref<pal::Error>&) { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The caller counts just the reports it expects, so one is added for the marker.
  EXPECT_TRUE(server.waitForRequests(expectedBefore + 1));
  // A multimap keeps repeated operations, so a click sent twice gives a count of 2 instead of
  // hiding behind the first.
  std::multimap<std::string, Sent> reports;
  for (std::size_t i = 0; i < server.requests().size(); ++i) {
    auto fields = server.reportFields(i);
    if (fields["operation"] != "marker") {
      // Indexing the map yields an empty string for a field that was not sent, so a missing name
      // and an empty one look alike here.
      reports.emplace(fields["operation"],
                      Sent{fields["first"], fields["second"], fields["third"], fields["fourth"]});
      // Clicks and exposures both go out under the same report id; the operation field tells them
      // apart.
      EXPECT_EQ(fields["HaduId"], "7656");
      EXPECT_EQ(fields["platform"], "0");
      EXPECT_EQ(fields["active_src"], "");
    }
  }
  return reports;
}

// Each case pins the route and both reports made from it. A click needs at least two names: it
// sends the first three and puts the last name in the fourth field, so Menu, Open becomes Menu,
// Open, "", Open. An exposure is sent even for a single name and leaves the fields it has no name
// for empty.
TEST(DataReportResponderTest, RoutesAndTheReportsTheyMake) {
  const std::vector<Case> cases = {
      {"action and parent action names, no parent link", [](Objects&) { return responder("Menu", "Open"); },
       R::Route{"Menu", "Open"}, Sent{"Menu", "Open", "", "Open"}, Sent{"Menu", "Open", "", ""}},
      {"only an action name", [](Objects&) { return responder(std::nullopt, "Open"); }, R::Route{"Open"},
       std::nullopt, Sent{"Open", "", "", ""}},
      {"three levels with both names",
       [](Objects& keep) {
         // The route runs from the root down, parent name before own name at each level, giving
         // six names. The click skips to the last, A3, for its fourth field, while the exposure's
         // fourth field is P3, the fifth name.
         auto root = responder("P1", "A1"), mid = responder("P2", "A2"), leaf = responder("P3", "A3");
         R::setParentDataReportResponder(mid, root);
         R::setParentDataReportResponder(leaf, mid);
         // Parent links do not keep their target alive, so the case must hold root and mid;
         // otherwise they would be gone when this function returns.
         keep = {root, mid};
         return leaf;
       },
       R::Route{"P1", "A1", "P2", "A2", "P3", "A3"}, Sent{"P1", "A1", "P2", "A3"},
       Sent{"P1", "A1", "P2", "P3"}},
      {"route of exactly four names",
       [](Objects& keep) {
         // With four names the click's fourth field is the last name, A2, and the exposure's stays
         // empty.
         auto root = responder("P1", "A1"), leaf = responder("P2", "A2");
         R::setParentDataReportResponder(leaf, root);
         keep = {root};
         return leaf;
       },
       R::Route{"P1", "A1", "P2", "A2"}, Sent{"P1", "A1", "P2", "A2"}, Sent{"P1", "A1", "P2", ""}},
      {"a parent without names passes its own parent's route on",
       [](Objects& keep) {
         // The middle object has no names and no report dictionary of its own, yet the walk must
         // not stop there.
         auto root = responder(std::nullopt, "Root"), mid = std::make_shared<pal::Object>(),
              leaf = responder(std::nullopt, "Leaf");
         R::setParentDataReportResponder(mid, root);
         R::setParentDataReportResponder(leaf, mid);
         keep = {root, mid};
         return leaf;
       },
       R::Route{"Root", "Leaf"}, Sent{"Root", "Leaf", "", "Leaf"}, Sent{"Root", "Leaf", "", ""}},
      {"a parent that has gone",
       [](Objects&) {
         auto leaf = responder("P", "Leaf");
         // The parent is a temporary that dies at the end of this statement, which leaves the leaf
         // with a link to nothing and a route of just its own two names.
         R::setParentDataReportResponder(leaf, responder("Gone", "Away"));
         return leaf;
       },
       R::Route{"P", "Leaf"}, Sent{"P", "Leaf", "", "Leaf"}, Sent{"P", "Leaf", "", ""}},
      {"only another key in the report dictionary",
       [](Objects&) {
         auto object = std::make_shared<pal::Object>();
         // This creates the report dictionary without any name in it. There is no route and so no
         // click, but the exposure still goes out with four empty fields; the next case, with no
         // dictionary, sends neither.
         R::setDataReprotUserInfo(object, kDataReprotActionExtraParameter, "x");
         return object;
       },
       std::nullopt, std::nullopt, Sent{"", "", "", ""}},
      {"no report dictionary at all", [](Objects&) { return std::make_shared<pal::Object>(); }, std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh server for each case keeps reports of an earlier case out of the counts. The
    // settings come second because they need the port the server got.
    reporttest::CollectServer server;
    reporttest::ReportSettings settings(server.host());
    // Declared in the loop body so that the parents outlive both sends, which walk the parent
    // links.
    Objects keep;
    auto object = c.make(keep);
    EXPECT_EQ(R::dataReportClickResponderRoute(object), c.route);
    R::sendClickAction(object);
    R::sendExposureAction(object);
    // The number of expected reports is worked out from the case: 0, 1 or 2 before the marker.
    auto reports = collect(server, (c.click ? 1 : 0) + (c.exposure ? 1 : 0));
    EXPECT_EQ(reports.count("click"), c.click ? 1u : 0u);
    EXPECT_EQ(reports.count("exposure"), c.exposure ? 1u : 0u);
    // A failed count check above does not end the test, so this guards against using the result of
    // a find that found nothing.
    if (c.click && reports.contains("click")) {
      EXPECT_EQ(reports.find("click")->second, *c.click);
    }
    if (c.exposure && reports.contains("exposure")) {
      EXPECT_EQ(reports.find("exposure")->second, *c.exposure);
    }
  }
}

TEST(DataReportResponderTest, NamesComeAndGoAndListsOfRespondersGiveTheirNames) {
  auto object = responder("Parent", "Name");
  EXPECT_TRUE(R::isDataReportResponder(object));
  EXPECT_EQ(R::dataReportActionName(object), "Name");
  EXPECT_EQ(R::dataReportActionParentName(object), "Parent");
  // Passing no value removes the name. The object is still a responder through its parent name,
  // and stops being one when that goes too and its dictionary is empty.
  R::setDataReportActionName(object, std::nullopt);
  EXPECT_TRUE(R::isDataReportResponder(object));
  R::setDataReportActionParentName(object, std::nullopt);
  EXPECT_FALSE(R::isDataReportResponder(object));
  EXPECT_TRUE(R::dataReportUserInfo(object).empty());

  // An empty list gives an empty route, whereas a null responder further down gives no route.
  EXPECT_EQ(R::dataReportClickResponderRouteWithResponders({}), R::Route{});
  // Objects without names and empty names are skipped, so four responders with seven possible
  // places yield A, B, C, D without gaps.
  EXPECT_EQ(
      R::dataReportClickResponderRouteWithResponders({responder("A", "B"), std::make_shared<pal::Object>(),
                                                      responder(std::nullopt, "C"), responder("", "D")}),
      (R::Route{"A", "B", "C", "D"}));
  EXPECT_EQ(R::clickRouteWithReponder(nullptr), std::nullopt);

  auto child = responder(std::nullopt, "Child");
  R::setParentDataReportResponder(child, object);
  EXPECT_EQ(R::parentDataReportResponder(child), object);
  // Setting a null parent clears the link; the object it pointed to is still alive here, so the
  // null result comes from the clearing.
  R::setParentDataReportResponder(child, nullptr);
  EXPECT_EQ(R::parentDataReportResponder(child), nullptr);
}

// A class that finds its parent and builds its route its own way, as views do.
class RoutedView : public pal::Object {
 public:
  // A weak link, so the test has to hold the window for as long as the view is used.
  pal::Weak<pal::Object> superview;
  // Matches the name under which the test registers the class.
  std::string className() const override { return "RoutedView"; }
};

TEST(DataReportResponderTest, ClassOverridesReplaceTheDefaults) {
  auto& registry = pal::ClassRegistry::shared();
  pal::Class* cls = registry.registerClass("RoutedView", nullptr);
  // Ties the C++ type to the registered class, so that the methods added below apply to objects of
  // this type.
  registry.bindType(cls, typeid(RoutedView));
  cls->addMethod<R::ParentSignature>("parentDataReportResponder", [](pal::Object& object) {
    // The cast relies on this method being registered just for the class bound to RoutedView.
    return static_cast<RoutedView&>(object).superview.lock();
  });
  cls->addMethod<R::RouteSignature>("dataReportClickResponderRoute", [](pal::Object& object) {
    // The route takes shared references, so the plain reference is turned back into one; the view
    // must therefore be owned by a shared pointer, as it is below.
    auto self = object.sharedFrom<pal::Object>();
    // The parent is listed first to keep the outside-in order. It is looked up through the general
    // function, which reaches the override above.
    return std::optional(
        R::dataReportClickResponderRouteWithResponders({R::parentDataReportResponder(self), self}));
  });

  reporttest::CollectServer server;
  reporttest::ReportSettings settings(server.host());
  auto window = responder("Window", "Main");
  auto view = std::make_shared<RoutedView>();
  view->superview = window;
  R::setDataReportActionName(view, "Button");
  EXPECT_EQ(R::parentDataReportResponder(view), window);
  EXPECT_EQ(R::dataReportClickResponderRoute(view), (R::Route{"Window", "Main", "Button"}));
  R::sendClickAction(view);
  auto reports = collect(server, 1);
  ASSERT_EQ(reports.count("click"), 1u);
  // The overridden route has three names, so Button fills the third field and, as the last name,
  // the fourth as well.
  EXPECT_EQ(reports.find("click")->second, (Sent{"Window", "Main", "Button", "Button"}));
}

}  // namespace
