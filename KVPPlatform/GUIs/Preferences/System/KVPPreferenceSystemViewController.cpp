/*
 * Runs a scrolling settings page whose file-extension section can fold and unfold, and whose
 * header stays pinned at the top while the list scrolls. loadView builds the views, and
 * viewDidLoad puts them in the folded state, measures the header, builds the extension list and
 * then shows the stored values. Clicks change the extension items shared with
 * KVPPlayerSupportFileClassify, update the lists of unticked items from which the All, Video and
 * Audio boxes get their state, and save. Unfolding starts watching the scroll position; folding
 * stops it and puts the header back.
 */
#include "KVPPlatform/GUIs/Preferences/System/KVPPreferenceSystemViewController.h"

#include <algorithm>
#include <cmath>

#include "KVPEngine/AppInfoConfig/KVPConfig.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePageControls.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/ViewNotifications.h"

namespace Controls = KVPreferencePageControls;

namespace {

using SystemPage = KVPPreferenceSystemViewController;

constexpr double kPageWidth = 480;
constexpr double kPageHeight = 300;
// mainView is shorter than the page, so when folded it sits at y 300 - 200 = 100, against the top.
constexpr double kMainHeight = 200;
constexpr double kLeft = 40;
constexpr double kRowWidth = 400;
constexpr double kRowHeight = 22;
// The folded box and the header row share one place at the bottom of mainView, right above the list.
const pal::Rect kSectionFrame{kLeft, 10, kRowWidth, 64};
// Unfolding scrolls so that this much of mainView stays in sight above the list.
constexpr double kUnfoldedMainVisible = 110;
// The finished title, such as "*.mkv" for "mkv", is also the key by which a clicked box finds its
// extension, so both must be made the same way.
constexpr char kBoxTitleFormatPrefix[] = "*.";

const pal::Color& windowBackgroundColor() {
  static const pal::Color color = pal::Color::deviceWhite(0.93);
  return color;
}

template <void (SystemPage::*Action)(pal::Button&)>
void forwardToSystemPage(pal::Object& owner, pal::Button& sender) {
  (static_cast<SystemPage&>(owner).*Action)(sender);
}

bool isOn(const pal::Button& button) {
  return button.state() == pal::CellState::On;
}

pal::CellState stateFor(bool on) {
  return on ? pal::CellState::On : pal::CellState::Off;
}

}  // namespace

void KVPPreferenceSystemViewController::loadView() {
  auto page = std::make_shared<pal::View>(pal::Rect{0, 0, kPageWidth, kPageHeight});
  const auto self = shared_from_this();

  auto scroll = std::make_shared<pal::ScrollView>(page->bounds());
  scroll->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  scroll->setHasVerticalScroller(true);
  scroll->setDrawsBackground(false);
  page->addSubview(scroll);
  systemFileScrollView_ = scroll;

  // mainView is kept alive by the document view once the page has loaded; until then by this function.
  auto main = std::make_shared<pal::View>(pal::Rect{0, 0, kPageWidth, kMainHeight});
  mainView_ = main;
  MinimizePausePlayButton_ = Controls::addButton(
      *main, pal::ButtonType::Switch, {kLeft, 150, kRowWidth, kRowHeight},
      "Pause Video When Window Minimized", self, forwardToSystemPage<&SystemPage::clickMinimizePausePlay>);
  auto label = std::make_shared<pal::TextField>(pal::Rect{kLeft, 112, kRowWidth, 20});
  label->setStringValue(pal::Bundle::mainBundle()->localizedString("File Association", "", ""));
  main->addSubview(label);
  bindFileLabel_ = label;
  appBindFileButton_ =
      Controls::addButton(*main, pal::ButtonType::Switch, {kLeft, 86, kRowWidth, kRowHeight},
                          "Associate File Formats", self, forwardToSystemPage<&SystemPage::clickAppBindFile>);

  // The folded box and the header overlap exactly, so one of them has to be hidden;
  // clickShowFileView and clickHideFileView swap them.
  auto folded = std::make_shared<MZRColoredView>(kSectionFrame);
  main->addSubview(folded);
  expendView_ = folded;
  auto expand = std::make_shared<MZRHoverButton>(pal::Rect{12, 18, 200, 28});
  expand->setTitle(pal::Bundle::mainBundle()->localizedString("Select Associated Files", "", ""));
  expand->setActionHandler(
      [weakPage = pal::Weak<SystemPage>(sharedFrom<SystemPage>())](pal::Control& sender) {
        if (auto page = weakPage.lock()) {
          page->clickShowFileView(&sender);
        }
      });
  folded->addSubview(expand);
  expandButton_ = expand;

  auto header = std::make_shared<MZRColoredView>(kSectionFrame);
  main->addSubview(header);
  unExpendView_ = header;
  // The bordered box goes in first and fills the header, so the buttons added after it lie on top
  // of it.
  auto box = std::make_shared<MZRColoredView>(header->bounds());
  header->addSubview(box);
  unExpendColorView_ = box;
  allChoiceButton_ = Controls::addButton(*header, pal::ButtonType::Switch, {12, 22, 80, kRowHeight}, "All",
                                         self, forwardToSystemPage<&SystemPage::clickAllChoice>);
  videoChoiceButton_ =
      Controls::addButton(*header, pal::ButtonType::Switch, {100, 22, 80, kRowHeight}, "Video", self,
                          forwardToSystemPage<&SystemPage::clickVideoChoiceAction>);
  audioChoiceButton_ =
      Controls::addButton(*header, pal::ButtonType::Switch, {188, 22, 80, kRowHeight}, "Audio", self,
                          forwardToSystemPage<&SystemPage::clickAudioChoiceAction>);
  resetChoiceButton_ =
      Controls::addButton(*header, pal::ButtonType::MomentaryPushIn, {276, 20, 56, 26}, "Reset", self,
                          forwardToSystemPage<&SystemPage::clickResetChoiceAction>);
  // clickHideFileView takes an object pointer so that viewDidLoad can pass null, which does not
  // fit the forwarding template; hence the lambda.
  collapseButton_ = Controls::addButton(*header, pal::ButtonType::MomentaryPushIn, {340, 20, 52, 26}, "Fold",
                                        self, [](pal::Object& owner, pal::Button& sender) {
                                          static_cast<SystemPage&>(owner).clickHideFileView(&sender);
                                        });

  documentView_ = std::make_shared<pal::View>(page->frame());
  // This gives mainView an owner that outlasts the function. documentView_ itself is joined to the
  // scroll view later, in viewDidLoad.
  documentView_->addSubview(main);
  setView(page);
}

void KVPPreferenceSystemViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  setReportNames();

  const pal::Ref<pal::View> main = mainView();
  const pal::Ref<MZRColoredView> header = unExpendView();
  documentView_->setFrame(view()->frame());
  // Folding first gives the document view the scroll view's size and mainView its place at the top
  // before the two are joined. No list exists yet and the header is still in mainView, so the
  // unset floattingHeight_ is not read.
  clickHideFileView(nullptr);
  systemFileScrollView_->setDocumentView(documentView_);
  systemFileScrollView_->contentView()->scrollToPoint(
      {0, documentView_->frame().size.height - systemFileScrollView_->frame().size.height});

  // The distance from mainView's top down to the header's top: 200 - (10 + 64) = 126. It must be
  // taken while the header is in mainView, since pinning changes its frame; the scroll handler and
  // the restoring step both rely on it.
  floattingHeight_ = static_cast<std::int64_t>(main->frame().size.height - header->frame().maxY());

  pal::AttributeDictionary titleAttributes;
  titleAttributes.font = pal::Font::systemFont(12);
  titleAttributes.foregroundColor = pal::Color::blackColor();
  for (long status : {MZRHoverButtonStatusNormal, MZRHoverButtonStatusHover, MZRHoverButtonStatusSelected,
                      MZRHoverButtonStatusPressed}) {
    expandButton()->setTitleAttributes(titleAttributes, status);
  }

  for (const pal::Ref<MZRColoredView>& bordered : {expendView(), unExpendColorView()}) {
    bordered->setCornerRadius(4);
    bordered->setBorderWidth(1);
    bordered->setBorderColor(pal::Color::lightGrayColor());
  }
  // The fill hides the extension boxes that pass beneath the header while it is pinned.
  header->setBackgroundColor(windowBackgroundColor());

  // For channel 1 no list is built: systemFileView_ stays null, the association controls are
  // hidden and the page shrinks to mainView's height.
  if (appChannelID() != 1) {
    loadFileTypeView();
  } else {
    appBindFileButton()->setHidden(true);
    expendView()->setHidden(true);
    bindFileLabel()->setHidden(true);
    view()->setFrame({0, 0, view()->frame().size.width, main->frame().size.height});
  }
  // This comes after the list is built, because the Video, Audio and All states depend on the
  // unticked items collected there.
  initializationWithPreference();
}

void KVPPreferenceSystemViewController::setReportNames() {
  Controls::setReportNames(view(), "通用", "偏好设置");
  Controls::setReportNames(appBindFileButton(), "文件关联格式", "文件关联");
  Controls::setReportNames(MinimizePausePlayButton(), "窗口最小化时暂停视频播放", "最小化");
  MZRDataReportResponder::setDataReportActionName(allChoiceButton(), "全选");
  MZRDataReportResponder::setDataReportActionName(videoChoiceButton(), "视频");
  MZRDataReportResponder::setDataReportActionName(audioChoiceButton(), "音频");
  MZRDataReportResponder::setDataReportActionName(resetChoiceButton(), "重置");
  MZRDataReportResponder::setDataReportActionName(expandButton(), "选择关联文件");
}

std::int64_t KVPPreferenceSystemViewController::appChannelID() const {
  const pal::Ref<MZRAppChannelInfo> info = KVPConfig::appChannelInfo();
  // Without channel information the result is 0, which viewDidLoad treats like the channels that
  // get the list.
  return info ? info->appChannelID() : 0;
}

void KVPPreferenceSystemViewController::loadFileTypeView() {
  systemFileView_ = std::make_shared<pal::View>();
  const pal::Ref<MZRColoredView> box = unExpendColorView();
  // Lines the categories up with the header's box: the header's 40 plus zero offsets in the box
  // and mainView. The conversion needs the box to be inside the page, so the document view must be
  // in the scroll view by now.
  const double x = std::trunc(box->convertRectToView(box->bounds(), view().get()).minX());
  const KVPPlayerSupportFileClassify::Classifies classifies =
      KVPPlayerSupportFileClassify::defaultSupportFile();
  // From the last category to the first, bottom up, so that the first category ends up on top.
  double y = 10;
  for (auto it = classifies.rbegin(); it != classifies.rend(); ++it) {
    pal::Ref<pal::View> classifyView = cotentFileClassifyView(**it);
    classifyView->setFrameOrigin({x, y});
    systemFileView_->addSubview(classifyView);
    y = std::trunc(y + classifyView->frame().size.height);
  }
  // The height is 10 plus the sum of the categories. With its origin at 9 the list reaches 9
  // points into mainView once unfolded, just short of the header, which starts at 10.
  systemFileView_->setFrame({0, 9, view()->frame().size.width, y});
}

pal::Ref<pal::View> KVPPreferenceSystemViewController::cotentFileClassifyView(
    const KVPPlayerSupportFileClassify& classify) {
  const auto& fileTypes = classify.fileTypeItems();
  // Rounds up, so one extension more than a full row opens another row. An empty category has no
  // rows and keeps just the title's height.
  const std::size_t rows = (fileTypes.size() + kClassifyColumns - 1) / kClassifyColumns;
  const double height = kClassifyRowHeight * static_cast<double>(rows) + kClassifyRowHeight;
  auto classifyView = std::make_shared<pal::View>(pal::Rect{0, 0, kClassifyWidth, height});

  const double titleY = height - kClassifyRowHeight;
  auto title = std::make_shared<pal::TextField>(pal::Rect{0, titleY, kClassifyWidth, kClassifyRowHeight});
  title->setStringValue(classify.classifyName());
  title->setDrawsBackground(false);
  classifyView->addSubview(title);

  const double columnWidth = std::trunc(kClassifyWidth / kClassifyColumns);
  const pal::Weak<SystemPage> weakPage = sharedFrom<SystemPage>();
  for (std::size_t i = 0; i < fileTypes.size(); ++i) {
    const pal::Ref<KVPPlayerSupportFileType>& fileType = fileTypes[i];
    const double boxX = static_cast<double>(i % kClassifyColumns) * columnWidth;
    // The index fills a row from left to right, then moves one row down, which lowers y. Since
    // titleY equals the row height times the number of rows, the last row starts at the row height
    // minus 15.
    const double boxY = (titleY - 15) - kClassifyRowHeight * static_cast<double>(i / kClassifyColumns);
    auto box = std::make_shared<pal::Button>(pal::Rect{boxX, boxY, columnWidth, kClassifyRowHeight});
    box->setButtonType(pal::ButtonType::Switch);
    box->setBordered(false);
    box->setTitle(kBoxTitleFormatPrefix + fileType->name());
    box->setState(stateFor(fileType->selected()));
    box->setActionHandler([weakPage](pal::Control& sender) {
      if (auto page = weakPage.lock()) {
        page->clickFileRelevanceAction(static_cast<pal::Button&>(sender));
      }
    });
    Controls::setReportNames(box, "选择文件关联", "文件关联");
    classifyView->addSubview(box);

    // The two maps join box and extension in both directions. If an extension occurs in two
    // categories, the later assignment wins; as the categories are built from last to first, that
    // is the first category's entry. clickResetChoiceAction walks in the same order and so keeps
    // the same winner.
    fileTypeMapButtons_[fileType->name()] = box;
    buttonMapFileTypes_[box->title()] = fileType;
    if (!fileType->selected()) {
      addToUnselectedFileTypes(fileType);
    }
  }
  return classifyView;
}

void KVPPreferenceSystemViewController::initializationWithPreference() {
  appBindFileButton()->setState(stateFor(Controls::booleanPreference(KVPPreferenceFileAssociation)));
  MinimizePausePlayButton()->setState(stateFor(Controls::booleanPreference(KVPPreferenceMinimizeStopPlay)));
  updateChoiceButtonState();
}

// Derives the three summary boxes from the unticked lists, where an empty list means everything of
// that kind is ticked. With one audio extension unticked, Video is on while Audio and All are off.
// With no extensions at all, the three are on.
void KVPPreferenceSystemViewController::updateChoiceButtonState() {
  videoChoiceButton()->setState(stateFor(unSelecteFileTypesWithType(0).empty()));
  audioChoiceButton()->setState(stateFor(unSelecteFileTypesWithType(1).empty()));
  const bool noneUnticked = std::all_of(unselectedFileTypes_.begin(), unselectedFileTypes_.end(),
                                        [](const auto& entry) { return entry.second.empty(); });
  allChoiceButton()->setState(stateFor(noneUnticked));
}

KVPPreferenceSystemViewController::FileTypeList&
KVPPreferenceSystemViewController::unSelecteFileTypesWithType(std::int64_t type) {
  // Asking for a type not seen before adds an empty list for it, which counts as fully ticked.
  // Callers receive the stored list itself, so their changes stay.
  return unselectedFileTypes_[type];
}

void KVPPreferenceSystemViewController::addToUnselectedFileTypes(
    const pal::Ref<KVPPlayerSupportFileType>& fileType) {
  FileTypeList& list = unSelecteFileTypesWithType(fileType->type());
  // An extension is listed once, however often it is unticked.
  if (std::find(list.begin(), list.end(), fileType) == list.end()) {
    list.push_back(fileType);
  }
}

void KVPPreferenceSystemViewController::removeFromUnselectedFileTypes(
    const pal::Ref<KVPPlayerSupportFileType>& fileType) {
  FileTypeList& list = unSelecteFileTypesWithType(fileType->type());
  list.erase(std::remove(list.begin(), list.end(), fileType), list.end());
}

void KVPPreferenceSystemViewController::clickFileRelevanceAction(pal::Button& sender) {
  auto found = buttonMapFileTypes_.find(sender.title());
  if (found == buttonMapFileTypes_.end()) {
    return;
  }
  const pal::Ref<KVPPlayerSupportFileType> fileType = found->second;
  const bool on = isOn(sender);
  // The item is the one in the cached list, so syncPreferencs at the end saves this change without
  // being handed it. setSelected comes before saving because it may also change the item's valid
  // flag.
  fileType->setSelected(on);
  if (on) {
    removeFromUnselectedFileTypes(fileType);
  } else {
    addToUnselectedFileTypes(fileType);
  }
  updateChoiceButtonState();
  KVPPlayerSupportFileClassify::syncPreferencs();
}

// Changes the item and its box but leaves the unticked lists alone, since callers run through
// those very lists while calling it; removing entries here would break their loops. They clear or
// extend the lists themselves.
void KVPPreferenceSystemViewController::selectFileType(const pal::Ref<KVPPlayerSupportFileType>& fileType,
                                                       bool selected) {
  fileType->setSelected(selected);
  auto box = fileTypeMapButtons_.find(fileType->name());
  if (box != fileTypeMapButtons_.end()) {
    box->second->setState(stateFor(selected));
  }
}

void KVPPreferenceSystemViewController::clickAllChoice(pal::Button& sender) {
  const bool on = isOn(sender);
  if (on) {
    // Just the unticked extensions need changing, so going through their lists covers every type,
    // and each list is emptied once its loop is done.
    for (auto& [type, list] : unselectedFileTypes_) {
      for (const auto& fileType : list) {
        selectFileType(fileType, true);
      }
      list.clear();
    }
  } else {
    for (const auto& [name, box] : fileTypeMapButtons_) {
      box->setState(pal::CellState::Off);
    }
    for (const auto& [title, fileType] : buttonMapFileTypes_) {
      // Items already unticked are in their lists, so they are passed over, which also avoids
      // another association call for them.
      if (fileType->selected()) {
        fileType->setSelected(false);
        addToUnselectedFileTypes(fileType);
      }
    }
  }
  // The whole set now shares one state, so both kinds can copy the clicked box, whose own state
  // the click has already set.
  videoChoiceButton()->setState(sender.state());
  audioChoiceButton()->setState(sender.state());
  KVPPlayerSupportFileClassify::syncPreferencs();
}

void KVPPreferenceSystemViewController::chooseAllOfKind(std::int64_t type, bool on) {
  FileTypeList& list = unSelecteFileTypesWithType(type);
  if (on) {
    for (const auto& fileType : list) {
      selectFileType(fileType, true);
    }
    // Cleared after the loop, as the loop reads the same list. The other branch runs over the
    // title map instead, so adding to the list there is harmless to the iteration.
    list.clear();
  } else {
    for (const auto& [title, fileType] : buttonMapFileTypes_) {
      if (fileType->type() == type && fileType->selected()) {
        selectFileType(fileType, false);
        addToUnselectedFileTypes(fileType);
      }
    }
  }
  // This also corrects the All box: unticking Video turns All off, and ticking it turns All on if
  // no other type has unticked items.
  updateChoiceButtonState();
  KVPPlayerSupportFileClassify::syncPreferencs();
}

void KVPPreferenceSystemViewController::clickVideoChoiceAction(pal::Button& sender) {
  chooseAllOfKind(0, isOn(sender));
}

void KVPPreferenceSystemViewController::clickAudioChoiceAction(pal::Button& sender) {
  chooseAllOfKind(1, isOn(sender));
}

void KVPPreferenceSystemViewController::clickResetChoiceAction(pal::Button&) {
  // The reset has to come before defaultSupportFile, which would otherwise return the cached list
  // with the user's choices.
  KVPPlayerSupportFileClassify::resetSupportFile();
  unselectedFileTypes_.clear();
  // The next list consists of new objects. Boxes still tied to the old ones would change items
  // that syncPreferencs no longer saves, so titles are mapped afresh below. The name-to-box map
  // stays, because the boxes on screen are reused.
  buttonMapFileTypes_.clear();
  const KVPPlayerSupportFileClassify::Classifies classifies =
      KVPPlayerSupportFileClassify::defaultSupportFile();
  for (auto it = classifies.rbegin(); it != classifies.rend(); ++it) {
    for (const auto& fileType : (*it)->fileTypeItems()) {
      auto box = fileTypeMapButtons_.find(fileType->name());
      if (box == fileTypeMapButtons_.end()) {
        continue;  // an extension the list was built without has no box to show it
      }
      box->second->setState(stateFor(fileType->selected()));
      buttonMapFileTypes_[box->second->title()] = fileType;
      if (!fileType->selected()) {
        addToUnselectedFileTypes(fileType);
      }
    }
  }
  updateChoiceButtonState();
  KVPPlayerSupportFileClassify::syncPreferencs();
}

void KVPPreferenceSystemViewController::clickAppBindFile(pal::Button& sender) {
  const bool on = isOn(sender);
  for (const auto& [title, fileType] : buttonMapFileTypes_) {
    // Takes the role for ticked extensions when the switch goes on and gives it back when it goes
    // off. The ticks themselves stay, so switching on again restores the same set.
    fileType->appBindFile(on);
  }
  // Saves the valid flags the loop may have changed. The switch is stored last; the loop does not
  // depend on it, because appBindFile receives the new value directly.
  KVPPlayerSupportFileClassify::syncPreferencs();
  Controls::setBooleanPreference(KVPPreferenceFileAssociation, on);
}

void KVPPreferenceSystemViewController::clickMinimizePausePlay(pal::Button& sender) {
  Controls::setBooleanPreference(KVPPreferenceMinimizeStopPlay, isOn(sender));
}

bool KVPPreferenceSystemViewController::isHeaderFloating() const {
  const pal::Ref<MZRColoredView> header = unExpendView();
  // The header's parent is the sole record of whether it is pinned; no separate flag could drift
  // out of step with it.
  return header && header->superview() == systemFileScrollView_.get();
}

void KVPPreferenceSystemViewController::restoreHeaderToMainView() {
  const pal::Ref<MZRColoredView> header = unExpendView();
  const pal::Ref<pal::View> main = mainView();
  const double y =
      main->frame().size.height - static_cast<double>(floattingHeight_) - header->frame().size.height;
  // The local reference keeps the header alive while it has no parent.
  header->removeFromSuperview();
  header->setFrameOrigin({header->frame().minX(), y});
  main->addSubview(header);
}

void KVPPreferenceSystemViewController::clickShowFileView(pal::Object*) {
  if (!systemFileView_) {
    return;  // no list was built (the association section is hidden)
  }
  const pal::Ref<pal::View> main = mainView();
  const double listHeight = systemFileView_->frame().size.height;
  // The document grows by the list's height and mainView moves up by the same amount, leaving the
  // space below it to the list. For a list 400 high the document is 600 high and mainView starts
  // at 400.
  documentView_->setFrame({0, 0, view()->frame().size.width, main->frame().size.height + listHeight});
  expendView()->setHidden(true);
  unExpendView()->setHidden(false);
  documentView_->addSubview(systemFileView_);
  main->setFrameOrigin({0, listHeight});
  systemFileScrollView_->contentView()->scrollToPoint(
      {0, listHeight - systemFileScrollView_->frame().size.height + kUnfoldedMainVisible});
  MZR_LOG_INFO("documentView frame:" + documentView_->frame().toString());

  const pal::Weak<SystemPage> weakPage = sharedFrom<SystemPage>();
  // Observation begins after the scroll above, so the page's own positioning is not handled as a
  // user's scroll. The handler holds the page weakly, as the page keeps the observation.
  liveScrollObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kViewBoundsDidChangeNotification, systemFileScrollView_->contentView()->shared_from_this(),
      [weakPage](const pal::Notification& notification) {
        if (auto page = weakPage.lock()) {
          page->scrollViewDidLiveScroll(notification);
        }
      });
}

void KVPPreferenceSystemViewController::clickHideFileView(pal::Object*) {
  // Dropped before the frames change, so that folding does not run the scroll handler against a
  // half-finished layout.
  liveScrollObservation_.reset();
  // A pinned header belongs to the scroll view and would miss mainView's move; putting it back
  // first means the next unfolding finds it in its usual place.
  if (isHeaderFloating()) {
    restoreHeaderToMainView();
  }
  const pal::Ref<pal::View> main = mainView();
  const pal::Rect scrollFrame = systemFileScrollView_->frame();
  documentView_->setFrame({0, 0, scrollFrame.size.width, scrollFrame.size.height});
  main->setFrameOrigin({0, documentView_->frame().size.height - main->frame().size.height});
  expendView()->setHidden(false);
  unExpendView()->setHidden(true);
  if (systemFileView_) {
    // Just taken out of the tree: systemFileView_ still holds the list, so its boxes and their
    // states are there for the next unfolding.
    systemFileView_->removeFromSuperview();
  }
}

void KVPPreferenceSystemViewController::scrollViewDidLiveScroll(const pal::Notification&) {
  const double top = systemFileScrollView_->documentVisibleRect().maxY();
  // The header's normal top edge in document coordinates. For a document 600 high it is 600 - 126
  // = 474.
  const double home = documentView_->frame().size.height - static_cast<double>(floattingHeight_);
  const pal::Ref<MZRColoredView> header = unExpendView();
  // Pins once the visible top has come down to the header's normal top, here at 474 or lower. The
  // parent test makes later notifications do nothing while it is already pinned.
  if (home >= top && header->superview() == mainView().get()) {
    // A subview of the scroll view itself stays put while the content scrolls: pinned to the top.
    header->removeFromSuperview();
    header->setFrameOrigin(
        {header->frame().minX(), systemFileScrollView_->frame().size.height - header->frame().size.height});
    systemFileScrollView_->addSubview(header);
  } else if (home < top && isHeaderFloating()) {
    restoreHeaderToMainView();
  }
}
