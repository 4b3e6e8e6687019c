#pragma once
// pal::HeadlessOpenPanelBackend: the open-panel backend of programs without a display. It shows nothing;
// each presented panel waits until the test answers it, or is answered at once (on the main queue) with a
// preset answer. It records what each panel asked for.

#include <deque>
#include <optional>
#include <vector>

#include "pal/ui/OpenPanel.h"

namespace pal {

class HeadlessOpenPanelBackend : public OpenPanelBackend {
 public:
  // What a panel asked for when it was presented.
  struct Request {
    std::vector<std::string> allowedFileTypes;
    std::vector<std::string> allowedContentTypes;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    std::string title;
    std::string message;
    Weak<Window> parent;
  };
  struct Answer {
    ModalResponse response = ModalResponse::Cancel;
    std::vector<URL> urls;
  };

  void present(OpenPanel& panel, Window* parent, Completion done) override;
  void dismiss(OpenPanel& panel) override;

  // Every later panel is answered with this on the main queue; nullopt makes panels wait for respond().
  void setAutomaticAnswer(std::optional<Answer> answer) { automatic_ = std::move(answer); }
  // Answers the oldest waiting panel (its completion runs on the main queue); false when none waits.
  bool respond(ModalResponse response, std::vector<URL> urls = {});

  std::size_t waitingCount() const { return waiting_.size(); }
  const std::vector<Request>& requests() const { return requests_; }
  std::size_t dismissCount() const { return dismissed_; }

 private:
  struct Waiting {
    const OpenPanel* panel;
    Completion done;
  };
  static void answerLater(Completion done, Answer answer);

  std::optional<Answer> automatic_;
  std::deque<Waiting> waiting_;
  std::vector<Request> requests_;
  std::size_t dismissed_ = 0;
};

}  // namespace pal
