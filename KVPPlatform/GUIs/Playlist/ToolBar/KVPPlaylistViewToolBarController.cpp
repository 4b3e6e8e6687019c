/*
 * Builds a row of four buttons that add media files, cycle the play mode and page a playlist's
 * scroll view sideways. A click arrives as an action name in performAction, which hands it to a
 * click method; those methods act on the player manager, the scroll view or an open panel. Changes
 * come back through observers that refresh the loop button's look and the enabled state of the
 * arrows. The paging observers are set up at creation, the play mode observer whenever the view is
 * about to appear, and callbacks hold the controller weakly.
 */
#include "KVPPlatform/GUIs/Playlist/ToolBar/KVPPlaylistViewToolBarController.h"

#include <algorithm>
#include <array>
#include <string>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/AnimationContext.h"
#include "pal/ui/ViewAnimator.h"
#include "pal/ui/ViewNotifications.h"
#include "pal/ui/Window.h"

namespace {

struct ButtonLook {
  std::array<const char*, 4> images;  // normal, hover, pressed, disabled
  const char* toolTipKey;
  const char* reportName;
  const char* reportParentName;  // null: none
};

// The fourth image repeats the first, so a disabled button keeps its normal picture. With no
// parent name, applyLook leaves whatever parent name the button already has.
const ButtonLook kAddLook{
    {"btn_list_add_normal", "btn_list_add_hover", "btn_list_add_highlight", "btn_list_add_normal"},
    "add file",
    "添加文件",
    nullptr};
const ButtonLook kLeftLook{{"btn_list_arrow_left_normal", "ico_list_arrow_left_hover",
                            "ico_list_arrow_left_highlight", "ico_list_arrow_left_normal"},
                           "previous page",
                           "上一页",
                           "切换列表"};
const ButtonLook kRightLook{{"btn_list_arrow_right_normal", "ico_list_arrow_right_hover",
                             "ico_list_arrow_right_highlight", "ico_list_arrow_right_normal"},
                            "next page",
                            "下一页",
                            "切换列表"};
// By play mode 1, 2, 3.
const ButtonLook kLoopLooks[] = {
    {{"btn_list_repeat_one_normal", "btn_list_repeat_one_hover", "btn_list_repeat_one_highlight",
      "btn_list_repeat_one_normal"},
     "repeat one",
     "单个循环",
     KVPPlaylistViewToolBarController::kPlayModeReportParentName},
    {{"btn_list_repeat_normal", "btn_list_repeat_hover", "btn_list_repeat_highlight",
      "btn_list_repeat_normal"},
     "repeat all",
     "列表循环",
     KVPPlaylistViewToolBarController::kPlayModeReportParentName},
    {{"btn_list_shuffle_normal", "btn_list_shuffle_hover", "btn_list_shuffle_highlight",
      "btn_list_shuffle_normal"},
     "random",
     "随机循环",
     KVPPlaylistViewToolBarController::kPlayModeReportParentName},
};

// Can be applied again to the same button, as the loop button does on each mode change: images,
// tool tip and report name are all replaced. The images go to the button in the order of
// ButtonLook, so that order must stay as declared.
void applyLook(const pal::Ref<KVPPlaylistToolBarButton>& button, const ButtonLook& look) {
  if (!button) {
    return;
  }
  std::vector<pal::Ref<pal::Image>> images;
  for (const char* name : look.images) {
    images.push_back(KVPBundleImage::imageNamed(name));
  }
  button->setFourStatusImages(images);
  button->setToolTip(pal::Bundle::mainBundle()->localizedString(look.toolTipKey, "", ""));
  MZRDataReportResponder::setDataReportActionName(button, std::string(look.reportName));
  if (look.reportParentName) {
    MZRDataReportResponder::setDataReportActionParentName(button, std::string(look.reportParentName));
  }
}

}  // namespace

pal::Ref<KVPPlaylistViewToolBarController> KVPPlaylistViewToolBarController::initWithPlaylist(
    const pal::Ref<ZNPPlayerManager>& playerManager,
    const pal::Ref<pal::ScrollView>& playlistScrollView) {
  auto controller = std::make_shared<KVPPlaylistViewToolBarController>(PrivateTag{});
  controller->playerManager_ = playerManager;
  controller->scrollView_ = playlistScrollView;
  if (playlistScrollView) {
    // The closure is stored by the notification center, so a strong reference here would let the
    // observation keep its own controller alive.
    std::weak_ptr<KVPPlaylistViewToolBarController> weak = controller;
    auto reevaluate = [weak](const pal::Notification&) {
      if (auto self = weak.lock()) {
        self->enableLeftRightScrollButton();
      }
    };
    auto& center = pal::NotificationCenter::defaultCenter();
    auto clip =
        std::static_pointer_cast<pal::ClipView>(playlistScrollView->contentView()->shared_from_this());
    // Scrolling moves the clip view's bounds, while resizing the scroll view changes how much fits
    // on a page; either can change which arrows have somewhere to go. A notice that comes before
    // the buttons exist is harmless, since enableLeftRightScrollButton returns when one is
    // missing.
    controller->scrollObservation_ =
        center.addObserver(pal::kViewBoundsDidChangeNotification, clip, reevaluate);
    controller->resizeObservation_ =
        center.addObserver(pal::kViewFrameDidChangeNotification, playlistScrollView, reevaluate);
  }
  return controller;
}

pal::Ref<ZNPPlaylist> KVPPlaylistViewToolBarController::playlist() const {
  auto manager = playerManager();
  return manager ? manager->playlist() : nullptr;
}

// ---- View ----

void KVPPlaylistViewToolBarController::loadView() {
  const double width = 4 * kButtonSize + 3 * kButtonGap;
  auto root = std::make_shared<pal::View>(pal::Rect{0, 0, width, kButtonSize});
  auto self = sharedFrom<KVPPlaylistViewToolBarController>();
  // Weak outlets paired with the action names that performAction compares, so a name changed here
  // must change there too. The order is the left-to-right order, which resizeWithButtons repeats.
  const std::pair<pal::Weak<KVPPlaylistToolBarButton>*, const char*> buttons[] = {
      {&addButton_, "clickAddButton:"},
      {&loopButton_, "clickLoopButton:"},
      {&leftScrollButton_, "clickLeftScrollButton:"},
      {&rightScrollButton_, "clickRightScrollButton:"},
  };
  double x = 0;
  for (const auto& [outlet, action] : buttons) {
    auto button = std::make_shared<KVPPlaylistToolBarButton>(pal::Rect{x, 0, kButtonSize, kButtonSize});
    button->setTarget(self);
    button->setAction(action);
    // The outlet is weak, so it is the root view that keeps the button alive once this pass of the
    // loop ends.
    root->addSubview(button);
    *outlet = button;
    x += kButtonSize + kButtonGap;
  }
  setView(root);
}

void KVPPlaylistViewToolBarController::viewDidLoad() {
  applyLook(addButton(), kAddLook);
  applyLook(leftScrollButton(), kLeftLook);
  applyLook(rightScrollButton(), kRightLook);
  updateLoopButtonImage();
  enableLeftRightScrollButton();
}

void KVPPlaylistViewToolBarController::viewWillAppear() {
  // The mode may have changed while nothing was observing it, so the look is brought up to date
  // before the observation starts.
  updateLoopButtonImage();
  auto manager = playerManager();
  if (!manager) {
    return;
  }
  std::weak_ptr<KVPPlaylistViewToolBarController> weak = sharedFrom<KVPPlaylistViewToolBarController>();
  playModeObservation_ =
      manager->addObserver("playMode", pal::KeyValueObservingOptionNew,
                           [weak](pal::Object&, const std::string&, const pal::KeyValueChange&) {
                             if (auto self = weak.lock()) {
                               self->updateLoopButtonImage();
                             }
                           });
}

void KVPPlaylistViewToolBarController::viewWillDisappear() {
  // Gives up the observation begun in viewWillAppear; the next appearance makes a new one.
  playModeObservation_ = pal::ObservationToken();
  if (!openPanel_) {
    return;
  }
  pal::Window* window = isViewLoaded() ? view()->window() : nullptr;
  pal::Ref<pal::Window> panel = openPanel_->panel();
  // The sheet is ended only if it is the one attached to this window. Otherwise openPanel_ is kept
  // and the completion handler of clickAddButton releases it.
  if (window && panel && window->attachedSheet() == panel) {
    window->endSheet(panel);
    openPanel_.reset();
  }
}

bool KVPPlaylistViewToolBarController::performAction(std::string_view action, pal::Control&) {
  if (action == "clickAddButton:") {
    clickAddButton();
  } else if (action == "clickLoopButton:") {
    clickLoopButton();
  } else if (action == "clickLeftScrollButton:") {
    clickLeftScrollButton();
  } else if (action == "clickRightScrollButton:") {
    clickRightScrollButton();
  } else {
    // False reports an action name that none of the buttons uses.
    return false;
  }
  return true;
}

// ---- Sizing ----

void KVPPlaylistViewToolBarController::resizeWithButtons(unsigned mask) {
  const pal::Ref<pal::View>& root = view();
  const std::pair<pal::Ref<KVPPlaylistToolBarButton>, unsigned> buttons[] = {
      {addButton(), AddButtonMask},
      {loopButton(), LoopButtonMask},
      {leftScrollButton(), LeftScrollButtonMask},
      {rightScrollButton(), RightScrollButtonMask},
  };
  double x = 0;
  bool anyShown = false;
  for (const auto& [button, bit] : buttons) {
    if (!button) {
      continue;
    }
    const bool shown = (mask & bit) != 0;
    button->setHidden(!shown);
    if (!shown) {
      continue;
    }
    button->setFrameOrigin({x, 0});
    x += button->frame().size.width + kButtonGap;
    anyShown = true;
  }
  // Each shown button added a gap after itself, so the last one is taken off. With none shown x is
  // 0 and the width must be 0, not minus one gap.
  root->setFrameSize({anyShown ? x - kButtonGap : 0, root->frame().size.height});
}

// ---- Play mode ----

void KVPPlaylistViewToolBarController::updateLoopButtonImage() {
  auto button = loopButton();
  auto manager = playerManager();
  if (!button) {
    return;
  }
  // Without a manager the mode counts as 0, which has no look: the button keeps its current images
  // and only the report parent name is set.
  const std::uint64_t mode = manager ? manager->playMode() : 0;
  if (mode >= 1 && mode <= 3) {
    applyLook(button, kLoopLooks[mode - 1]);
  }
  MZRDataReportResponder::setDataReportActionParentName(button, std::string(kPlayModeReportParentName));
}

void KVPPlaylistViewToolBarController::clickLoopButton() {
  if (auto manager = playerManager()) {
    const std::uint64_t mode = manager->playMode();
    if (mode >= 1 && mode <= 3) {
      // Cycles 1, 2, 3 and back to 1; a mode outside that range is left as it is.
      manager->setPlayMode(mode == 3 ? 1 : mode + 1);
    }
  }
  // Needed for a click made while the play mode is not being observed; otherwise it just applies
  // the same look again.
  updateLoopButtonImage();
}

// ---- Paging ----

void KVPPlaylistViewToolBarController::enableLeftRightScrollButton() {
  auto scroll = scrollView();
  auto left = leftScrollButton();
  auto right = rightScrollButton();
  if (!scroll || !left || !right) {
    return;
  }
  const pal::Rect visible = scroll->documentVisibleRect();
  const pal::View* document = scroll->documentView();
  // With a 500 wide document and a 200 wide page, at 0 only right is enabled, at 150 both are, and
  // at 300 the visible part ends at 500, so only left is.
  left->setEnabled(visible.origin.x > 0);
  right->setEnabled(document && document->frame().maxX() > visible.maxX());
}

void KVPPlaylistViewToolBarController::clickLeftScrollButton() {
  auto scroll = scrollView();
  if (!scroll) {
    return;
  }
  const double pageWidth = scroll->contentView()->frame().size.width;
  // Stops at the start: from 150 with a page of 200 the target is 0, not -50.
  scrollDocumentTo(std::max(0.0, scroll->documentVisibleRect().origin.x - pageWidth));
}

void KVPPlaylistViewToolBarController::clickRightScrollButton() {
  auto scroll = scrollView();
  if (!scroll || !scroll->documentView()) {
    return;
  }
  const double pageWidth = scroll->contentView()->frame().size.width;
  const double documentWidth = scroll->documentView()->frame().size.width;
  // A grid narrower than a page has nowhere to go: never a target before its start.
  const double target =
      std::max(0.0, std::min(scroll->documentVisibleRect().origin.x + pageWidth, documentWidth - pageWidth));
  scrollDocumentTo(target);
}

// Expects a scroll view, which both callers have checked, and an x already limited to the
// document. The vertical position is kept.
void KVPPlaylistViewToolBarController::scrollDocumentTo(double x) {
  auto scroll = scrollView();
  pal::Ref<pal::ClipView> clip =
      std::static_pointer_cast<pal::ClipView>(scroll->contentView()->shared_from_this());
  const pal::Point from = clip->bounds().origin;
  const pal::Point to{x, scroll->documentVisibleRect().origin.y};
  pal::Weak<pal::ClipView> weakClip = clip;
  pal::AnimationContext::runAnimationGroup([&](pal::AnimationContext&) {
    // Each animation step scrolls the clip view to an intermediate point; a step that comes after
    // the clip view is gone does nothing.
    pal::ViewAnimator(clip).setValue("boundsOrigin", from, to, [weakClip](const pal::AnimationValue& value) {
      if (auto target = weakClip.lock()) {
        target->scrollToPoint(std::get<pal::Point>(value));
      }
    });
  });
}

// ---- Adding ----

void KVPPlaylistViewToolBarController::clickAddButton() {
  // The member keeps the panel while the sheet is up and lets viewWillDisappear find it.
  openPanel_ = KVPOpenPanel::mediaFileOpenPanel();
  pal::Window* window = isViewLoaded() ? view()->window() : nullptr;
  std::weak_ptr<KVPPlaylistViewToolBarController> weak = sharedFrom<KVPPlaylistViewToolBarController>();
  openPanel_->beginMediaFileOpenPanelSheetModalForWindow(window, [weak](const std::vector<pal::URL>& urls) {
    auto self = weak.lock();
    if (!self) {
      return;
    }
    // The playlist is looked up when the panel finishes, not at the click, so the files go to the
    // one that is current by then.
    if (auto list = self->playlist()) {
      PlaylistFile::addFiles(*list, urls);
    }
    self->openPanel_.reset();
  });
}
