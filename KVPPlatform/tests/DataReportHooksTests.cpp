// The usage-report hooks end to end: clicks of menu items, context-menu rows and buttons of each type, menus
// opening, views appearing and the launch each reach a collect server on 127.0.0.1 with exactly the route
// fields the rules give (decrypted with the configured key), and nothing is sent without a collect address.
// The screens of the effects panel and the playlist name their views and controls as they load, the effects
// lists report their selected row, the player context menu names its rows by class, and the playlist grid's
// menu reports below the screen that holds the grid.

#include <gtest/gtest.h>

#include <future>

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCenter.h"
#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"
#include "KVPEngine/DataReport/KVPDataReportClickActionCmd.h"
#include "KVPEngine/tests/DataReportTestSupport.h"
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"
#include "KVPPlatform/DataReport/KVPDataReportUserAction.h"
#include "KVPPlatform/DataReport/KVPMenuDataReport.h"
#include "KVPPlatform/GUIs/Common/KVPMenuIdentifiers.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerAudioTrackMenuItem.h"
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioTrackSelectionViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectionViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectorCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRateSettingCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRotateSettingCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoColourSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoRatioSettingViewController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewListViewController.h"
#include "KVPPlatform/tests/EffectsPanelTestSupport.h"
#include "KVPPlatform/tests/MainMenuTestSupport.h"
#include "KVPPlatform/tests/PlayerMenuTestSupport.h"
#include "pal/ui/Button.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/Window.h"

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
  for (const auto& menu : {a, b, c, d}) {
    menu->setDelegate(KVPMenuDataReport::shared());
  }
  // Each report is awaited before the next menu opens: the centre may send them in any order.
  a->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", "A", "", "", "exposure"}));
  // Three names: fourth stays empty; five names: fourth is the fifth.
  b->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", "A", "B", "", "exposure"}));
  d->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", "A", "B", "D", "exposure"}));

  // Only a menu whose delegate reports openings reports: none, or one that does not, sends nothing.
  auto plain = submenu(main, item("E"));
  plain->noteWillOpen();
  auto other = submenu(main, item("F"));
  auto unrelated = std::make_shared<pal::View>(pal::Rect());
  other->setDelegate(unrelated);
  other->noteWillOpen();
  expectNothingSent("a menu without a reporting delegate");
}

TEST_F(DataReportHooks, MainMenuLayoutMenusReportThroughTheirDelegates) {
  platformtest::MainMenuFixture f;
  // A menu the player does not change reports through the shared KVPMenuDataReport; a changing one through
  // the main menu that keeps it in step.
  auto product = f.submenu(MenuIdentifierProduct);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->delegate(), KVPMenuDataReport::shared());
  product->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", product->title(), "", "", "exposure"}));
  auto playback = f.submenu(MenuIdentifierPlayback);
  ASSERT_NE(playback, nullptr);
  EXPECT_EQ(playback->delegate(), f.menu);
  playback->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"主菜单", playback->title(), "", "", "exposure"}));
}

TEST_F(DataReportHooks, ContextMenuRowsFollowTheMenusParentResponder) {
  auto list = std::make_shared<pal::View>(pal::Rect(0, 0, 100, 100));
  Responder::setDataReportActionName(list, "播放列表");
  auto menu = pal::Menu::make("右键菜单");
  menu->setDelegate(KVPMenuDataReport::shared());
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

// The effects panel's lists, with rows from what the test gives.
class ListSource : public effectspaneltest::StoringDataSource {
 public:
  std::vector<std::string> contentGravitys() const override { return gravities; }
  std::vector<std::string> gravities;
};

TEST_F(DataReportHooks, ScreensNameTheirViewsAndControlsWhenTheyLoad) {
  auto source = std::make_shared<ListSource>();
  source->subtitles = {"English"};
  auto rotate = std::make_shared<KVPPlayerSettingPlayRotateSettingCellViewController>();
  auto rate = KVPPlayerSettingPlayRateSettingCellViewController::make();
  auto colour = std::make_shared<KVPPlayerSettingVideoColourSettingViewController>();
  auto selector = std::make_shared<KVPPlayerSettingSubtitleSelectorCellViewController>();
  for (KVPPlayerSettingDataSourceHolder* holder : std::initializer_list<KVPPlayerSettingDataSourceHolder*>{
           rotate.get(), rate.get(), colour.get(), selector.get()}) {
    holder->setDataSource(source);
  }
  platformtest::ScriptedStack stack;
  auto playlist = KVPPlaylistViewController::initWithPlayerManager(stack.manager);
  for (const pal::Ref<pal::ViewController>& controller :
       std::initializer_list<pal::Ref<pal::ViewController>>{rotate, rate, colour, selector, playlist}) {
    controller->view();
  }

  // The click each named control reports (the services' rule for sliders, the button rule for buttons).
  const std::pair<pal::View*, RouteFields> clicks[] = {
      {rotate->clockwiseRotateButton(), {"画面", "旋转", "顺时针90°", "顺时针90°", "click"}},
      {rotate->anticlockwiseRotateButton(), {"画面", "旋转", "逆时针90°", "逆时针90°", "click"}},
      {rotate->verticalFlipButton(), {"画面", "旋转", "垂直翻转", "垂直翻转", "click"}},
      {rotate->horizontalFlipButton(), {"画面", "旋转", "水平翻转", "水平翻转", "click"}},
      {rate->playRateSlider(), {"速度", "倍速调节", "", "倍速调节", "click"}},
      {colour->brightnessSlider(), {"画面", "色彩", "亮度", "亮度", "click"}},
      {colour->saturationSlider(), {"画面", "色彩", "饱和度", "饱和度", "click"}},
      {colour->constrastSlider(), {"画面", "色彩", "对比度", "对比度", "click"}},
      {colour->hueSlider(), {"画面", "色彩", "色相", "色相", "click"}},
      {selector->addButton(), {"字幕", "字幕文件", "加载字幕", "加载字幕", "click"}},
      {playlist->addButton().get(), {"初始界面", "播放列表", "打开文件", "打开文件", "click"}},
  };
  for (const auto& [control, expected] : clicks) {
    ASSERT_NE(control, nullptr) << expected;
    Responder::sendClickAction(control->shared_from_this());
    EXPECT_EQ(next(), expected);
  }

  // The screens themselves report when they appear: the playlist page once per appearance (its own
  // appearance handling tells the hooks), the grid on it below it.
  playlist->viewDidAppear();
  EXPECT_EQ(next(), (RouteFields{"初始界面", "", "", "", "exposure"}));
  expectNothingSent("a second report of one appearance");
  playlist->listViewController()->viewDidAppear();
  EXPECT_EQ(next(), (RouteFields{"初始界面", "播放列表", "", "", "exposure"}));
  colour->viewDidAppear();
  EXPECT_EQ(next(), (RouteFields{"画面", "色彩", "", "", "exposure"}));
}

TEST_F(DataReportHooks, AChangedSelectionOfAnEffectsListReportsTheSelectedRow) {
  auto source = std::make_shared<ListSource>();
  source->gravities = {"默认", "铺满", "拉伸"};
  source->audioTracks = {"a", "b", "c"};
  source->subtitles = {"English", "中文"};
  auto ratio = std::make_shared<KVPPlayerSettingVideoRatioSettingViewController>();
  auto tracks = std::make_shared<KVPPlayerSettingAudioTrackSelectionViewController>();
  auto subtitles = std::make_shared<KVPPlayerSettingSubtitleSelectionViewController>();
  ratio->setDataSource(source);
  tracks->setDataSource(source);
  subtitles->setDataSource(source);
  for (const pal::Ref<KVPPlayerSettingSelectionListViewController>& list :
       std::initializer_list<pal::Ref<KVPPlayerSettingSelectionListViewController>>{ratio, tracks,
                                                                                    subtitles}) {
    list->view();
    list->viewWillAppear();
  }
  // Reports travel in parallel requests, so a marker sent now could overtake what the first selections
  // sent: wait for exactly those (the ratio and track lists select their current row as they appear; the
  // subtitle list's rows carry no names) and forget them.
  ASSERT_EQ(ratio->selectedIndex(), 0);
  ASSERT_EQ(tracks->selectedIndex(), 0);
  received += 2;
  ASSERT_TRUE(server.waitForRequests(received)) << "the first selections were not reported";

  const std::tuple<pal::Ref<KVPPlayerSettingSelectionListViewController>, std::int64_t, RouteFields> cases[] =
      {
          {ratio, 2, {"画面", "比例", "拉伸", "拉伸", "click"}},
          {ratio, 1, {"画面", "比例", "铺满", "铺满", "click"}},
          {tracks, 2, {"声音", "音轨", "选择音轨", "选择音轨", "click"}},
      };
  for (const auto& [list, index, expected] : cases) {
    list->setSelectedIndex(index);
    ASSERT_EQ(list->selectedIndex(), index);
    EXPECT_EQ(next(), expected) << list->className() << " " << index;
  }
  // No row selected: nothing. The subtitle list makes its rows anew each time it appears, after its
  // view loaded, so its rows carry no names and report nothing.
  ratio->listView()->deselectAll();
  ASSERT_EQ(ratio->selectedIndex(), -1);
  subtitles->setSelectedIndex(1);
  ASSERT_EQ(subtitles->selectedIndex(), 1);
  expectNothingSent("a list without a selected named row");
}

TEST_F(DataReportHooks, PlayerContextMenuRowsAreNamedByClassAsTheirMenuOpens) {
  platformtest::PlayerMenuScene scene;
  scene.player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey,
                             pal::Array{pal::Value(std::make_shared<ZNPAudioTrackItem>("language:eng")),
                                        pal::Value(std::make_shared<ZNPAudioTrackItem>("language:chi"))});
  scene.player().setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 0);
  // Opens a menu as the desktop host does: its delegate first, then the will-open notice.
  auto open = [](KVPMenuDelegate& delegate, const pal::Ref<pal::Menu>& menu) {
    delegate.menuWillOpen(*menu);
    menu->noteWillOpen();
  };
  const auto top = scene.controller->menu();
  open(*scene.controller, top);
  EXPECT_EQ(next(), (RouteFields{KVPPlayerMenuController::kMenuTitle, "", "", "", "exposure"}));

  const auto play = scene.find("KVPPlayerPlayMenu");
  const auto voice = scene.find("KVPPlayerVoiceMenuItem");
  ASSERT_TRUE(play && voice);
  // Before their menu opened the rows have no report names of their own.
  const auto single = scene.find("KVPPlayerCycleSingleMenuItem")->menuItem();
  EXPECT_EQ(Responder::dataReportActionName(single), std::nullopt);
  open(*play, play->menuItem()->submenu());
  EXPECT_EQ(next(), (RouteFields{KVPPlayerMenuController::kMenuTitle, "", "", "", "exposure"}));
  open(*voice, voice->menuItem()->submenu());
  EXPECT_EQ(next(), (RouteFields{KVPPlayerMenuController::kMenuTitle, "", "", "", "exposure"}));

  // The rows that open submenus and the rows of other classes report the names their looks give them.
  const std::string playTitle = "播放";
  const auto audio = scene.find("KVPPlayerAudioTrackMenuItem");
  ASSERT_TRUE(audio->menuItem()->submenu());
  const auto screenshot = scene.find("KVPPlayerScreenshotMenuItem")->menuItem();
  const std::pair<pal::Ref<pal::MenuItem>, RouteFields> cases[] = {
      {single, {KVPPlayerMenuController::kMenuTitle, playTitle, "播放顺序", "播放顺序", "click"}},
      {scene.find("KVPPlayerCycleRandMenuItem")->menuItem(),
       {KVPPlayerMenuController::kMenuTitle, playTitle, "播放顺序", "播放顺序", "click"}},
      {scene.find("KVPPlayerPlayCycleListMenuItem")->menuItem(),
       {KVPPlayerMenuController::kMenuTitle, playTitle, "播放顺序", "播放顺序", "click"}},
      {scene.find("KVPPlayerSpeedAddMenuItem")->menuItem(),
       {KVPPlayerMenuController::kMenuTitle, playTitle, "倍速", "倍速", "click"}},
      {scene.find("KVPPlayerSpeedSubtractMenuItem")->menuItem(),
       {KVPPlayerMenuController::kMenuTitle, playTitle, "倍速", "倍速", "click"}},
      {scene.find("KVPPlayerSpeedResetMenuItem")->menuItem(),
       {KVPPlayerMenuController::kMenuTitle, playTitle, "倍速", "倍速", "click"}},
      // A row of another class keeps its own name.
      {screenshot, {KVPPlayerMenuController::kMenuTitle, playTitle, "截图", "截图", "click"}},
      {audio->menuItem()->submenu()->items()[1],
       {KVPPlayerMenuController::kMenuTitle, "声音", "音轨", "选择音轨", "click"}},
  };
  for (const auto& [row, expected] : cases) {
    Responder::sendClickAction(row);
    EXPECT_EQ(next(), expected) << row->title();
  }
  // Chosen as the user does, through the application's action dispatch.
  ASSERT_TRUE(single->performAction());
  EXPECT_EQ(next(),
            (RouteFields{KVPPlayerMenuController::kMenuTitle, playTitle, "播放顺序", "播放顺序", "click"}));
}

TEST_F(DataReportHooks, PlaylistGridContextMenuReportsBelowTheScreenHoldingTheGrid) {
  platformtest::ScriptedStack stack;
  auto page = KVPPlaylistViewController::initWithPlayerManager(stack.manager);
  auto window = pal::Window::make({980, 552});
  window->setContentView(page->view());
  const auto& grid = page->listViewController();
  const auto& menu = grid->contextMenu();
  ASSERT_TRUE(menu);
  grid->menuWillOpen(*menu);
  menu->noteWillOpen();
  EXPECT_EQ(next(), (RouteFields{"初始界面", "右键菜单", "", "", "exposure"}));
  EXPECT_EQ(menu->title(), "右键菜单");
  EXPECT_EQ(Responder::parentDataReportResponder(menu), page->view());

  // The clear row is shown with nothing selected; it reports below the menu.
  pal::Ref<pal::MenuItem> clear = menu->items().at(KVPPlaylistViewListViewController::ClearTag);
  Responder::sendClickAction(clear);
  EXPECT_EQ(next(), (RouteFields{"初始界面", "右键菜单", clear->title(), clear->title(), "click"}));
}

TEST(DataReportHooksWithoutAddress, NothingIsSent) {
  reporttest::CollectServer server;
  reporttest::ReportSettings settings("");
  KVPDataReportHooks::install();
  auto main = pal::Menu::make("主菜单");
  auto file = submenu(main, item("文件"));
  auto open = item("打开");
  file->addItem(open);
  file->setDelegate(KVPMenuDataReport::shared());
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
