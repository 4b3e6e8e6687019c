#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/foundation/Bundle.h"

namespace {

KVPBrowserWindowController::SheetPresenter& sheetPresenter() {
  static KVPBrowserWindowController::SheetPresenter presenter;
  return presenter;
}

std::string localized(const std::string& key) {
  return pal::Bundle::mainBundle()->localizedString(key, "", "");
}

void giveImages(const pal::Ref<MZRHoverButton>& button, const std::string& stem, const char* toolTipKey) {
  if (!button) {
    return;
  }
  button->setFourStatusImages(
      {KVPBundleImage::imageNamed(stem + "_normal"), KVPBundleImage::imageNamed(stem + "_hover"),
       KVPBundleImage::imageNamed(stem + "_highlight"), KVPBundleImage::imageNamed(stem + "_disabled")});
  button->setToolTip(localized(toolTipKey));
}

}  // namespace

pal::Ref<KVPBrowserWindowController> KVPBrowserWindowController::init() {
  return std::make_shared<KVPBrowserWindowController>();
}

void KVPBrowserWindowController::setSheetPresenter(SheetPresenter presenter) {
  sheetPresenter() = std::move(presenter);
}

void KVPBrowserWindowController::windowDidLoad() {
  MZRBrowserWindowController::windowDidLoad();
  // The title text stays hidden: the window's title is left empty.
  window()->setTitle("");
  giveImages(backwardButton(), "left", "backward");
  giveImages(forwardButton(), "right", "forward");
  giveImages(reloadButton(), "refresh", "reload");
  if (auto bar = progress()) {
    if (auto blue = Additionals::colorWithHexString("#0096FF")) {
      bar->setGradientColor({*blue, *blue});
    }
  }
}

void KVPBrowserWindowController::decidePolicyForNavigationAction(pal::WebView&,
                                                                 const pal::NavigationAction& action,
                                                                 DecisionHandler decisionHandler) {
  if (action.request.url.scheme() == kSuccessScheme) {
    showSuccessSheet();
  }
  decisionHandler(pal::NavigationActionPolicy::Allow);
}

void KVPBrowserWindowController::showSuccessSheet() {
  const Alert alert{localized(kSuccessMessageKey), localized(kSuccessButtonKey)};
  pal::Weak<KVPBrowserWindowController> weak = sharedFrom<KVPBrowserWindowController>();
  auto close = [weak] {
    if (auto controller = weak.lock()) {
      controller->window()->performClose();
    }
  };
  if (!sheetPresenter()) {
    MZR_LOG_INFO("Feedback submitted: " + alert.messageText);
    close();
    return;
  }
  sheetPresenter()(window(), alert, close);
}
