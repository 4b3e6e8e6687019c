// The usage-report hooks end to end: clicks of menu items, context-menu rows and buttons of each type, menus
// opening, views appearing and the launch each reach a collect server on 127.0.0.1 with exactly the route
// fields the rules give (decrypted with the configured key), and nothing is sent without a collect address.

#include <gtest/gtest.h>

#include <future>

#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCenter.h"
#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"
#include "KVPEngine/DataReport/KVPDataReportClickActionCmd.h"
#include "KVPEngine/tests/DataReportTestSupport.h"
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"
#include "KVPPlatform/DataReport/KVPDataReportUserAction.h"
#include "KVPPlatform/GUIs/Menu/KVPMenuIdentifiers.h"
#include "pal/ui/Button.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"

namespace {

namespace Responder = MZRDataReportResponder;
using Fields = std::map<std::string, std::string>;

// The route fields of a report (empty texts for fields it leaves out).
struct RouteFields {
  std::string first, second, third, fourth, operation;
  bool operator==(const RouteFields&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RouteFields& f) {
  return out << "[" << f.first << " | " << f.second << " | " << f.third << " | " << f.fourth << " | "
             << f.operation << "]";
}
RouteFields routeOf(const Fields& fields) {
  auto field = [&](const char* name) {
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
  };
  return {field("first"), field("second"), field("third"), field("fourth"), field("operation")};
}

pal::Ref<pal::MenuItem> item(const std::string& title, const std::string& identifier = {}) {
  auto made = pal::MenuItem::make(title, [](pal::MenuItem&) {});
  made->setIdentifier(identifier);
  return made;
}

pal::Ref<pal::Menu> submenu(const pal::Ref<pal::Menu>& menu, const pal::Ref<pal::MenuItem>& holder) {
  auto inner = pal::Menu::make(holder->title());
  holder->setSubmenu(inner);
  menu->addItem(holder);
  return inner;
}

class DataReportHooks : public ::testing::Test {
 protected:
  DataReportHooks() : settings(server.host()) {
    KVPDataReportUserAction::setDefaultUserAction(std::make_shared<KVPDataReportUserAction>(pal::Dictionary{
        {MenuIdentifierFileRecentClear, "清除最近打开"}, {"TestMenuIdentifierNamedMenu", "命名菜单"}}));
    KVPDataReportHooks::install();
  }
  ~DataReportHooks() override {
    KVPDataReportHooks::uninstall();
    KVPDataReportUserAction::setDefaultUserAction(nullptr);
  }

  // The route fields of the next report the server receives.
  RouteFields next() {
    const std::size_t index = received++;
    EXPECT_TRUE(server.waitForRequests(received)) << "report " << index << " never arrived";
    return routeOf(server.reportFields(index));
  }
  // Sends a report of its own and waits for it, so that every report sent before it has been sent: then
  // checks that the server got nothing in between.
  void expectNothingSent(const std::string& what) {
    auto marker = std::make_shared<KVPDataReportClickActionCmd>();
    marker->data()->setFirst("marker");
    Responder::sendClickActionWithCmd(nullptr, marker);
    EXPECT_EQ(next().first, "marker") << what << " sent a report";
  }

  reporttest::CollectServer server;
  reporttest::ReportSettings settings;
  std::size_t received = 0;
};

TEST_F(DataReportHooks, MenuItemClicksReportTheRouteThroughTheItemsThatOpenTheirMenus) {
  auto main = pal::Menu::make("主菜单");
  auto file = submenu(main, item("文件"));
  auto open = item("打开…");
  file->addItem(open);
  auto recent = submenu(file, item("最近打开", MenuIdentifierFileRecent));
  auto firstRecent = item("a.mp4");
  auto clear = item("清除", MenuIdentifierFileRecentClear);
  recent->addItem(firstRecent);
  recent->addItem(item("b.mp4"));
  recent->addItem(clear);
  auto play = submenu(main, item("播放"));
  auto captions = submenu(play, item("字幕列表"));
  captions->setIdentifier(MenuIdentifierPlayCaptionList);
  auto caption = item("中文字幕");
  captions->addItem(caption);
  auto audio = submenu(play, item("声道", MenuIdentifierPlayAudioChannel));
  auto track = item("Track 1");
  audio->addItem(track);
  auto named = item("named");
  named->setIdentifier("TestMenuIdentifierNamedMenu");
  main->addItem(named);

  const std::pair<pal::Ref<pal::MenuItem>, RouteFields> cases[] = {
      // No table entries, two levels down: the main menu's title, the opening item, its own title.
      {open, {"主菜单", "文件", "打开…", "打开…", "click"}},
      {firstRecent, {"主菜单", "文件", "最近打开", "点文件播放", "click"}},
      {clear, {"主菜单", "文件", "最近打开", "清除最近打开", "click"}},
      {caption, {"主菜单", "播放", "字幕列表", "选择字幕", "click"}},
      {track, {"主菜单", "播放", "声道", "选择音轨", "click"}},
      // A one-name route reports too.
      {named, {"主菜单", "命名菜单", "", "命名菜单", "click"}},
  };
  for (const auto& [chosen, expected] : cases) {
    ASSERT_TRUE(chosen->performAction());
    EXPECT_EQ(next(), expected) << chosen->title();
  }
  // An action name of the item's own wins over the table and the title.
  Responder::setDataReportActionName(open, "打开文件");
  ASSERT_TRUE(open->performAction());
  EXPECT_EQ(next(), (RouteFields{"主菜单", "文件", "打开文件", "打开文件", "click"}));
}

TEST_F(DataReportHooks, MenusOpeningReportTheirExposure) {
  auto main = pal::Menu::make("主菜单");
  auto a = submenu(main, item("A"));
  auto b = submenu(a, item("B"));
  auto c = submenu(b, item("C"));
  auto d = submenu(c, item("D"));
  // Each report is awaited before the next menu opens: the centre may send them in any order.
  a->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", "A", "", "", "exposure"}));
  // Three names: fourth stays empty; five names: fourth is the fifth.
  b->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", "A", "B", "", "exposure"}));
  d->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", "A", "B", "D", "exposure"}));
}

TEST_F(DataReportHooks, ContextMenuRowsFollowTheMenusParentResponder) {
  auto list = std::make_shared<pal::View>(pal::Rect(0, 0, 100, 100));
  Responder::setDataReportActionName(list, "播放列表");
  auto menu = pal::Menu::make("右键菜单");
  Responder::setParentDataReportResponder(menu, list);
  auto row = item("删除");
  menu->addItem(row);
  menu->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"播放列表", "右键菜单", "", "", "exposure"}));
  ASSERT_TRUE(row->performAction());
  EXPECT_EQ(next(), (RouteFields{"播放列表", "右键菜单", "删除", "删除", "click"}));
}

TEST_F(DataReportHooks, ButtonsReportThroughTheirNamedViewsByType) {
  auto screen = std::make_shared<pal::View>(pal::Rect(0, 0, 200, 200));
  Responder::setDataReportActionParentName(screen, "画面");
  Responder::setDataReportActionName(screen, "旋转");
  auto plain = std::make_shared<pal::View>(pal::Rect(0, 0, 200, 200));  // no names: skipped in the route
  screen->addSubview(plain);
  auto button = std::make_shared<pal::Button>(pal::Rect(0, 0, 50, 20));
  button->setTitle("顺时针90°");
  button->setActionHandler([](pal::Control&) {});
  plain->addSubview(button);
  auto check = std::make_shared<pal::Button>(pal::Rect(0, 30, 50, 20));
  Responder::setDataReportActionName(check, "自动");
  KVPDataReportHooks::setKvpButtonType(*check, KVPDataReportHooks::kCheckBoxButtonType);
  check->setActionHandler([](pal::Control&) {});
  plain->addSubview(check);

  ASSERT_TRUE(button->sendAction());
  EXPECT_EQ(next(), (RouteFields{"画面", "旋转", "顺时针90°", "顺时针90°", "click"}));
  EXPECT_EQ(Responder::dataReportActionName(button), std::optional<std::string>("顺时针90°"));

  EXPECT_EQ(KVPDataReportHooks::kvpButtonType(*button), 0u);
  EXPECT_EQ(KVPDataReportHooks::kvpButtonType(*check), 3u);
  check->setState(pal::CellState::On);
  ASSERT_TRUE(check->sendAction());
  EXPECT_EQ(next(), (RouteFields{"画面", "旋转", "勾选自动", "勾选自动", "click"}));
  check->setState(pal::CellState::Off);
  ASSERT_TRUE(check->sendAction());
  EXPECT_EQ(next(), (RouteFields{"画面", "旋转", "取消勾选自动", "取消勾选自动", "click"}));

  // Neither name nor title: nothing. A titled button in no named view: nothing, but it keeps its title.
  auto blank = std::make_shared<pal::Button>(pal::Rect());
  blank->setTitle("");
  blank->setActionHandler([](pal::Control&) {});
  plain->addSubview(blank);
  ASSERT_TRUE(blank->sendAction());
  auto loose = std::make_shared<pal::Button>(pal::Rect());
  loose->setTitle("孤立");
  loose->setActionHandler([](pal::Control&) {});
  ASSERT_TRUE(loose->sendAction());
  expectNothingSent("a button with fewer than two names");
  EXPECT_EQ(Responder::dataReportActionName(loose), std::optional<std::string>("孤立"));
}

TEST_F(DataReportHooks, ViewControllersAppearingReportTheirNamedViews) {
  class Screen : public pal::ViewController {};
  auto named = std::make_shared<Screen>();
  Responder::setDataReportActionParentName(named->view(), "声音");
  Responder::setDataReportActionName(named->view(), "音轨");
  auto unnamed = std::make_shared<Screen>();
  unnamed->view();
  unnamed->viewDidAppear();
  named->viewDidAppear();
  EXPECT_EQ(next(), (RouteFields{"声音", "音轨", "", "", "exposure"}));
}

TEST_F(DataReportHooks, LaunchSendsAnActivityReportOfTypeOne) {
  KVPDataReportHooks::applicationWillFinishLaunching();
  ASSERT_TRUE(server.waitForRequests(1));
  const Fields fields = server.reportFields(0);
  EXPECT_EQ(fields.at("type"), "1");
  EXPECT_EQ(fields.at("HaduId"), KVPDataReportActiveCmd::kHaduId);
}

TEST(DataReportHooksWithoutAddress, NothingIsSent) {
  reporttest::CollectServer server;
  reporttest::ReportSettings settings("");
  KVPDataReportHooks::install();
  auto main = pal::Menu::make("主菜单");
  auto file = submenu(main, item("文件"));
  auto open = item("打开");
  file->addItem(open);
  file->noteWillOpen();
  open->performAction();
  KVPDataReportHooks::applicationWillFinishLaunching();
  // The centre works in order: once a report of the test's own has been dealt with, so have the others.
  std::promise<pal::Ref<pal::Error>> done;
  MZRDataReportCenter::defaultCenter()->sendDataReportCmd(
      std::make_shared<KVPDataReportClickActionCmd>(),
      [&](const pal::Ref<pal::Error>& error) { done.set_value(error); });
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(future.get()) << "a report without an address is an error";
  KVPDataReportHooks::uninstall();
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
