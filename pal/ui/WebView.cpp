/*
 * Passes page commands to the engine made for the view and keeps what the engine reports back.
 * Commands go out through engine_, and reports come in through the note methods, which store a
 * value and announce it only when it differs. Without an engine, loads and scripts answer with an
 * error on a later turn of the main queue, while back, forward and reload do nothing.
 */
#include "pal/ui/WebView.h"

#include "pal/dispatch/DispatchQueue.h"

namespace pal {

namespace {

WebView::EngineFactory& engineFactory() {
  static WebView::EngineFactory factory;
  return factory;
}

}  // namespace

void WebNavigationDelegate::decidePolicyForNavigationAction(WebView&,
                                                            const NavigationAction&,
                                                            DecisionHandler decisionHandler) {
  decisionHandler(NavigationActionPolicy::Allow);
}

Ref<WebView> WebUIDelegate::createWebView(WebView&, const NavigationAction&) {
  return nullptr;
}

void WebUIDelegate::runOpenPanel(WebView&, const OpenPanelParameters&, OpenPanelCompletion completion) {
  // No value means a cancelled choice, which differs from an empty list of files.
  completion(std::nullopt);
}

void WebView::setEngineFactory(EngineFactory factory) {
  engineFactory() = std::move(factory);
}

Ref<WebView> WebView::make(Rect frame, const WebViewConfiguration& configuration) {
  // The engine is made here and not in the constructor, so the factory receives a complete view
  // already owned by a shared pointer. A view constructed directly has no engine, and a factory
  // that returns null leaves it without one too.
  auto view = std::make_shared<WebView>(frame, configuration);
  if (engineFactory()) {
    view->engine_ = engineFactory()(*view);
  }
  return view;
}

WebView::WebView(Rect frame, WebViewConfiguration configuration)
    : NativeView(frame), configuration_(configuration) {}

WebView::~WebView() = default;

void WebView::failWithoutEngine() {
  // Told later, as an engine would: the caller finishes its own steps of the load first.
  Weak<WebView> weak = sharedFrom<WebView>();
  DispatchQueue::main()->async([weak] {
    auto view = weak.lock();
    if (!view) {
      return;
    }
    // Looked up when the block runs, so a delegate set just after loadRequest still hears of the
    // failure.
    if (auto delegate = view->navigationDelegate()) {
      delegate->didFailProvisionalNavigation(
          *view, Error::make(kErrorDomain, kNoEngineError,
                             Dictionary{{"NSLocalizedDescription", Value("No web engine is available.")}}));
    }
  });
}

void WebView::loadRequest(const URLRequest& request) {
  if (!engine_) {
    failWithoutEngine();
    return;
  }
  engine_->loadRequest(request);
}

void WebView::goBack() {
  if (engine_) {
    engine_->goBack();
  }
}

void WebView::goForward() {
  if (engine_) {
    engine_->goForward();
  }
}

void WebView::reload() {
  if (engine_) {
    engine_->reload();
  }
}

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(Ref<Error> error)> completion) {
  if (engine_) {
    engine_->evaluateJavaScript(script, std::move(completion));
    return;
  }
  // Holds only the completion, not the view, so the caller gets its answer even if the view is
  // gone by then.
  DispatchQueue::main()->async([completion = std::move(completion)] {
    if (completion) {
      completion(Error::make(kErrorDomain, kNoEngineError));
    }
  });
}

void WebView::noteTitle(const std::string& title) {
  if (title != title_) {
    // The assignment runs inside changeValueForKey so that the key's observers are told of it; a
    // direct write to title_ would pass them by.
    changeValueForKey(kTitleKey, [&] { title_ = title; });
  }
}

void WebView::noteEstimatedProgress(double progress) {
  if (progress != estimatedProgress_) {
    changeValueForKey(kEstimatedProgressKey, [&] { estimatedProgress_ = progress; });
  }
}

void WebView::noteBackForward(bool canGoBack, bool canGoForward) {
  // The two keys change one after the other, so an observer of canGoBack may still read the old
  // canGoForward.
  if (canGoBack != canGoBack_) {
    changeValueForKey(kCanGoBackKey, [&] { canGoBack_ = canGoBack; });
  }
  if (canGoForward != canGoForward_) {
    changeValueForKey(kCanGoForwardKey, [&] { canGoForward_ = canGoForward; });
  }
}

void WebView::noteURL(const std::string& url) {
  if (url != url_) {
    changeValueForKey(kURLKey, [&] { url_ = url; });
  }
}

Value WebView::valueForKey(std::string_view key) const {
  // Each key announced by a note method needs its branch here, so that reading by key gives the
  // stored value; other keys go to NativeView.
  if (key == kTitleKey) {
    return Value(title_);
  }
  if (key == kEstimatedProgressKey) {
    return Value(estimatedProgress_);
  }
  if (key == kCanGoBackKey) {
    return Value(canGoBack_);
  }
  if (key == kCanGoForwardKey) {
    return Value(canGoForward_);
  }
  if (key == kURLKey) {
    return Value(url_);
  }
  return NativeView::valueForKey(key);
}

}  // namespace pal
