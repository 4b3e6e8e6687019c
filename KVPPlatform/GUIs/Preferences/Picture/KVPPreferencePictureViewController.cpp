/*
 * Builds a two-button radio page in code and ties each button to a stored integer through its tag.
 * loadView makes the buttons, and viewDidLoad tags them and then shows the stored choice. A click
 * stores the sender's tag and redraws the pair.
 */
#include "KVPPlatform/GUIs/Preferences/Picture/KVPPreferencePictureViewController.h"

#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePageControls.h"

namespace Controls = KVPreferencePageControls;

namespace {

void clickSaveWay(pal::Object& owner, pal::Button& sender) {
  static_cast<KVPPreferencePictureViewController&>(owner).clickSaveWayButton(sender);
}

}  // namespace

void KVPPreferencePictureViewController::loadView() {
  auto page = std::make_shared<pal::View>(pal::Rect{0, 0, 480, 120});
  // The view tree keeps the buttons alive; the members hold weak references, so the getters return
  // null once the page's view is gone.
  const auto self = shared_from_this();
  saveFileButton_ = Controls::addButton(*page, pal::ButtonType::Radio, {40, 68, 400, 22}, "Save As File",
                                        self, clickSaveWay);
  savePastBoardButton_ = Controls::addButton(*page, pal::ButtonType::Radio, {40, 36, 400, 22},
                                             "Save To Clipboard Only", self, clickSaveWay);
  setView(page);
}

void KVPPreferencePictureViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  Controls::setReportNames(view(), "截图", "偏好设置");
  Controls::setReportNames(saveFileButton(), "保存成文件", "保存成文件");
  Controls::setReportNames(savePastBoardButton(), "仅保存到剪贴板", "仅保存到剪贴板");
  // Tags go in before the selection below, which matches on them. An absent preference reads 0 and
  // so turns on the clipboard button.
  saveFileButton()->setTag(1);
  savePastBoardButton()->setTag(0);
  Controls::selectRadioWithTag({saveFileButton(), savePastBoardButton()},
                               Controls::integerPreference(KVPPreferenceScreenShotPictureSaveMethod));
}

void KVPPreferencePictureViewController::clickSaveWayButton(pal::Button& sender) {
  Controls::setIntegerPreference(KVPPreferenceScreenShotPictureSaveMethod, sender.tag());
  Controls::selectRadioWithTag({saveFileButton(), savePastBoardButton()}, sender.tag());
}
