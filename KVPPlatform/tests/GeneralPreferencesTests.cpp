// The General preference page: the category list laid out from the table, the controls bound to the
// stored values, the all/video/audio/reset choices, the master switch against a recording desktop, the
// hidden section of channel 1, and folding with the header row that floats while scrolled past.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/System/KVPPreferenceSystemViewController.h"
#include "KVPPlatform/GUIs/Preferences/System/MZRLaunchServicesWrapper.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace {

// The desktop's default viewers: every extension "<x>" is of type "mime/<x>" and can also be opened by
// "other.desktop"; the log lists which application each change made the default.
class Desktop : public MZRLaunchServicesWrapper::Backend {
 public:
  std::optional<std::string> mimeTypeForExtension(const std::string& extension) override {
    return "mime/" + extension;
  }
  // Lists the current default first and then the two known applications without repeating it. With
  // "other.desktop" as default the result is other.desktop, then this application; with no default
  // it is this application, then other.desktop.
  std::vector<std::string> handlersForMimeType(const std::string& mimeType) override {
    std::vector<std::string> handlers;
    if (auto current = defaultHandlerForMimeType(mimeType)) {
      handlers.push_back(*current);
    }
    for (const auto& app : {MZRLaunchServicesWrapper::myDesktopId(), std::string("other.desktop")}) {
      // Comparing with the front is enough, because the current default is the one name that could
      // occur twice.
      if (handlers.empty() || handlers.front() != app) {
        handlers.push_back(app);
      }
    }
    return handlers;
  }
  std::optional<std::string> defaultHandlerForMimeType(const std::string& mimeType) override {
    auto it = defaults.find(mimeType);
    return it == defaults.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool setDefaultHandler(const std::string& mimeType, const std::string& desktopId) override {
    // Dropping the five characters of "mime/" turns "mime/mkv" into "mkv". The sign is "+" when
    // this application becomes the default and "-" when any other one does.
    log.push_back(mimeType.substr(5) + (desktopId == MZRLaunchServicesWrapper::myDesktopId() ? "+" : "-"));
    defaults[mimeType] = desktopId;
    return true;
  }

  std::map<std::string, std::string> defaults;
  std::vector<std::string> log;
};

// The name is a bare pointer, so the string behind it must live until table() has copied it into a
// value.
struct Ext {
  const char* name;
  int type;
  bool selected;
};

// Builds the same shape as the shipped table. Each entry starts as not valid, so a registration in
// a test comes from the page or the list and not from the table.
pal::Value table(const std::vector<std::pair<std::string, std::vector<Ext>>>& categories) {
  pal::Array list;
  for (const auto& [title, exts] : categories) {
    pal::Array items;
    for (const auto& e : exts) {
      items.push_back(pal::Value(pal::Dictionary{{"name", pal::Value(e.name)},
                                                 {"type", pal::Value(e.type)},
                                                 {"selected", pal::Value(e.selected)},
                                                 {"valid", pal::Value(false)}}));
    }
    list.push_back(pal::Value(
        pal::Dictionary{{"classifyName", pal::Value(title)}, {"items", pal::Value(std::move(items))}}));
  }
  return pal::Value(std::move(list));
}

// A page whose application belongs to the given channel.
class ChannelPage : public KVPPreferenceSystemViewController {
 public:
  // The channel is fixed at construction, so it is in place before load() asks for the view.
  explicit ChannelPage(std::int64_t channel) : channel_(channel) {}

 protected:
  std::int64_t appChannelID() const override { return channel_; }

 private:
  std::int64_t channel_;
};

// Each test has a main bundle of its own with a table of two categories: "Videos" (mp4, mkv ticked, avi
// not) and "Sounds" (mp3 ticked, flac not).
class GeneralPage : public ::testing::Test {
 protected:
  // The table is written before the variable points to its folder, and the recorder is installed
  // before any preference changes. The reset comes last, so the first load in a test builds its
  // list from this table and not from one cached earlier.
  GeneralPage() {
    std::filesystem::create_directories(bundle_.path() / "resources");
    writeTable(table({{"Videos", {{"mp4", 0, true}, {"mkv", 0, true}, {"avi", 0, false}}},
                      {"Sounds", {{"mp3", 1, true}, {"flac", 1, false}}}}));
    if (const char* old = std::getenv(pal::Bundle::kRootEnvironmentVariable)) {
      // Copied into a string before setenv below, which may invalidate the pointer from getenv.
      previousRoot_ = old;
    }
    setenv(pal::Bundle::kRootEnvironmentVariable, bundle_.path().c_str(), 1);
    previousBackend_ = MZRLaunchServicesWrapper::setBackend(desktop_);
    store(KVPPreferenceFileAssociation, pal::Value(false));
    store(KVPPreferenceMinimizeStopPlay, pal::Value(false));
    KVPPlayerSupportFileClassify::resetSupportFile();
  }
  // Undoes the constructor: the reset still runs against the recorder, then the backend and the
  // variable return to what they were. bundle_ is destroyed after this body, when the variable no
  // longer names its folder.
  ~GeneralPage() override {
    KVPPlayerSupportFileClassify::resetSupportFile();
    MZRLaunchServicesWrapper::setBackend(previousBackend_);
    if (previousRoot_) {
      setenv(pal::Bundle::kRootEnvironmentVariable, previousRoot_->c_str(), 1);
    } else {
      unsetenv(pal::Bundle::kRootEnvironmentVariable);
    }
  }

  // A test may replace the table before its first load, since the constructor leaves no list
  // cached. After a load the cached list would hide the change until a reset.
  void writeTable(const pal::Value& value) {
    pal::PropertyList::writeFile(bundle_.path() / "resources" / "KVPSupportFile.plist", value,
                                 pal::PropertyListFormat::Xml);
  }
  // Takes the key first, the reverse of the storage manager's own order.
  static void store(const char* key, pal::Value value) {
    KVPPStorageManager::shared()->setPreferenceValue(value, key);
  }
  static pal::Value stored(const char* key) {
    return KVPPStorageManager::shared()->preferenceValueForKey(key);
  }
  // The stored choice of each extension.
  static std::map<std::string, bool> storedSelection() {
    // Stays empty when nothing is stored, which is the state after a reset until a list is built
    // again.
    std::map<std::string, bool> selection;
    const pal::Value state = stored(KVPPreferenceFileAssociationSupportFiles);
    if (state.isDictionary()) {
      for (const auto& [name, entry] : (*state.asDictionary())) {
        selection[name] = (*entry.asDictionary()).at("selected").boolValue();
      }
    }
    return selection;
  }

  template <class Page = KVPPreferenceSystemViewController, class... Args>
  pal::Ref<Page> load(Args... args) {
    auto page = std::make_shared<Page>(args...);
    // Called for its effect: tests read the controls and their frames as soon as load() returns.
    page->view();
    return page;
  }
  static bool on(const pal::Ref<pal::Button>& button) { return button->state() == pal::CellState::On; }
  // A click on a check box: its state flips, then its action runs.
  static void click(const pal::Ref<pal::Button>& button) {
    button->setState(on(button) ? pal::CellState::Off : pal::CellState::On);
    button->sendAction();
  }
  // Throws for an extension without a check box, so a misspelt name fails the test at once.
  static pal::Ref<pal::Button> box(const KVPPreferenceSystemViewController& page, const std::string& name) {
    return page.fileTypeMapButtons().at(name);
  }
  // Whether the video, audio and all boxes are on.
  static std::vector<bool> choices(const KVPPreferenceSystemViewController& page) {
    return {on(page.videoChoiceButton()), on(page.audioChoiceButton()), on(page.allChoiceButton())};
  }

  testsupport::TempDir bundle_{"general-page-bundle"};
  std::shared_ptr<Desktop> desktop_ = std::make_shared<Desktop>();
  std::shared_ptr<MZRLaunchServicesWrapper::Backend> previousBackend_;
  std::optional<std::string> previousRoot_;
};

}  // namespace

TEST_F(GeneralPage, CategoriesStackFromTheTopInRowsOfFourCheckBoxes) {
  // Eleven boxes fill two rows of four and leave three for the last row, so a partly filled row is
  // covered too.
  std::vector<Ext> eleven;
  static const char* const names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"};
  for (const char* name : names) {
    eleven.push_back({name, 0, true});
  }
  writeTable(table({{"Many", eleven}, {"Few", {{"b0", 1, false}, {"b1", 1, true}}}}));
  auto page = load();

  const auto& categories = page->systemFileView()->subviews();
  ASSERT_EQ(categories.size(), 2u);
  // Laid out from the last category up: the first one ends up on top.
  const pal::Ref<pal::View>& few = categories[0];
  const pal::Ref<pal::View>& many = categories[1];
  // A category is 30 high per row plus 30 more: one row gives 60, and the three rows of "Many"
  // give 120. Stacking starts at 10, so "Many" begins at 10 + 60 = 70 and the whole list is 70 +
  // 120 = 190 high.
  EXPECT_EQ(few->frame(), (pal::Rect{40, 10, 310, 60}));
  EXPECT_EQ(many->frame(), (pal::Rect{40, 70, 310, 120}));
  EXPECT_EQ(page->systemFileView()->frame(), (pal::Rect{0, 9, 480, 190}));

  struct Case {
    std::string name;
    pal::Rect frame;
  };
  // The y axis points up, so the first row has the largest y. Columns are 77 apart, rows 30, and
  // the last row sits at 15. a0 is two rows above it at 15 + 60 = 75; a10, with index 10, falls in
  // row 2 and column 2, which gives 2 * 77 = 154 and 15.
  const std::vector<Case> cases{{"a0", {0, 75, 77, 30}}, {"a3", {231, 75, 77, 30}},
                                {"a4", {0, 45, 77, 30}}, {"a10", {154, 15, 77, 30}},
                                {"b0", {0, 15, 77, 30}}, {"b1", {77, 15, 77, 30}}};
  for (const auto& c : cases) {
    auto button = box(*page, c.name);
    EXPECT_EQ(button->frame(), c.frame) << c.name;
    EXPECT_EQ(button->title(), "*." + c.name);
    // The two maps use different keys: the bare extension finds the button, while the button's
    // title with "*." finds the file type.
    EXPECT_EQ(page->buttonMapFileTypes().at("*." + c.name)->name(), c.name);
    EXPECT_EQ(MZRDataReportResponder::dataReportActionName(button), "选择文件关联");
  }
  EXPECT_TRUE(on(box(*page, "a0")));
  EXPECT_FALSE(on(box(*page, "b0")));
  // Only the unticked audio extension is listed; the video kind has none, so only its box is on.
  EXPECT_EQ(page->unselectedFileTypes().at(1).size(), 1u);
  EXPECT_EQ(choices(*page), (std::vector<bool>{true, false, false}));
}

TEST_F(GeneralPage, CheckBoxesShowAndStoreTheirPreferences) {
  for (bool value : {false, true}) {
    store(KVPPreferenceFileAssociation, pal::Value(value));
    // The two preferences get opposite values, so a control bound to the wrong key would show up
    // in both rounds.
    store(KVPPreferenceMinimizeStopPlay, pal::Value(!value));
    auto page = load();
    EXPECT_EQ(on(page->appBindFileButton()), value);
    EXPECT_EQ(on(page->MinimizePausePlayButton()), !value);
    // The box starts at the opposite of value, so one click stores value.
    click(page->MinimizePausePlayButton());
    EXPECT_EQ(stored(KVPPreferenceMinimizeStopPlay), pal::Value(value));
  }
}

TEST_F(GeneralPage, ChoiceBoxesFollowWhatIsUnticked) {
  auto page = load();
  // avi and flac start unticked.
  EXPECT_EQ(choices(*page), (std::vector<bool>{false, false, false}));
  // avi was the last unticked video extension, so the video box turns on; flac still keeps the
  // audio and all boxes off.
  click(box(*page, "avi"));
  EXPECT_EQ(choices(*page), (std::vector<bool>{true, false, false}));
  click(box(*page, "flac"));
  EXPECT_EQ(choices(*page), (std::vector<bool>{true, true, true}));
  // One unticked video extension clears the video and all boxes but leaves the audio box alone.
  click(box(*page, "mkv"));
  EXPECT_EQ(choices(*page), (std::vector<bool>{false, true, false}));
  click(box(*page, "mkv"));
  EXPECT_EQ(choices(*page), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(storedSelection(),
            (std::map<std::string, bool>{
                {"avi", true}, {"flac", true}, {"mkv", true}, {"mp3", true}, {"mp4", true}}));
}

TEST_F(GeneralPage, KindAndAllBoxesTickAndUntickTheirExtensions) {
  auto page = load();
  // The expected selection and choices describe the page after the step. Steps build on each
  // other, because they share one page.
  struct Step {
    pal::Ref<pal::Button> button;
    bool state;
    std::map<std::string, bool> selection;
    std::vector<bool> choices;
  };
  // Ticking video adds avi to the two already ticked. Unticking audio removes mp3, flac being off
  // already, and leaves the videos alone. The all box then sets all five on, and finally all five
  // off.
  const std::vector<Step> steps{
      {page->videoChoiceButton(),
       true,
       {{"avi", true}, {"flac", false}, {"mkv", true}, {"mp3", true}, {"mp4", true}},
       {true, false, false}},
      {page->audioChoiceButton(),
       false,
       {{"avi", true}, {"flac", false}, {"mkv", true}, {"mp3", false}, {"mp4", true}},
       {true, false, false}},
      {page->allChoiceButton(),
       true,
       {{"avi", true}, {"flac", true}, {"mkv", true}, {"mp3", true}, {"mp4", true}},
       {true, true, true}},
      {page->allChoiceButton(),
       false,
       {{"avi", false}, {"flac", false}, {"mkv", false}, {"mp3", false}, {"mp4", false}},
       {false, false, false}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The state is set directly instead of through click(), which would flip it. At step 1 the
    // audio box is already off because flac is unticked, so a click would tick the sounds instead.
    steps[i].button->setState(steps[i].state ? pal::CellState::On : pal::CellState::Off);
    steps[i].button->sendAction();
    EXPECT_EQ(storedSelection(), steps[i].selection) << "step " << i;
    EXPECT_EQ(choices(*page), steps[i].choices) << "step " << i;
    for (const auto& [name, selected] : steps[i].selection) {
      EXPECT_EQ(on(box(*page, name)), selected) << name << " at step " << i;
    }
  }
  // The choice is kept: a page loaded afterwards (as at the next start) shows everything unticked.
  auto next = load();
  for (const char* name : {"avi", "flac", "mkv", "mp3", "mp4"}) {
    EXPECT_FALSE(on(box(*next, name))) << name;
  }
  // The master switch is off in this test, so none of these changes may reach the desktop.
  EXPECT_TRUE(desktop_->log.empty());
}

TEST_F(GeneralPage, ResetShowsTheTableAgain) {
  auto page = load();
  // Everything is unticked first, so the stored state differs from the table before the reset. The
  // box is already off because of avi and flac; a click would turn it on.
  page->allChoiceButton()->setState(pal::CellState::Off);
  page->allChoiceButton()->sendAction();
  page->resetChoiceButton()->sendAction();
  const std::map<std::string, bool> tableSelection{
      {"avi", false}, {"flac", false}, {"mkv", true}, {"mp3", true}, {"mp4", true}};
  // The complete selection is back in the store, so the page has already built the list again;
  // resetSupportFile alone would leave nothing stored.
  EXPECT_EQ(storedSelection(), tableSelection);
  for (const auto& [name, selected] : tableSelection) {
    EXPECT_EQ(on(box(*page, name)), selected) << name;
  }
  // The lists are keyed by the type number from the table, 0 for the videos and 1 for the sounds.
  // They hold avi and flac again, not the full set unticked above.
  EXPECT_EQ(page->unselectedFileTypes().at(0).size(), 1u);
  EXPECT_EQ(page->unselectedFileTypes().at(1).size(), 1u);
  // Ticking after the reset acts on the rebuilt list, which is what is stored.
  click(box(*page, "avi"));
  EXPECT_TRUE(storedSelection().at("avi"));
}

TEST_F(GeneralPage, MasterSwitchRegistersTheTickedExtensionsAndReleasesThemAll) {
  auto page = load();
  click(page->appBindFileButton());
  EXPECT_EQ(stored(KVPPreferenceFileAssociation), pal::Value(true));
  // The order of the registrations is left open, hence the sorted comparison. A multiset still
  // catches an extension registered twice, which a set would hide.
  EXPECT_EQ(std::multiset<std::string>(desktop_->log.begin(), desktop_->log.end()),
            (std::multiset<std::string>{"mkv+", "mp3+", "mp4+"}));

  // With associations on, a box takes or hands back the role at once.
  desktop_->log.clear();
  // avi starts unticked and mp4 ticked, so these clicks take one role and give up another. Here
  // the order is known from the clicks, so the log is compared as a plain list.
  click(box(*page, "avi"));
  click(box(*page, "mp4"));
  EXPECT_EQ(desktop_->log, (std::vector<std::string>{"avi+", "mp4-"}));

  desktop_->log.clear();
  click(page->appBindFileButton());
  EXPECT_EQ(stored(KVPPreferenceFileAssociation), pal::Value(false));
  // Only roles still held are given up: mp4 was handed back by its own click and must not appear
  // again, and flac was never registered.
  EXPECT_EQ(std::multiset<std::string>(desktop_->log.begin(), desktop_->log.end()),
            (std::multiset<std::string>{"avi-", "mkv-", "mp3-"}));
  // The release must also reach the stored state; a valid flag left true there would claim a role
  // that has been handed over.
  const pal::Value state = stored(KVPPreferenceFileAssociationSupportFiles);
  ASSERT_TRUE(state.isDictionary());
  for (const char* name : {"avi", "flac", "mkv", "mp3", "mp4"}) {
    EXPECT_FALSE((*state.asDictionary()).at(name).asDictionary()->at("valid").boolValue()) << name;
  }

  // On again: only the ticked ones (mp4 was unticked).
  desktop_->log.clear();
  click(page->appBindFileButton());
  EXPECT_EQ(std::multiset<std::string>(desktop_->log.begin(), desktop_->log.end()),
            (std::multiset<std::string>{"avi+", "mkv+", "mp3+"}));
}

TEST_F(GeneralPage, ChannelOneHidesTheAssociationSection) {
  // Both preferences are on, so an empty log below is due to the hidden section and not to a
  // switch that was off.
  store(KVPPreferenceMinimizeStopPlay, pal::Value(true));
  store(KVPPreferenceFileAssociation, pal::Value(true));
  auto page = load<ChannelPage>(1);
  EXPECT_TRUE(page->appBindFileButton()->isHidden());
  EXPECT_TRUE(page->expendView()->isHidden());
  EXPECT_TRUE(page->bindFileLabel()->isHidden());
  EXPECT_EQ(page->systemFileView(), nullptr);
  EXPECT_TRUE(page->fileTypeMapButtons().empty());
  // Without the association section the page shrinks to the height of mainView.
  EXPECT_EQ(page->view()->frame(), (pal::Rect{0, 0, 480, page->mainView()->frame().size.height}));
  EXPECT_TRUE(on(page->MinimizePausePlayButton()));
  EXPECT_TRUE(desktop_->log.empty());
  // Building the list stores its state, so a null value shows that no list was built for this
  // channel.
  EXPECT_TRUE(stored(KVPPreferenceFileAssociationSupportFiles).isNull());

  // Another channel shows the section with all five boxes. This load comes after the log check,
  // because with associations on, building the list registers the ticked extensions.
  auto other = load<ChannelPage>(2);
  EXPECT_FALSE(other->appBindFileButton()->isHidden());
  EXPECT_EQ(other->fileTypeMapButtons().size(), 5u);
}

TEST_F(GeneralPage, UnfoldingShowsTheListBelowAndTheHeaderFloatsWhileScrolledPast) {
  // Ten rows of extensions: a list taller than the scroll view.
  std::vector<std::string> names;
  std::vector<Ext> many;
  for (int i = 0; i < 40; ++i) {
    // All names are in place before the next loop takes their pointers. Adding more afterwards
    // could move the strings and leave the pointers in Ext dangling.
    names.push_back("x" + std::to_string(i));
  }
  for (const auto& name : names) {
    many.push_back({name.c_str(), 0, true});
  }
  writeTable(table({{"Many", many}}));
  auto page = load();
  const pal::Ref<pal::View> main = page->mainView();
  const pal::Ref<MZRColoredView> header = page->unExpendView();
  const double scrollHeight = page->systemFileScrollView()->frame().size.height;
  // Folded: mainView at the top of a document the size of the scroll view, the header hidden.
  EXPECT_EQ(page->documentView()->frame(), page->systemFileScrollView()->frame());
  // The y axis points up, so reaching the document's full height means that mainView touches its
  // top.
  EXPECT_EQ(main->frame().maxY(), scrollHeight);
  EXPECT_TRUE(header->isHidden());
  EXPECT_FALSE(page->expendView()->isHidden());
  // This is the distance from the top of mainView to the top of the header, cut to a whole number.
  EXPECT_EQ(page->floattingHeight(),
            static_cast<std::int64_t>(main->frame().size.height - header->frame().maxY()));

  page->expandButton()->sendAction();
  const double listHeight = page->systemFileView()->frame().size.height;
  // The document grows to hold both parts: the list takes the bottom, and mainView rests on it,
  // starting where the list ends.
  EXPECT_EQ(page->documentView()->frame().size.height, main->frame().size.height + listHeight);
  EXPECT_EQ(main->frame().minY(), listHeight);
  EXPECT_EQ(page->systemFileView()->superview(), page->documentView().get());
  EXPECT_FALSE(header->isHidden());
  EXPECT_TRUE(page->expendView()->isHidden());

  // Scrolled so that the header's place is above the visible top: it floats, pinned to the top.
  pal::ClipView* clip = page->systemFileScrollView()->contentView();
  // The height in the document at which the header's top rests. mainView touches the document's
  // top, so the distance measured inside it can be taken off the document's height.
  const double home =
      page->documentView()->frame().size.height - static_cast<double>(page->floattingHeight());
  // Puts the visible top 20 below the header's resting top. With a document of 600, a floating
  // height of 100 and a scroll view of 300, home is 500, the scroll origin 180 and the visible top
  // 480.
  clip->scrollToPoint({0, home - scrollHeight - 20});
  EXPECT_TRUE(page->isHeaderFloating());
  // While it floats, the header is placed relative to the visible area, so its top equals the
  // scroll view's height whatever the scroll position.
  EXPECT_EQ(header->frame().maxY(), scrollHeight);
  // Scrolled back up: home again, in mainView.
  clip->scrollToPoint({0, page->documentView()->frame().size.height - scrollHeight});
  EXPECT_FALSE(page->isHeaderFloating());
  // Floating moves the header out of mainView, so its return has two parts: the parent is checked
  // here and the position next.
  EXPECT_EQ(header->superview(), main.get());
  EXPECT_EQ(header->frame().maxY(), main->frame().size.height - static_cast<double>(page->floattingHeight()));

  // Folding while it floats puts it back and hides the list.
  clip->scrollToPoint({0, 0});
  // An assertion, because the folding checks below mean nothing unless the header is floating at
  // this point.
  ASSERT_TRUE(page->isHeaderFloating());
  page->collapseButton()->sendAction();
  EXPECT_FALSE(page->isHeaderFloating());
  EXPECT_EQ(header->superview(), main.get());
  // Folding takes the list out of the view tree, whereas the header and expendView are switched by
  // hiding.
  EXPECT_EQ(page->systemFileView()->superview(), nullptr);
  EXPECT_EQ(page->documentView()->frame(), page->systemFileScrollView()->frame());
  EXPECT_TRUE(header->isHidden());
  EXPECT_FALSE(page->expendView()->isHidden());

  // Unfolded again, the header is back at home and floats again once scrolled past.
  page->expandButton()->sendAction();
  // Checked before scrolling, to show that no floating state is left over from before the fold.
  EXPECT_FALSE(page->isHeaderFloating());
  clip->scrollToPoint({0, 0});
  EXPECT_TRUE(page->isHeaderFloating());
}

TEST_F(GeneralPage, ControlsCarryTheirReportNames) {
  auto page = load();
  struct Case {
    // The base type lets the page's view and its buttons share one table.
    pal::Ref<pal::Object> control;
    std::string name;
    // Empty means that the control reports no parent name at all, which differs from reporting an
    // empty string.
    std::optional<std::string> parent;
  };
  const std::vector<Case> cases{
      {page->view(), "通用", "偏好设置"},
      {page->appBindFileButton(), "文件关联格式", "文件关联"},
      {page->MinimizePausePlayButton(), "窗口最小化时暂停视频播放", "最小化"},
      {page->allChoiceButton(), "全选", std::nullopt},
      {page->videoChoiceButton(), "视频", std::nullopt},
      {page->audioChoiceButton(), "音频", std::nullopt},
      {page->resetChoiceButton(), "重置", std::nullopt},
      {page->expandButton(), "选择关联文件", std::nullopt},
  };
  for (const auto& c : cases) {
    // These names are compared as exact text, so rewording one in the page requires the same
    // change in the table above.
    EXPECT_EQ(MZRDataReportResponder::dataReportActionName(c.control), c.name);
    EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(c.control), c.parent) << c.name;
  }
}
