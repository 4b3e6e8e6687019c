#pragma once
// pal::DocumentController: the application's recent documents (Open Recent). The desktop host installs a
// backend that keeps them in the desktop's recent-files list; headless they are kept in memory, newest
// first. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pal/foundation/URL.h"

namespace pal {

class DocumentController {
 public:
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual void noteNewRecentDocumentURL(const URL& url) = 0;
    virtual std::vector<std::string> recentDocumentURLs() const = 0;
    virtual void clearRecentDocuments() = 0;
  };

  static DocumentController& sharedDocumentController();
  // nullptr puts the in-memory list back.
  static void setBackend(std::shared_ptr<Backend> backend);

  void noteNewRecentDocumentURL(const URL& url);
  std::vector<std::string> recentDocumentURLs() const;
  void clearRecentDocuments();

 private:
  DocumentController() = default;
};

}  // namespace pal
