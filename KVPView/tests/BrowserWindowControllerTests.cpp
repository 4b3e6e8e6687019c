// The browser window controller with a scripted page engine: how requests are sent (loaded or submitted as
// a form), what the escaped form script holds, what the web view's observed values do to the window, and
// the error view.

#include <gtest/gtest.h>

#include "KVPView/BrowserWindow/MZRBrowserWindowController.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "pal/ui/OpenPanel.h"
#include "pal/ui/WindowNotifications.h"
#include "tests/support/MainQueue.h"

namespace {

// Records what the controller asks of the engine; scripts fail when told to.
class ScriptedEngine : public pal::WebViewEngine {
 public:
  // Keeps only the address. A request's method and body are not recorded here, so tests check
  // those through the scripts.
  void loadRequest(const pal::URLRequest& request) override {
    loaded.push_back(request.url.absoluteString());
  }
  void goBack() override { calls.push_back("back"); }
  void goForward() override { calls.push_back("forward"); }
  void reload() override { calls.push_back("reload"); }
  void evaluateJavaScript(const std::string& script,
                          std::function<void(pal::Ref<pal::Error>)> completion) override {
    scripts.push_back(script);
    // Answers before returning, so any delay a test sees between a failed script and the error
    // view comes from the controller's side.
    completion(scriptFails ? pal::Error::make("script", 1) : nullptr);
  }
  void* nativeWidget() const override { return nullptr; }

  std::vector<std::string> loaded;
  std::vector<std::string> calls;
  std::vector<std::string> scripts;
  bool scriptFails = false;
};

using testsupport::drainMainQueue;

// Puts a scripted engine behind the controller's web view, so tests can play both sides: they call
// the controller and read what reached the engine, or report values on the web view and read the
// window's controls.
class BrowserWindowController : public ::testing::Test {
 protected:
  BrowserWindowController() {
    // Installed before the controller exists, because the web view takes its engine from this
    // factory when it is made.
    pal::WebView::setEngineFactory([this](pal::WebView&) {
      auto made = std::make_unique<ScriptedEngine>();
      // Ownership goes to the caller with the return, so this is a borrowed pointer. It must not
      // be used once the web view has let go of its engine.
      engine = made.get();
      return made;
    });
    controller = std::make_shared<MZRBrowserWindowController>();
    // Called for its effect. The tests use the engine pointer straight away, so the web view must
    // exist by the end of the constructor.
    controller->window();
  }
  // The factory is shared by the whole process and its lambda holds this fixture. Left installed,
  // it would write to a destroyed object when the next web view is made.
  ~BrowserWindowController() override { pal::WebView::setEngineFactory(nullptr); }

  // The text must parse, since the result is dereferenced without a check.
  static pal::URL url(const char* text) { return *pal::URL::URLWithString(text); }

  ScriptedEngine* engine = nullptr;
  pal::Ref<MZRBrowserWindowController> controller;
};

TEST(BrowserWindowScript, StringLiteralsStayOneLiteral) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", R"("plain")"},
      {"x'y", R"("x\'y")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"one\ntwo\r", R"("one\ntwo\r")"},
      {"</script>", R"("\u003C/script\u003E")"},
      {std::string("nul\0tab\t", 8), R"("nul\u0000tab\u0009")"},
      {"line\u2028para\u2029", R"("line\u2028para\u2029")"},
      {"日本語 é", "\"日本語 é\""},
  };
  for (const auto& [text, literal] : cases) {
    EXPECT_EQ(MZRBrowserWindowController::javaScriptStringLiteral(text), literal) << text;
  }
}

TEST_F(BrowserWindowController, LoadingShowsTheWebViewResetsProgressAndDisablesHistory) {
  auto webView = controller->webView();
  // Brings the window into the state that a load has to undo: bar full and hidden, both history
  // buttons on. The assertion below makes sure of the hidden bar, without which seeing it after
  // the load would prove nothing.
  webView->noteEstimatedProgress(1.0);
  webView->noteBackForward(true, true);
  ASSERT_TRUE(controller->progress()->isHidden());

  controller->loadRequest(pal::URLRequest::requestWithURL(url("http://127.0.0.1:1/a")));
  EXPECT_EQ(engine->loaded, std::vector<std::string>{"http://127.0.0.1:1/a"});
  EXPECT_EQ(controller->contentBoxView(), webView);
  EXPECT_EQ(controller->progress()->doubleValue(), 0);
  EXPECT_FALSE(controller->progress()->isHidden());
  EXPECT_FALSE(controller->backwardButton()->isEnabled());
  EXPECT_FALSE(controller->forwardButton()->isEnabled());
  EXPECT_EQ(controller->progress()->minValue(), 0);
  EXPECT_EQ(controller->progress()->maxValue(), 1);
  // Set up once loaded: the window moves by its background.
  EXPECT_TRUE(controller->window()->isMovableByWindowBackground());
}

TEST_F(BrowserWindowController, ObservedValuesReachTheWindow) {
  auto webView = controller->webView();
  webView->noteTitle("Page");
  EXPECT_EQ(controller->titleField()->stringValue(), "Page");
  // An empty title is passed on too and clears the old one.
  webView->noteTitle("");
  EXPECT_EQ(controller->titleField()->stringValue(), "");

  // The bar hides only above 0.9999.
  const std::pair<double, bool> progress[] = {{0.3, false}, {0.9999, false}, {0.99995, true}, {1.0, true}};
  for (const auto& [value, hidden] : progress) {
    // Goes back to 0.5 first so that the bar is visible before each case. Otherwise the hidden
    // state left by 0.99995 could satisfy the check for 1.0.
    webView->noteEstimatedProgress(0.5);
    webView->noteEstimatedProgress(value);
    EXPECT_DOUBLE_EQ(controller->progress()->doubleValue(), value);
    EXPECT_EQ(controller->progress()->isHidden(), hidden) << value;
  }

  webView->noteBackForward(true, true);
  webView->noteBackForward(true, false);
  EXPECT_TRUE(controller->backwardButton()->isEnabled());
  EXPECT_FALSE(controller->forwardButton()->isEnabled());
  // The swapped pair shows that each button follows its own flag.
  webView->noteBackForward(false, true);
  EXPECT_FALSE(controller->backwardButton()->isEnabled());
  EXPECT_TRUE(controller->forwardButton()->isEnabled());

  // The backward button is disabled at this point, yet "back" is recorded below: sending the
  // action directly does not ask whether the button is enabled.
  controller->backwardButton()->sendAction();
  controller->forwardButton()->sendAction();
  controller->reloadButton()->sendAction();
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"back", "forward", "reload"}));
}

TEST_F(BrowserWindowController, PostWithBodyIsSubmittedAsAFormInThePage) {
  // The method is compared without case.
  controller->loadRequest(pal::URLRequest{url("http://127.0.0.1:1/submit?x=1"), "Post", R"({"a":"x'y"})"});
  EXPECT_TRUE(engine->loaded.empty());
  ASSERT_EQ(engine->scripts.size(), 1u);
  const std::string& script = engine->scripts[0];
  // The body becomes one string literal that the page parses as JSON, so {"a":"x'y"} appears with
  // its double quotes and its apostrophe escaped.
  EXPECT_NE(script.find(R"(JSON.parse("{\"a\":\"x\'y\"}"))"), std::string::npos) << script;
  EXPECT_NE(script.find(R"(form.action = "http://127.0.0.1:1/submit?x=1";)"), std::string::npos) << script;
  EXPECT_EQ(controller->contentBoxView(), controller->webView());

  // Without a body (or with another method) the request is loaded.
  controller->loadRequest(pal::URLRequest{url("http://127.0.0.1:1/p"), "POST", std::nullopt});
  controller->loadRequest(pal::URLRequest{url("http://127.0.0.1:1/g"), "GET", std::string("{}")});
  EXPECT_EQ(engine->loaded, (std::vector<std::string>{"http://127.0.0.1:1/p", "http://127.0.0.1:1/g"}));
  // Still the one script from the first request: both the method and a body are needed for the
  // form route.
  EXPECT_EQ(engine->scripts.size(), 1u);
}

TEST_F(BrowserWindowController, FailedScriptOrLoadShowsTheErrorView) {
  // Set before the load, because the engine reads it when the script arrives and answers at once.
  engine->scriptFails = true;
  controller->loadRequest(pal::URLRequest{url("http://127.0.0.1:1/submit"), "POST", std::string("[]")});
  // The failure reaches the error view through the main queue.
  EXPECT_EQ(controller->contentBoxView(), controller->webView());
  drainMainQueue();
  EXPECT_EQ(controller->contentBoxView(), controller->errorView());

  controller->loadRequest(pal::URLRequest::requestWithURL(url("http://127.0.0.1:1/a")));
  EXPECT_EQ(controller->contentBoxView(), controller->webView());
  auto webView = controller->webView();
  // A failure without an error changes nothing.
  controller->didFailNavigation(*webView, nullptr);
  EXPECT_EQ(controller->contentBoxView(), webView);
  // Shows the error view without draining the queue, unlike the failed script above.
  controller->didFailNavigation(*webView, pal::Error::make("net", 2));
  EXPECT_EQ(controller->contentBoxView(), controller->errorView());
}

TEST_F(BrowserWindowController, NewWindowNavigationLoadsHereAndClosingBlanksThePage) {
  auto webView = controller->webView();
  pal::NavigationAction action{pal::URLRequest::requestWithURL(url("http://127.0.0.1:1/new")), false};
  // Null tells the caller that no new web view was made; the request goes to the existing one
  // instead.
  EXPECT_EQ(controller->createWebView(*webView, action), nullptr);
  EXPECT_EQ(engine->loaded, std::vector<std::string>{"http://127.0.0.1:1/new"});

  // Posted by hand with the controller's window as its object, so the closing is handled without a
  // real window being closed.
  pal::NotificationCenter::defaultCenter().post(pal::kWindowWillCloseNotification, controller->window());
  EXPECT_EQ(engine->loaded.back(), "about:blank");
  EXPECT_EQ(controller->webView(), webView);
}

TEST_F(BrowserWindowController, FileInputIsAnsweredByTheOpenPanel) {
  auto backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  pal::OpenPanel::setBackend(backend);
  // The outer list counts the answers, and the optional tells a cancelled panel, which has no
  // value, from a list of chosen files.
  std::vector<std::optional<std::vector<pal::URL>>> answers;
  controller->runOpenPanel(*controller->webView(), {}, [&](auto urls) { answers.push_back(urls); });
  ASSERT_EQ(backend->requests().size(), 1u);
  // A sheet on the browser window.
  EXPECT_EQ(backend->requests()[0].parent.lock(), controller->window());
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath("/tmp/a.txt")}));
  drainMainQueue();
  controller->runOpenPanel(*controller->webView(), {}, [&](auto urls) { answers.push_back(urls); });
  ASSERT_TRUE(backend->respond(pal::ModalResponse::Cancel));
  drainMainQueue();
  pal::OpenPanel::setBackend(nullptr);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->size(), 1u);
  EXPECT_EQ(answers[0]->front().path(), "/tmp/a.txt");
  EXPECT_FALSE(answers[1]);
}

// The panel answering a page's file input offers what the input accepts: its media types and extensions,
// one file or several, no folders.
TEST_F(BrowserWindowController, TheFilePanelOffersOnlyWhatTheFileInputAccepts) {
  auto backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  pal::OpenPanel::setBackend(backend);
  pal::OpenPanelParameters parameters;
  parameters.allowsMultipleSelection = true;
  // Entries with a slash are media types and keep their order. ".pdf" loses its dot and becomes
  // the extension "pdf", and "." would leave an empty extension, so it is dropped.
  parameters.acceptedTypes = {"image/png", ".pdf", "image/*", "."};
  controller->runOpenPanel(*controller->webView(), parameters, [](auto) {});
  pal::OpenPanelParameters single;
  controller->runOpenPanel(*controller->webView(), single, [](auto) {});
  ASSERT_EQ(backend->requests().size(), 2u);
  const auto& many = backend->requests()[0];
  EXPECT_EQ(many.allowedFileTypes, std::vector<std::string>{"pdf"});
  EXPECT_EQ(many.allowedContentTypes, (std::vector<std::string>{"image/png", "image/*"}));
  EXPECT_TRUE(many.allowsMultipleSelection);
  EXPECT_FALSE(many.canChooseDirectories);
  const auto& one = backend->requests()[1];
  EXPECT_TRUE(one.allowedFileTypes.empty());
  EXPECT_TRUE(one.allowedContentTypes.empty());
  EXPECT_FALSE(one.allowsMultipleSelection);
  // Two panels are waiting, so two answers are needed before the backend is taken away.
  backend->respond(pal::ModalResponse::Cancel);
  backend->respond(pal::ModalResponse::Cancel);
  drainMainQueue();
  pal::OpenPanel::setBackend(nullptr);
}

// Uses no fixture, so no engine factory is installed and the web view has nothing to load with.
TEST(BrowserWindowWithoutEngine, EveryLoadShowsTheErrorView) {
  pal::WebView::setEngineFactory(nullptr);
  auto controller = std::make_shared<MZRBrowserWindowController>();
  controller->loadRequest(pal::URLRequest::requestWithURL(*pal::URL::URLWithString("http://127.0.0.1:1/")));
  drainMainQueue();
  EXPECT_EQ(controller->contentBoxView(), controller->errorView());
}

}  // namespace
