/*
 * Dresses the browser window and decides where each navigation goes. Both navigation callbacks ask
 * routeFor for a route, a decision without side effects, and hand it to follow, which carries it
 * out and answers whether the page may load in this window. The origin to compare with comes from
 * requestedURL(), so without a requested page no web address counts as the service's own. A
 * success signal loads nothing and leads to the sheet, whose completion closes the window.
 */
#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"

#include <cctype>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/foundation/Bundle.h"

namespace {

void giveImages(const pal::Ref<MZRHoverButton>& button, const std::string& stem, const char* toolTipKey) {
  if (!button) {
    return;
  }
  // The stem "left" loads "left_normal", "left_hover", "left_highlight" and "left_disabled"; the
  // images must be given in this order of states.
  button->setFourStatusImages(
      {KVPBundleImage::imageNamed(stem + "_normal"), KVPBundleImage::imageNamed(stem + "_hover"),
       KVPBundleImage::imageNamed(stem + "_highlight"), KVPBundleImage::imageNamed(stem + "_disabled")});
  button->setToolTip(localized(toolTipKey));
}

std::string lowercased(std::string text) {
  for (char& c : text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

int portOf(const pal::URL& url) {
  if (url.port()) {
    return *url.port();
  }
  // Fills in the default port, so an https address without a port equals the same one with port
  // 443. Anything other than https gets 80, which fits because routeFor lets only http and https
  // targets reach this point.
  return lowercased(url.scheme()) == "https" ? 443 : 80;
}

// Same scheme, host and port: the page belongs to the same site.
bool sameOrigin(const pal::URL& a, const pal::URL& b) {
  // Hosts are tested before they are dereferenced, and two addresses without a host never match.
  // Schemes and hosts are compared without regard to case.
  return lowercased(a.scheme()) == lowercased(b.scheme()) && a.host() && b.host() &&
         lowercased(*a.host()) == lowercased(*b.host()) && portOf(a) == portOf(b);
}

}  // namespace

pal::Ref<KVPBrowserWindowController> KVPBrowserWindowController::init() {
  return std::make_shared<KVPBrowserWindowController>();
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
      // The same colour at both ends turns the gradient into a plain bar. If the colour cannot be
      // parsed, the bar keeps its look.
      bar->setGradientColor({*blue, *blue});
    }
  }
}

KVPBrowserWindowController::Route KVPBrowserWindowController::routeFor(
    const pal::URL& target,
    const std::optional<pal::URL>& servicePage,
    bool userInitiated) {
  // This test and the one for the blank page must precede the web test, which would refuse both
  // since neither is http or https.
  if (target.scheme() == kSuccessScheme) {
    return Route::Success;
  }
  if (target.absoluteString() == "about:blank") {
    return Route::Load;
  }
  const std::string scheme = lowercased(target.scheme());
  const bool web = scheme == "http" || scheme == "https";
  if (!web) {
    return Route::Refuse;
  }
  if (servicePage && sameOrigin(target, *servicePage)) {
    return Route::Load;
  }
  // A page's script or a frame of another site moves nothing to the browser; only the user's own click.
  return userInitiated ? Route::OpenInBrowser : Route::Refuse;
}

void KVPBrowserWindowController::decidePolicyForNavigationAction(pal::WebView&,
                                                                 const pal::NavigationAction& action,
                                                                 DecisionHandler decisionHandler) {
  const pal::URL& target = action.request.url;
  const bool load = follow(routeFor(target, requestedURL(), action.userInitiated), target);
  // The handler is answered once on every route, after follow has opened the browser or shown the
  // sheet.
  decisionHandler(load ? pal::NavigationActionPolicy::Allow : pal::NavigationActionPolicy::Cancel);
}

pal::Ref<pal::WebView> KVPBrowserWindowController::createWebView(pal::WebView& webView,
                                                                 const pal::NavigationAction& action) {
  // A new window is only ever opened by a click (the engine blocks pop-ups a script opens on its own).
  const pal::URL& target = action.request.url;
  if (follow(routeFor(target, requestedURL(), true), target)) {
    return MZRBrowserWindowController::createWebView(webView, action);
  }
  // No view is created here: follow has already passed the address to the browser, shown the sheet
  // or logged the refusal.
  return nullptr;
}

bool KVPBrowserWindowController::follow(Route route, const pal::URL& target) {
  switch (route) {
    case Route::Load:
      return true;
    case Route::Success:
      // The signal is not a page: showing it would only end in the error view under the sheet.
      showSuccessSheet();
      return false;
    case Route::OpenInBrowser:
      MZR_LOG_INFO("The feedback window leaves " + target.absoluteString() + " to the desktop's browser.");
      KVPDesktop::current()->openURL(target.absoluteString());
      return false;
    case Route::Refuse:
      MZR_LOG_WARN("The feedback window refused to go to " + target.absoluteString() + ".");
      return false;
  }
  return false;
}

void KVPBrowserWindowController::showSuccessSheet() {
  KVPDesktop::Alert alert;
  alert.style = KVPDesktop::AlertStyle::Informational;
  alert.message = localized(kSuccessMessageKey);
  alert.buttons = {localized(kSuccessButtonKey)};
  // Held weakly, so an alert still open does not keep the controller alive; if the controller is
  // gone by then, the completion does nothing.
  pal::Weak<KVPBrowserWindowController> weak = sharedFrom<KVPBrowserWindowController>();
  // The response is ignored, so the button and a plain dismissal both close the window. With the
  // headless desktop this runs inside beginAlert, before follow returns.
  KVPDesktop::current()->beginAlert(window().get(), alert, [weak](long) {
    if (auto controller = weak.lock()) {
      controller->window()->performClose();
    }
  });
}
