/*
 * Routes launch, reopen, file and URL events to the main window and answers the main menu's
 * questions about it. Whether mainWindowController_ exists decides the path: before launch has
 * made it, requests wait in startupSchemeUrl_ and startupFileUrls_, and afterwards they go
 * straight to the window. applicationDidFinishLaunching opens what is waiting, empties the queue
 * and then shows the window. Both queue fields are set through setStartupSchemeUrl, which also
 * clears the list, so a later arrival replaces an earlier one.
 */
#include "KVPPlatform/GUIs/Main/KVPPlatformDelegate.h"

#include <algorithm>
#include <cstdio>

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LocalFileDraggingHelper/MZRLocalFileDraggingHelper.h"
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/UserDefaults.h"
#include "pal/ui/Application.h"
#include "pal/ui/DocumentController.h"

KVPPlatformDelegate::~KVPPlatformDelegate() {
  // The handler is set through a static call and is not tied to one window, so it is taken back
  // when the delegate goes.
  MZRLocalFileDraggingHelper::setApplicationOpenFileHandler(nullptr);
}

void KVPPlatformDelegate::applicationWillFinishLaunching() {
  // Files dropped on a window open as if the desktop had asked for them.
  std::weak_ptr<KVPPlatformDelegate> weak = sharedFrom<KVPPlatformDelegate>();
  // The weak reference keeps the handler from prolonging the delegate's life; once the delegate is
  // gone, a drop is answered with false.
  MZRLocalFileDraggingHelper::setApplicationOpenFileHandler([weak](const std::string& path) {
    auto self = weak.lock();
    return self && self->applicationOpenFile(path);
  });
  pal::UserDefaults::standardUserDefaults().setInteger(500, "NSInitialToolTipDelay");
  // The launch's activity report (only where the usage reports are installed).
  KVPDataReportHooks::applicationWillFinishLaunching();
}

void KVPPlatformDelegate::applicationDidFinishLaunching() {
  // Set before the desktop check and the window loading, so that folders looked up during those
  // steps already follow it.
  MZRFileAccess::setForceSandboxPath(true);
  const std::shared_ptr<KVPDesktop> desktop = KVPDesktop::current();
  if (!desktop->canShowVideo()) {
    // A refused launch returns with mainWindowController_ still null. Files that arrive while the
    // alert is open are therefore only queued, and playerManager() and mainWindow() answer null.
    launchRefused_ = true;
    std::fprintf(stderr, "The player cannot show video here: no video output could be made.\n");
    KVPDesktop::Alert alert;
    alert.style = KVPDesktop::AlertStyle::Warning;
    alert.message = localized("Device Unsupport Hint");
    alert.information = localized("Support Devices list");
    alert.buttons = {localized("OK")};
    desktop->beginAlert(nullptr, alert, [](long) { KVPDesktop::current()->quit(); });
    return;
  }
  // The menu is made before the window controller, so its host's playerManager() and mainWindow()
  // still return null at this point.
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
  // The list is tested first because an arrival of several files fills both fields. With a.mp4 and
  // b.mp4 queued, startupSchemeUrl_ holds a.mp4 too, and testing it first would open that file
  // alone.
  if (!startupFileUrls_.empty()) {
    mainWindowController_->openFiles(startupFileUrls_);
  } else if (startupSchemeUrl_) {
    mainWindowController_->openFile(*startupSchemeUrl_);
  }
  setStartupSchemeUrl(std::nullopt);
  mainWindowController_->showWindow();
}

bool KVPPlatformDelegate::applicationShouldHandleReopen(bool) {
  // The argument is ignored; the window's own visibility decides.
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
    setStartupSchemeUrl(url);
  }
  return true;
}

bool KVPPlatformDelegate::applicationOpenFiles(const std::vector<std::string>& paths) {
  // One plain file takes the single-file path. One folder does not, since it has to be expanded
  // below.
  if (paths.size() == 1 && !pal::FileUtils::isDirectory(paths.front())) {
    return applicationOpenFile(paths.front());
  }
  std::vector<pal::URL> urls;
  for (const auto& path : paths) {
    const pal::URL url = pal::URL::fileURLWithPath(path);
    if (!pal::FileUtils::isDirectory(path)) {
      urls.push_back(url);
      continue;
    }
    // A folder's media in name order (the file system lists them in no order a user would know).
    std::vector<pal::URL> media = KVPOpenPanel::mediaFileOpenPanel()->expandChosenURLs({url});
    // Only the media within one folder are sorted; the order of the given paths is kept. Names
    // compare as text: b.mp4, a folder with 2.mp4 and 10.mp4, then a.mp4 gives b.mp4, 10.mp4,
    // 2.mp4, a.mp4.
    std::sort(media.begin(), media.end(),
              [](const pal::URL& a, const pal::URL& b) { return a.path() < b.path(); });
    urls.insert(urls.end(), media.begin(), media.end());
  }
  // Reached with no paths, or with folders that hold no media. Anything queued earlier stays, and
  // front() below is sure of an element.
  if (urls.empty()) {
    return true;
  }
  if (mainWindowController_) {
    mainWindowController_->openFiles(urls);
    if (!mainWindowController_->window()->isVisible()) {
      mainWindowController_->showWindow();
    }
  } else {
    // One arrival, kept whole: it replaces an earlier one as a single file would.
    setStartupSchemeUrl(urls.front());
    // Has to follow setStartupSchemeUrl, which clears this list, and front() has to be read before
    // the move empties urls.
    startupFileUrls_ = std::move(urls);
  }
  return true;
}

void KVPPlatformDelegate::handleURLEvent(const std::optional<std::string>& directObject) {
  // Stays empty when the event carries no text or the text does not parse as a URL; a running
  // window then opens nothing.
  std::optional<pal::URL> url;
  if (directObject) {
    url = pal::URL::URLWithString(*directObject);
  }
  if (mainWindowController_) {
    if (url) {
      mainWindowController_->openFile(*url);
    }
  } else {
    setStartupSchemeUrl(url);
  }
}

pal::Ref<pal::ViewController> KVPPlatformDelegate::contentViewController() const {
  return mainWindowController_ ? mainWindowController_->contentViewController() : nullptr;
}

pal::Ref<ZNPPlayerManager> KVPPlatformDelegate::playerManager() {
  // Null until launch has made the controller. After that, asking for the content controller loads
  // the window if that has not happened yet.
  auto content = mainWindowController_ ? mainWindowController_->contentViewController() : nullptr;
  return content ? content->playerManager() : nullptr;
}

pal::Ref<KVPScreenWindow> KVPPlatformDelegate::mainWindow() {
  return mainWindowController_ ? mainWindowController_->window() : nullptr;
}

std::vector<pal::URL> KVPPlatformDelegate::recentDocumentURLs() {
  std::vector<pal::URL> urls;
  for (const auto& text : pal::DocumentController::sharedDocumentController().recentDocumentURLs()) {
    // Entries that do not parse are left out, so the result can be shorter than the stored list.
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
  // Before launch has made the feedback window, the request falls back to the host's default
  // handling.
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
  // Runs on each call, so a window already on screen changes to the new address without being
  // resized or moved.
  feedbackWindowController_->loadRequest(pal::URLRequest::requestWithURL(address));
}
