#include "KVPPlatform/GUIs/Main/KVPPlatformDelegate.h"

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LocalFileDraggingHelper/MZRLocalFileDraggingHelper.h"
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/UserDefaults.h"
#include "pal/ui/Application.h"
#include "pal/ui/DocumentController.h"

namespace {
std::string localized(const char* key) {
  return pal::Bundle::mainBundle()->localizedString(key, "", "");
}
}  // namespace

KVPPlatformDelegate::~KVPPlatformDelegate() {
  MZRLocalFileDraggingHelper::setApplicationOpenFileHandler(nullptr);
}

void KVPPlatformDelegate::applicationWillFinishLaunching() {
  // Files dropped on a window open as if the desktop had asked for them.
  std::weak_ptr<KVPPlatformDelegate> weak = sharedFrom<KVPPlatformDelegate>();
  MZRLocalFileDraggingHelper::setApplicationOpenFileHandler([weak](const std::string& path) {
    auto self = weak.lock();
    return self && self->applicationOpenFile(path);
  });
  pal::UserDefaults::standardUserDefaults().setInteger(500, "NSInitialToolTipDelay");
  // The launch's activity report (only where the usage reports are installed).
  KVPDataReportHooks::applicationWillFinishLaunching();
}

void KVPPlatformDelegate::applicationDidFinishLaunching() {
  MZRFileAccess::setForceSandboxPath(true);
  if (rendererCheck_ && !rendererCheck_()) {
    launchRefused_ = true;
    if (alertPresenter_) {
      alertPresenter_(localized("Device Unsupport Hint"), localized("Support Devices list"), localized("OK"));
    }
    if (terminate_) {
      terminate_();
    }
    return;
  }
  mainMenu_ = KVPMainMenu::make(std::static_pointer_cast<KVPMainMenuHost>(sharedFrom<KVPPlatformDelegate>()));
  mainMenu_->mainMenu()->setTitle("主菜单");
  pal::Application::shared()->setMainMenu(mainMenu_->mainMenu());
  pal::Application::shared()->setDelegate(mainMenu_);
  mainWindowController_ = KVPMainWindowController::init();
  feedbackWindowController_ = KVPBrowserWindowController::init();
  // Loading the window builds the content controller, the player stack, the restored playlist and the first
  // page.
  const auto& window = mainWindowController_->window();
  window->makeMainWindow();
  if (startupSchemeUrl_) {
    mainWindowController_->openFile(*startupSchemeUrl_);
    startupSchemeUrl_.reset();
  }
  mainWindowController_->showWindow();
}

bool KVPPlatformDelegate::applicationShouldHandleReopen(bool) {
  if (mainWindowController_ && !mainWindowController_->window()->isVisible()) {
    mainWindowController_->showWindow();
  }
  return true;
}

bool KVPPlatformDelegate::applicationOpenFile(const std::string& path) {
  const pal::URL url = pal::URL::fileURLWithPath(path);
  if (mainWindowController_) {
    mainWindowController_->openFile(url);
    if (!mainWindowController_->window()->isVisible()) {
      mainWindowController_->showWindow();
    }
  } else {
    startupSchemeUrl_ = url;
  }
  return true;
}

void KVPPlatformDelegate::handleURLEvent(const std::optional<std::string>& directObject) {
  std::optional<pal::URL> url;
  if (directObject) {
    url = pal::URL::URLWithString(*directObject);
  }
  if (mainWindowController_) {
    if (url) {
      mainWindowController_->openFile(*url);
    }
  } else {
    startupSchemeUrl_ = url;
  }
}

pal::Ref<pal::ViewController> KVPPlatformDelegate::contentViewController() const {
  return mainWindowController_ ? mainWindowController_->contentViewController() : nullptr;
}

pal::Ref<ZNPPlayerManager> KVPPlatformDelegate::playerManager() {
  auto content = mainWindowController_ ? mainWindowController_->contentViewController() : nullptr;
  return content ? content->playerManager() : nullptr;
}

pal::Ref<KVPScreenWindow> KVPPlatformDelegate::mainWindow() {
  return mainWindowController_ ? mainWindowController_->window() : nullptr;
}

std::vector<pal::URL> KVPPlatformDelegate::recentDocumentURLs() {
  std::vector<pal::URL> urls;
  for (const auto& text : pal::DocumentController::sharedDocumentController().recentDocumentURLs()) {
    if (auto url = pal::URL::URLWithString(text)) {
      urls.push_back(*url);
    }
  }
  return urls;
}

void KVPPlatformDelegate::clearRecentDocuments() {
  pal::DocumentController::sharedDocumentController().clearRecentDocuments();
}

void KVPPlatformDelegate::showFeedbackPage(const pal::URL& address, pal::Object* sender) {
  if (!feedbackWindowController_) {
    KVPMainMenuHost::showFeedbackPage(address, sender);
    return;
  }
  const auto& window = feedbackWindowController_->window();
  // A window on screen keeps its place and size; the desktop places a window it shows anew.
  if (!feedbackShown_ || !window->isVisible()) {
    window->setContentSize(MZRBrowserWindowController::kContentSize);
    window->orderFront();
    feedbackShown_ = true;
  }
  feedbackWindowController_->loadRequest(pal::URLRequest::requestWithURL(address));
}

void KVPPlatformDelegate::terminate(pal::Object*) {
  if (quit_) {
    quit_();
  }
}
