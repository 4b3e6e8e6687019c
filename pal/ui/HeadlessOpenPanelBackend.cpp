/*
 * Records each presented panel's settings, then either queues the preset answer or keeps the
 * completion in a first-in, first-out list for respond(). Both ways of answering go through
 * answerLater, so a completion does not run inside the call that triggers it.
 */
#include "pal/ui/HeadlessOpenPanelBackend.h"

#include <algorithm>

#include "pal/dispatch/DispatchQueue.h"

namespace pal {

void HeadlessOpenPanelBackend::present(OpenPanel& panel, Window* parent, Completion done) {
  Request request;
  request.allowedFileTypes = panel.allowedFileTypes();
  request.allowedContentTypes = panel.allowedContentTypes();
  request.canChooseFiles = panel.canChooseFiles();
  request.canChooseDirectories = panel.canChooseDirectories();
  request.allowsMultipleSelection = panel.allowsMultipleSelection();
  request.title = panel.title();
  request.message = panel.message();
  if (parent) {
    request.parent = parent->sharedFrom<Window>();
  }
  requests_.push_back(std::move(request));
  if (automatic_) {
    // The preset is copied and stays for later panels; this panel never enters waiting_, so
    // dismiss() cannot withdraw its answer.
    answerLater(std::move(done), *automatic_);
    return;
  }
  waiting_.push_back({&panel, std::move(done)});
}

void HeadlessOpenPanelBackend::dismiss(OpenPanel& panel) {
  // Drops the completion without running it. A panel already answered matches nothing and leaves
  // the count unchanged.
  auto erased = std::erase_if(waiting_, [&](const Waiting& w) { return w.panel == &panel; });
  dismissed_ += erased;
}

bool HeadlessOpenPanelBackend::respond(ModalResponse response, std::vector<URL> urls) {
  if (waiting_.empty()) {
    return false;
  }
  Completion done = std::move(waiting_.front().done);
  waiting_.pop_front();
  answerLater(std::move(done), Answer{response, std::move(urls)});
  return true;
}

void HeadlessOpenPanelBackend::answerLater(Completion done, Answer answer) {
  DispatchQueue::main()->async([done = std::move(done), answer = std::move(answer)]() mutable {
    // Moves the URLs out, so the block is good for one run.
    done(answer.response, std::move(answer.urls));
  });
}

}  // namespace pal
