/*
 * Creates the licence window on the first request and keeps it for later showings. Showing goes
 * through window(), which builds the window and its PDF view and then calls windowDidLoad once to
 * configure them and load the document.
 */
#include "KVPPlatform/GUIs/Main/About/KVPLicenseWindowController.h"

#include "pal/foundation/Bundle.h"

pal::Ref<KVPLicenseWindowController> KVPLicenseWindowController::initWithMainWindow(
    const pal::Ref<KVPScreenWindow>& mainWindow) {
  auto controller = std::make_shared<KVPLicenseWindowController>();
  controller->mainWindow_ = mainWindow;
  return controller;
}

const pal::Ref<KVPScreenWindow>& KVPLicenseWindowController::window() {
  if (!window_) {
    window_ = KVPScreenWindow::make(kContentSize);
    licenceView_ = std::make_shared<KVPPDFView>(pal::Rect(pal::Point{}, kContentSize));
    licenceView_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
    window_->contentView()->addSubview(licenceView_);
    // Both the window and the PDF view must exist by now, since windowDidLoad uses them without a
    // check.
    windowDidLoad();
  }
  return window_;
}

void KVPLicenseWindowController::windowDidLoad() {
  auto bundle = pal::Bundle::mainBundle();
  window_->setTitle(bundle->localizedString("Open Source licenses", "", ""));
  window_->setLevel(KVPScreenWindow::kFloatingWindowLevel);
  // A clear colour has alpha 0, so the PDF view skips its background fill and draws only the
  // pages.
  licenceView_->setBackgroundColor(pal::Color::clearColor());
  // At the initial width of 560 a page is scaled to 560 - 2 * 8 = 544 points.
  licenceView_->setAutoScales(true);
  licenceView_->setDisplayMode(KVPPDFView::kDisplaySinglePageContinuous);
  // Without the document the view stays empty.
  if (auto path = bundle->pathForResource(kDocumentName, kDocumentType)) {
    licenceView_->loadDocument(*path);
  }
}

void KVPLicenseWindowController::showWindow(const pal::Ref<pal::Object>&) {
  window()->showCenteredOverWindow(mainWindow().get());
}
