/*
 * Forwards the recent-documents calls to one replaceable backend, which starts as a list in
 * memory. The backend belongs to the program rather than to the controller object, so it can be
 * replaced before the controller is first used.
 */
#include "pal/ui/DocumentController.h"

#include <algorithm>

namespace pal {

namespace {

class MemoryBackend : public DocumentController::Backend {
 public:
  void noteNewRecentDocumentURL(const URL& url) override {
    const std::string text = url.absoluteString();
    // Removing an equal entry first moves a known document to the front instead of listing it
    // twice: noting b in [a, b] gives [b, a].
    std::erase(urls_, text);
    urls_.insert(urls_.begin(), text);
  }
  std::vector<std::string> recentDocumentURLs() const override { return urls_; }
  void clearRecentDocuments() override { urls_.clear(); }

 private:
  std::vector<std::string> urls_;
};

std::shared_ptr<DocumentController::Backend>& backend() {
  static std::shared_ptr<DocumentController::Backend> current = std::make_shared<MemoryBackend>();
  return current;
}

}  // namespace

DocumentController& DocumentController::sharedDocumentController() {
  static DocumentController controller;
  return controller;
}

void DocumentController::setBackend(std::shared_ptr<Backend> replacement) {
  // The fallback is a new, empty list; entries of the previous backend are not carried over.
  backend() = replacement ? std::move(replacement) : std::make_shared<MemoryBackend>();
}

void DocumentController::noteNewRecentDocumentURL(const URL& url) {
  backend()->noteNewRecentDocumentURL(url);
}

std::vector<std::string> DocumentController::recentDocumentURLs() const {
  return backend()->recentDocumentURLs();
}

void DocumentController::clearRecentDocuments() {
  backend()->clearRecentDocuments();
}

}  // namespace pal
