/*
 * Builds a browser window in code and keeps its toolbar in step with a web view. The first call of
 * window() creates the layout and then wires it up in windowDidLoad, while webView() creates the
 * web view on first use. Property changes of the web view arrive in observeValue, and button
 * actions arrive by name in performAction. loadRequest sends plain requests straight to the web
 * view and posts with a body through a generated form script. The content box shows either the web
 * view or the error view, swapped by showInBox.
 */
#include "KVPView/BrowserWindow/MZRBrowserWindowController.h"

#include <cctype>
#include <cstdio>

#include "KVPView/Category/ColorAdditionals.h"
#include "KVPView/View/MZRColoredView.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/OpenPanel.h"
#include "pal/ui/WindowNotifications.h"

namespace {

// Each key here has its branch in observeValue; a key added to one needs the other as well.
constexpr const char* kObservedKeys[] = {pal::WebView::kCanGoBackKey, pal::WebView::kCanGoForwardKey,
                                         pal::WebView::kTitleKey, pal::WebView::kEstimatedProgressKey};

std::string localized(const std::string& key) {
  return pal::Bundle::mainBundle()->localizedString(key, "", "");
}

}  // namespace

MZRBrowserWindowController::MZRBrowserWindowController() = default;

MZRBrowserWindowController::~MZRBrowserWindowController() {
  // The observations of the web view end first, as the web view may outlive the controller.
  observations_.clear();
  willCloseObservation_.reset();
}

// The layout is built here and not in the constructor because it needs a shared reference to the
// controller, which exists only once a shared pointer owns it. loadWindowLayout sets window_
// first, so calls to window() made from then on do not build it again.
const pal::Ref<pal::Window>& MZRBrowserWindowController::window() {
  if (!window_) {
    loadWindowLayout();
    windowDidLoad();
  }
  return window_;
}

void MZRBrowserWindowController::loadWindowLayout() {
  const pal::Size size = kContentSize;
  window_ = pal::Window::make(size);
  pal::View* content = window_->contentView();
  // The vertical axis points up, so the toolbar's lower edge is the window height less the toolbar
  // height. The flexible bottom margin on the toolbar views keeps them at the top as the window
  // grows.
  const double barY = size.height - kToolbarHeight;

  auto makeButton = [&](double x) {
    auto button = std::make_shared<MZRHoverButton>(pal::Rect(x, barY + 8, 24, 24));
    button->setAutoresizingMask(pal::ViewMinYMargin);
    content->addSubview(button);
    return button;
  };
  // Each button is 24 wide with a gap of 8, which puts the next one 32 further on: 12, 44, 76.
  auto back = makeButton(12);
  auto forward = makeButton(44);
  auto reloadButton = makeButton(76);

  auto title = pal::TextField::labelWithString("");
  // Leaving 112 on both sides centres the title in the window, not in the space right of the
  // buttons. At a width of 800 it is 576 wide and runs from 112 to 688.
  title->setFrame(pal::Rect(112, barY + 11, size.width - 224, 18));
  title->setAlignment(pal::TextAlignment::Center);
  title->setTextColor(pal::Color::whiteColor());
  title->setFont(pal::Font::systemFont(13));
  title->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewMinYMargin);
  content->addSubview(title);

  auto bar = std::make_shared<MZRProgressIndicator>(
      pal::Rect(0, barY - kProgressHeight, size.width, kProgressHeight));
  bar->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewMinYMargin);
  content->addSubview(bar);

  auto box = std::make_shared<pal::View>(pal::Rect(0, 0, size.width, barY - kProgressHeight));
  box->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  content->addSubview(box);

  auto error = std::make_shared<pal::View>(box->bounds());
  auto message = pal::TextField::labelWithString(localized(kLoadFailedKey));
  // Half the height less 10 centres the 20-high label; the flexible margins above and below keep
  // it centred when the box is resized.
  message->setFrame(pal::Rect(20, box->bounds().size.height / 2 - 10, size.width - 40, 20));
  message->setAlignment(pal::TextAlignment::Center);
  message->setTextColor(pal::Color::deviceRGB(0.84, 0.84, 0.86));
  message->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewMinYMargin | pal::ViewMaxYMargin);
  error->addSubview(message);
  // Kept by the controller's box while shown; the outlet holds it weakly, so the layout keeps one more.
  errorViewHolder_ = error;

  // windowDidLoad reaches the views through these outlets, so they must be set before it runs.
  titleField_ = title;
  progress_ = bar;
  backwardButton_ = back;
  forwardButton_ = forward;
  reloadButton_ = reloadButton;
  contentBox_ = box;
  errorView_ = error;
  window_->setWindowController(sharedFrom<pal::Object>());
}

void MZRBrowserWindowController::windowDidLoad() {
  window_->setMovableByWindowBackground(true);
  if (auto colour = Additionals::colorWithHexString(kBackgroundColor)) {
    window_->setBackgroundColor(*colour);
  }
  // The backdrop behind the content: the dark material as a plain fill (the desktop blurs nothing
  // behind windows).
  auto backdrop = std::make_shared<MZRColoredView>(window_->contentView()->bounds());
  backdrop->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  backdrop->setBackgroundColor(pal::Color::deviceRGB(0.11, 0.11, 0.12, 0.6));
  // The backdrop is added after the layout's views, so it has to be ordered below them or it would
  // cover them.
  window_->contentView()->addSubview(backdrop, pal::WindowOrderingMode::Below, nullptr);

  if (auto bar = progress()) {
    // The range matches the web view's progress fraction, which observeValue passes on without
    // scaling.
    bar->setMinValue(0);
    bar->setMaxValue(1);
  }
  const pal::Ref<pal::Object> self = sharedFrom<pal::Object>();
  // The action names are the strings performAction compares; a name changed in one place has to
  // change in the other.
  const std::pair<pal::Ref<MZRHoverButton>, const char*> buttons[] = {
      {backwardButton(), "goBack:"}, {forwardButton(), "goForward:"}, {reloadButton(), "reload:"}};
  for (const auto& [button, action] : buttons) {
    if (button) {
      button->setTarget(self);
      button->setAction(action);
    }
  }
  // The controller owns the observations, so a strong reference in their blocks would form a cycle
  // and keep it alive.
  pal::Weak<MZRBrowserWindowController> weak = sharedFrom<MZRBrowserWindowController>();
  for (const char* key : kObservedKeys) {
    observations_.push_back(
        webView()->addObserver(key, pal::KeyValueObservingOptionNew,
                               [weak](pal::Object&, const std::string& keyPath, const pal::KeyValueChange&) {
                                 if (auto controller = weak.lock()) {
                                   controller->observeValue(keyPath);
                                 }
                               }));
  }
  // Naming window_ as the sender limits this to the controller's own window; other windows closing
  // do not reach it.
  willCloseObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kWindowWillCloseNotification, window_, [weak](const pal::Notification&) {
        if (auto controller = weak.lock()) {
          controller->windowWillClose();
        }
      });
}

void MZRBrowserWindowController::windowWillClose() {
  // Tests the field instead of calling webView(), which would create a web view just to blank it.
  // Loading the blank page ends the old one, which could otherwise go on running behind a closed
  // window.
  if (webView_) {
    webView_->loadRequest(pal::URLRequest::requestWithURL(*pal::URL::URLWithString("about:blank")));
  }
}

// Reads the current value from the web view, since the change record is not passed on.
void MZRBrowserWindowController::observeValue(const std::string& keyPath) {
  const auto& view = webView();
  if (keyPath == pal::WebView::kTitleKey) {
    if (auto field = titleField()) {
      field->setStringValue(view->title());
    }
  } else if (keyPath == pal::WebView::kEstimatedProgressKey) {
    if (auto bar = progress()) {
      const double value = view->estimatedProgress();
      bar->setDoubleValue(value);
      bar->setNeedsDisplay(true);
      // The bar hides just short of 1, so a rounded final value still counts as done: 0.5 shows
      // it, 1.0 hides it. A lower value from the next load brings it back.
      bar->setHidden(value > 0.9999);
    }
  } else if (keyPath == pal::WebView::kCanGoBackKey) {
    if (auto button = backwardButton()) {
      button->setEnabled(view->canGoBack());
    }
  } else if (keyPath == pal::WebView::kCanGoForwardKey) {
    if (auto button = forwardButton()) {
      button->setEnabled(view->canGoForward());
    }
  }
}

void MZRBrowserWindowController::goForward(pal::Object*) {
  webView()->goForward();
}

void MZRBrowserWindowController::goBack(pal::Object*) {
  webView()->goBack();
}

void MZRBrowserWindowController::reload(pal::Object*) {
  webView()->reload();
}

bool MZRBrowserWindowController::performAction(std::string_view action, pal::Control& sender) {
  if (action == "goBack:") {
    goBack(&sender);
  } else if (action == "goForward:") {
    goForward(&sender);
  } else if (action == "reload:") {
    reload(&sender);
  } else {
    return false;
  }
  return true;
}

void MZRBrowserWindowController::loadRequest(const pal::URLRequest& request) {
  requestedURL_ = request.url;
  std::string method = request.HTTPMethod;
  for (char& c : method) {
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF. "POST" and "Post" both become "post".
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // A post without a body has no fields to build a form from, so it takes the ordinary path.
  if (method == "post" && request.HTTPBody) {
    wkWebviewPostRequest(request);
  } else {
    webView()->loadRequest(request);
  }
  // Puts the web view back if an earlier failure left the error view in the box.
  showInBox(webView());
  if (auto bar = progress()) {
    bar->setDoubleValue(0);
    bar->setHidden(false);
  }
  if (auto button = forwardButton()) {
    // Both history buttons stay off until the web view reports a change of canGoForward or
    // canGoBack.
    button->setEnabled(false);
  }
  if (auto button = backwardButton()) {
    button->setEnabled(false);
  }
}

// Turns text into a double-quoted script literal that evaluates back to the same text. The input
// is read byte by byte as UTF-8, and bytes from 0x80 up are copied unchanged except for the two
// separators below, so multi-byte characters survive. For example, a"b becomes "a\"b" with its
// outer quotes.
std::string MZRBrowserWindowController::javaScriptStringLiteral(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\'':
        out += "\\'";
        break;
      case '<':
        // "</script>" and "<!--" never appear whole, wherever the script is placed.
        out += "\\u003C";
        break;
      case '>':
        out += "\\u003E";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
          out += escaped;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // The line and paragraph separators end a line in older script engines.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // The separator takes three bytes, E2 80 A8 or E2 80 A9: two are skipped here and the
          // third by the loop's own step.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += "\"";
  return out;
}

std::string MZRBrowserWindowController::formPostScript(const pal::URLRequest& request) {
  const std::string action = javaScriptStringLiteral(request.url.absoluteString());
  const std::string body = javaScriptStringLiteral(request.HTTPBody.value_or(""));
  return "(function () {\n"
         "  var fields = JSON.parse(" +
         body +
         ");\n"
         "  if (fields === null || typeof fields !== 'object' || Array.isArray(fields)) {\n"
         "    throw new TypeError('The request body is not a JSON object.');\n"
         "  }\n"
         "  var form = document.createElement('form');\n"
         "  form.method = 'post';\n"
         // A form is sent in its page's encoding unless told otherwise; a blank page's is not UTF-8.
         "  form.acceptCharset = 'UTF-8';\n"
         "  form.action = " +
         action +
         ";\n"
         "  Object.keys(fields).forEach(function (name) {\n"
         "    var input = document.createElement('input');\n"
         "    input.type = 'hidden';\n"
         "    input.name = name;\n"
         "    input.value = fields[name];\n"
         "    form.appendChild(input);\n"
         "  });\n"
         "  (document.body || document.documentElement).appendChild(form);\n"
         "  form.submit();\n"
         "})();\n";
}

void MZRBrowserWindowController::wkWebviewPostRequest(const pal::URLRequest& request) {
  pal::Weak<MZRBrowserWindowController> weak = sharedFrom<MZRBrowserWindowController>();
  // A script that throws starts no navigation, so the web view would report no failure itself. The
  // error is therefore passed to the navigation delegate as a failed load, which in this class
  // shows the error view.
  webView()->evaluateJavaScript(formPostScript(request), [weak](pal::Ref<pal::Error> error) {
    if (!error) {
      return;
    }
    auto controller = weak.lock();
    if (!controller) {
      return;
    }
    auto view = controller->webView();
    auto delegate = view->navigationDelegate();
    if (delegate && delegate->respondsToDidFailProvisionalNavigation()) {
      // The report runs later on the main queue, outside the script callback; the block holds the
      // view, delegate and error until then.
      pal::DispatchQueue::main()->async(
          [view, delegate, error] { delegate->didFailProvisionalNavigation(*view, error); });
    }
  });
}

const pal::Ref<pal::WebView>& MZRBrowserWindowController::webView() {
  if (!webView_) {
    pal::WebViewConfiguration configuration;
    configuration.pluginsEnabled = true;
    // The empty frame is enough here because showInBox sizes the view to the box.
    webView_ = pal::WebView::make(pal::Rect(), configuration);
    // The delegates are set before the view is handed out, so the first load already reports to
    // the controller.
    auto self = sharedFrom<MZRBrowserWindowController>();
    webView_->setUIDelegate(self);
    webView_->setNavigationDelegate(self);
  }
  return webView_;
}

pal::Ref<pal::View> MZRBrowserWindowController::contentBoxView() const {
  auto box = contentBox();
  if (!box || box->subviews().empty()) {
    return nullptr;
  }
  // showInBox leaves one subview in the box, so the front one is the view on show.
  return box->subviews().front();
}

void MZRBrowserWindowController::showInBox(const pal::Ref<pal::View>& view) {
  auto box = contentBox();
  if (!box || !view) {
    return;
  }
  // A view already on show stays in place, so repeated loads do not detach and re-attach the web
  // view.
  if (contentBoxView() == view) {
    return;
  }
  // The list is read afresh on each pass because every removal changes it. The removed web view or
  // error view survives, as the controller keeps its own reference to each.
  while (!box->subviews().empty()) {
    box->subviews().back()->removeFromSuperview();
  }
  view->setFrame(box->bounds());
  view->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  box->addSubview(view);
  box->setNeedsDisplay(true);
}

// A null error leaves the box as it is. Otherwise the error view takes the web view's place until
// loadRequest shows the web view again.
void MZRBrowserWindowController::showErrorView(const pal::Ref<pal::Error>& error) {
  if (error) {
    if (auto view = errorView()) {
      showInBox(view);
    }
  }
}

void MZRBrowserWindowController::didFailProvisionalNavigation(pal::WebView&,
                                                              const pal::Ref<pal::Error>& error) {
  showErrorView(error);
}

void MZRBrowserWindowController::didFailNavigation(pal::WebView&, const pal::Ref<pal::Error>& error) {
  showErrorView(error);
}

pal::Ref<pal::WebView> MZRBrowserWindowController::createWebView(pal::WebView& view,
                                                                 const pal::NavigationAction& action) {
  // A link meant for a new window is loaded in the same view, and the null result means no second
  // web view is opened.
  if (!action.targetsMainFrame) {
    view.loadRequest(action.request);
  }
  return nullptr;
}

// Answers a page's file input with a sheet on this window, passing on the chosen URLs, or no value
// when the panel is dismissed or cannot be shown.
void MZRBrowserWindowController::runOpenPanel(pal::WebView&,
                                              const pal::OpenPanelParameters& parameters,
                                              OpenPanelCompletion completion) {
  auto panel = pal::OpenPanel::make();
  // The panel offers what the page's file input accepts, no more: its types, one file or several.
  panel->setAllowsMultipleSelection(parameters.allowsMultipleSelection);
  panel->setCanChooseDirectories(parameters.allowsDirectories);
  std::vector<std::string> extensions;
  std::vector<std::string> mediaTypes;
  for (const auto& type : parameters.acceptedTypes) {
    // Sorts the accepted types by form: ".png" goes in as the extension "png", "image/png" as a
    // media type. An entry that is neither, such as a lone dot, is dropped.
    if (type.size() > 1 && type.front() == '.') {
      extensions.push_back(type.substr(1));
    } else if (type.find('/') != std::string::npos) {
      mediaTypes.push_back(type);
    }
  }
  panel->setAllowedFileTypes(std::move(extensions));
  panel->setAllowedContentTypes(std::move(mediaTypes));
  // The sheet's block takes this copy, leaving the original for the case where the sheet does not
  // begin. The block also holds the panel, so its URLs can still be read when the user answers.
  auto shown = completion;
  const bool began =
      panel->beginSheetModalForWindow(window().get(), [panel, shown](pal::ModalResponse response) {
        if (response == pal::ModalResponse::OK) {
          shown(panel->URLs());
        } else {
          shown(std::nullopt);
        }
      });
  if (!began) {
    completion(std::nullopt);
  }
}
