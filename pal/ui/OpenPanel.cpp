/*
 * Runs one showing of an open panel at a time, from begin to a single answer. Beginning attaches
 * the panel as a sheet where possible and hands it to the installed backend. The backend's answer,
 * a cancel and the end of the sheet on the window all lead to finish, which resets the state and
 * then calls the handler. The installed backend is shared by the whole process behind a mutex.
 */
#include "pal/ui/OpenPanel.h"

#include <mutex>

#include "pal/foundation/StringUtils.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"

namespace pal {

namespace {

// A panel has no content of its own to draw here; the backend shows it.
constexpr Size kPanelContentSize{640, 420};

std::mutex& backendMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<OpenPanelBackend>& installedBackend() {
  static std::shared_ptr<OpenPanelBackend> backend = std::make_shared<HeadlessOpenPanelBackend>();
  return backend;
}

// Changes only the bytes A to Z, whatever the locale, so 'P' becomes 'p' and the bytes of
// non-ASCII UTF-8 letters stay as they are.
std::string lowercased(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

}  // namespace

OpenPanel::OpenPanel(PrivateTag tag) : Window(tag, kPanelContentSize, 1) {}

Ref<OpenPanel> OpenPanel::make() {
  auto panel = std::make_shared<OpenPanel>(PrivateTag{});
  panel->setContentView(std::make_shared<View>(Rect({0, 0}, kPanelContentSize)));
  return panel;
}

std::shared_ptr<OpenPanelBackend> OpenPanel::backend() {
  std::lock_guard lock(backendMutex());
  return installedBackend();
}

void OpenPanel::setBackend(std::shared_ptr<OpenPanelBackend> backend) {
  if (!backend) {
    backend = std::make_shared<HeadlessOpenPanelBackend>();
  }
  std::lock_guard lock(backendMutex());
  installedBackend() = std::move(backend);
}

bool OpenPanel::allowsFileWithExtensionOf(const std::string& path) const {
  if (allowedFileTypes_.empty()) {
    return true;
  }
  const std::string extension = lowercased(pathExtension(path));
  for (const auto& type : allowedFileTypes_) {
    if (lowercased(type) == extension) {
      return true;
    }
  }
  return false;
}

bool OpenPanel::beginSheetModalForWindow(Window* window, Handler handler) {
  if (showing_) {
    return false;
  }
  showing_ = true;
  // If show 1 is cancelled and show 2 begins, a late answer to show 1 still carries 1, differs
  // from session_ and is dropped.
  const std::uint64_t session = ++session_;
  handler_ = std::move(handler);
  urls_.clear();
  auto self = sharedFrom<OpenPanel>();
  // When the window refuses the sheet, parent_ stays empty and nothing is observed, but the
  // backend still shows the panel.
  if (window && window->beginSheet(self)) {
    parent_ = window->sharedFrom<Window>();
    // Whoever ends the sheet on the window (a view that goes away) ends the panel with it.
    Weak<OpenPanel> weakSelf = self;
    sheetEndObservation_ = NotificationCenter::defaultCenter().addObserver(
        kWindowDidEndSheetNotification, parent_.lock(), [weakSelf](const Notification&) {
          auto panel = weakSelf.lock();
          auto parent = panel ? panel->parent_.lock() : nullptr;
          // The observer listens to the window, so it first checks that this panel is no longer
          // the attached sheet.
          if (panel && panel->showing_ && (!parent || parent->attachedSheet() != panel)) {
            panel->cancel();
          }
        });
  }
  // Kept for the whole show, so that cancel dismisses through the backend that presented the panel
  // even if setBackend has replaced it since.
  shownBy_ = backend();
  shownBy_->present(
      *this, window,
      [weakSelf = Weak<OpenPanel>(self), session](ModalResponse response, std::vector<URL> urls) {
        auto panel = weakSelf.lock();
        if (panel && panel->showing_ && panel->session_ == session) {
          panel->finish(response, std::move(urls));
        }
      });
  return true;
}

void OpenPanel::cancel() {
  if (!showing_) {
    return;
  }
  if (shownBy_) {
    shownBy_->dismiss(*this);
  }
  finish(ModalResponse::Cancel, {});
}

void OpenPanel::finish(ModalResponse response, std::vector<URL> urls) {
  // Ending the sheet or running the handler may release the last other reference to the panel.
  auto keepAlive = sharedFrom<OpenPanel>();
  // Cleared before endSheet, so that the resulting notification cannot cancel the panel again.
  showing_ = false;
  shownBy_.reset();
  sheetEndObservation_ = {};
  if (auto parent = parent_.lock()) {
    parent->endSheet(keepAlive);
  }
  parent_.reset();
  urls_ = response == ModalResponse::OK ? std::move(urls) : std::vector<URL>{};
  // The handler is moved out before the call, so it may begin this panel again without its new
  // handler being wiped.
  Handler handler = std::move(handler_);
  handler_ = nullptr;
  if (handler) {
    handler(response);
  }
}

}  // namespace pal
