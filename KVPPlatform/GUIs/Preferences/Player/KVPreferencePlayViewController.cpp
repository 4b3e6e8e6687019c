/*
 * Builds a page of three exclusive radio buttons and three independent check boxes, each bound to
 * a stored preference. loadView creates and places the controls, and viewDidLoad gives the radio
 * buttons their tags and then copies the stored values into the controls. Clicks travel through a
 * small adapter to the page's action methods, which write the preference at once. The radio tags
 * are the stored numbers, so their order is part of the saved format.
 */
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePlayViewController.h"

#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePageControls.h"

namespace Controls = KVPreferencePageControls;

namespace {

constexpr double kPlayPageWidth = 480;
constexpr double kPlayPageHeight = 230;
constexpr double kPlayLeft = 40;
constexpr double kPlayRowWidth = 400;
constexpr double kPlayRowHeight = 22;

// Turns a distance from the page's top into a frame whose origin is at the bottom left. For top 20
// the y is 230 - 20 - 22 = 188; for the last row at 182 it is 26.
pal::Rect row(double top) {
  return {kPlayLeft, kPlayPageHeight - top - kPlayRowHeight, kPlayRowWidth, kPlayRowHeight};
}

using PlayPage = KVPreferencePlayViewController;

// Adapts a member function to the plain function addButton takes, with one instance for each
// action. The downcast holds because loadView passes this page as the owner.
template <void (PlayPage::*Action)(pal::Button&)>
void forwardToPlayPage(pal::Object& owner, pal::Button& sender) {
  (static_cast<PlayPage&>(owner).*Action)(sender);
}

}  // namespace

void KVPreferencePlayViewController::loadView() {
  auto page = std::make_shared<pal::View>(pal::Rect{0, 0, kPlayPageWidth, kPlayPageHeight});
  // The controller must already be owned by a shared pointer here, or shared_from_this throws.
  const auto self = shared_from_this();
  auto radio = [&](double top, const char* key) {
    return Controls::addButton(*page, pal::ButtonType::Radio, row(top), key, self,
                               forwardToPlayPage<&PlayPage::clickWindModeAction>);
  };
  auto check = [&](double top, const char* key, void (*action)(pal::Object&, pal::Button&)) {
    return Controls::addButton(*page, pal::ButtonType::Switch, row(top), key, self, action);
  };
  videoAdaptWindowButton_ = radio(20, "Video Adapt Window");
  windowAdaptVideoButton_ = radio(46, "Window Adapt Video");
  fullSreenButton_ = radio(72, "Auto Full Screen");
  clearListButton_ =
      check(118, "Clear Playlist When Opening New Files", forwardToPlayPage<&PlayPage::clickClearListAction>);
  recordPlayDurationButton_ =
      check(150, "Remember Playback Position", forwardToPlayPage<&PlayPage::clickRecordPlayDurationAction>);
  showPreview_ = check(182, "Progress Thumbnail", forwardToPlayPage<&PlayPage::clickShowPreviewAction>);
  setView(page);
}

void KVPreferencePlayViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  Controls::setReportNames(view(), "播放", "偏好设置");
  Controls::setReportNames(videoAdaptWindowButton(), "视频适应窗口", "视频文件打开时");
  Controls::setReportNames(windowAdaptVideoButton(), "窗口适应视频", "视频文件打开时");
  Controls::setReportNames(fullSreenButton(), "自动全屏", "视频文件打开时");
  Controls::setReportNames(clearListButton(), "打开新文件时清空播放列表", "打开新文件时清空播放列表");
  Controls::setReportNames(recordPlayDurationButton(), "记忆播放进度", "记忆播放进度");
  Controls::setReportNames(showPreview(), "进度缩略图", "进度缩略图");

  const std::vector<pal::Ref<pal::Button>> modes{videoAdaptWindowButton(), windowAdaptVideoButton(),
                                                 fullSreenButton()};
  // Position gives the tag: video adapts 0, window adapts 1, full screen 2. Reordering the list
  // would change what values already stored select. With nothing stored the value is 0, so the
  // first button is on.
  for (std::size_t tag = 0; tag < modes.size(); ++tag) {
    modes[tag]->setTag(static_cast<int>(tag));
  }
  Controls::selectRadioWithTag(modes, Controls::integerPreference(KVPPreferencePlayerWindowMode));
  auto show = [](const pal::Ref<pal::Button>& box, const char* key) {
    box->setState(Controls::booleanPreference(key) ? pal::CellState::On : pal::CellState::Off);
  };
  show(clearListButton(), KVPPreferencePlayerDragFileClearList);
  show(recordPlayDurationButton(), KVPPreferencePlayerRecordEndDuration);
  show(showPreview(), KVPPreferencePlayerSliderShowPreview);
}

void KVPreferencePlayViewController::clickWindModeAction(pal::Button& sender) {
  Controls::setIntegerPreference(KVPPreferencePlayerWindowMode, sender.tag());
  // The three buttons form one group: the chosen one alone stays on.
  Controls::selectRadioWithTag({videoAdaptWindowButton(), windowAdaptVideoButton(), fullSreenButton()},
                               sender.tag());
}

// A check box has already switched state when its action runs, so the new state is what gets
// stored. The other two check boxes work the same way.
void KVPreferencePlayViewController::clickClearListAction(pal::Button& sender) {
  Controls::setBooleanPreference(KVPPreferencePlayerDragFileClearList, sender.state() == pal::CellState::On);
}

void KVPreferencePlayViewController::clickRecordPlayDurationAction(pal::Button& sender) {
  Controls::setBooleanPreference(KVPPreferencePlayerRecordEndDuration, sender.state() == pal::CellState::On);
}

void KVPreferencePlayViewController::clickShowPreviewAction(pal::Button& sender) {
  Controls::setBooleanPreference(KVPPreferencePlayerSliderShowPreview, sender.state() == pal::CellState::On);
}
