/*
 * Drives the open panel through a headless backend that records each request and answers when told
 * to, or by itself with a preset answer. A begin call hands a request to the backend, the
 * backend's answer waits on the main queue, and draining that queue runs the handler and fills in
 * the URLs. Cancelling or ending the sheet closes the panel from the other side and must leave it
 * with one answer. The backend is shared by all panels, so tests that install one also put the
 * default back.
 */
#include <gtest/gtest.h>

#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "pal/ui/OpenPanel.h"
#include "tests/support/MainQueue.h"

namespace pal {
namespace {

using testsupport::drainMainQueue;

// Installs a fresh backend for each test and collects the responses its handlers receive.
class OpenPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenPanel::setBackend(backend); }
  void TearDown() override {
    // Handlers from recordResponse point at this fixture, so queued work has to run while the
    // fixture still exists, and before the backend is replaced.
    drainMainQueue();
    OpenPanel::setBackend(nullptr);
  }

  std::shared_ptr<HeadlessOpenPanelBackend> backend = std::make_shared<HeadlessOpenPanelBackend>();
  std::vector<ModalResponse> responses;
  OpenPanel::Handler recordResponse() {
    return [this](ModalResponse response) { responses.push_back(response); };
  }
};

TEST_F(OpenPanelTest, ConfirmedSheetAnswersOnTheMainQueueWithTheChosenURLs) {
  auto window = Window::make({400, 300});
  auto panel = OpenPanel::make();
  panel->setAllowedFileTypes({"mkv", "mp4"});
  panel->setCanChooseDirectories(true);
  panel->setAllowsMultipleSelection(true);
  panel->setMessage("Choose media");
  int sheetEnds = 0;
  auto token = NotificationCenter::defaultCenter().addObserver(kWindowDidEndSheetNotification, window,
                                                               [&](const Notification&) { ++sheetEnds; });

  ASSERT_TRUE(panel->beginSheetModalForWindow(window.get(), recordResponse()));
  EXPECT_EQ(window->attachedSheet(), panel);
  EXPECT_TRUE(panel->isShowing());
  ASSERT_EQ(backend->requests().size(), 1u);
  // The request must carry the settings made on the panel before it was shown.
  const auto& request = backend->requests()[0];
  EXPECT_EQ(request.allowedFileTypes, (std::vector<std::string>{"mkv", "mp4"}));
  EXPECT_TRUE(request.canChooseFiles);
  EXPECT_TRUE(request.canChooseDirectories);
  EXPECT_TRUE(request.allowsMultipleSelection);
  EXPECT_EQ(request.message, "Choose media");
  // The request refers to its parent window weakly, hence the lock before comparing.
  EXPECT_EQ(request.parent.lock(), window);

  const std::vector<URL> chosen{URL::fileURLWithPath("/v/a.mkv", false), URL::fileURLWithPath("/v/b", true)};
  ASSERT_TRUE(backend->respond(ModalResponse::OK, chosen));
  EXPECT_TRUE(responses.empty()) << "the answer arrives later, on the main queue";
  drainMainQueue();

  EXPECT_EQ(responses, std::vector<ModalResponse>{ModalResponse::OK});
  // The URLs are ready once the handler has run. By then the sheet is also detached, with a single
  // end notification.
  EXPECT_EQ(panel->URLs(), chosen);
  EXPECT_FALSE(panel->isShowing());
  EXPECT_EQ(window->attachedSheet(), nullptr);
  EXPECT_EQ(sheetEnds, 1);
}

TEST_F(OpenPanelTest, CancelledChoiceLeavesNoURLsEvenWhenTheBackendSentSome) {
  auto panel = OpenPanel::make();
  ASSERT_TRUE(panel->begin(recordResponse()));
  // The backend sends a URL along with the cancel. The panel has to drop it, so that code reading
  // the URLs alone does not take a cancelled choice for a real one.
  ASSERT_TRUE(backend->respond(ModalResponse::Cancel, {URL::fileURLWithPath("/v/a.mkv", false)}));
  drainMainQueue();
  EXPECT_EQ(responses, std::vector<ModalResponse>{ModalResponse::Cancel});
  EXPECT_TRUE(panel->URLs().empty());
}

TEST_F(OpenPanelTest, EndingTheSheetOnItsWindowCancelsThePanelOnce) {
  auto window = Window::make({400, 300});
  auto panel = OpenPanel::make();
  ASSERT_TRUE(panel->beginSheetModalForWindow(window.get(), recordResponse()));

  // Ending the sheet from the window's side answers inside this call, before the queue is drained.
  window->endSheet(window->attachedSheet());

  EXPECT_EQ(responses, std::vector<ModalResponse>{ModalResponse::Cancel});
  EXPECT_FALSE(panel->isShowing());
  EXPECT_EQ(backend->dismissCount(), 1u);
  EXPECT_EQ(backend->waitingCount(), 0u);
  // The panel has withdrawn its request, so there is nothing left to answer and respond returns
  // false. The drain below shows that no second response turns up late.
  EXPECT_FALSE(backend->respond(ModalResponse::OK));
  drainMainQueue();
  EXPECT_EQ(responses.size(), 1u);
}

TEST_F(OpenPanelTest, AnswerThatArrivesAfterACancelIsIgnored) {
  // With a preset answer, begin sets off the OK by itself, but it is not delivered until the queue
  // runs. That leaves room for cancel to come first.
  backend->setAutomaticAnswer(
      HeadlessOpenPanelBackend::Answer{ModalResponse::OK, {URL::fileURLWithPath("/a", false)}});
  auto panel = OpenPanel::make();
  ASSERT_TRUE(panel->begin(recordResponse()));
  panel->cancel();
  drainMainQueue();
  EXPECT_EQ(responses, std::vector<ModalResponse>{ModalResponse::Cancel});
  EXPECT_TRUE(panel->URLs().empty());

  // The same panel shows again and takes the answer of its new show.
  ASSERT_TRUE(panel->begin(recordResponse()));
  // The preset answer is not used up by the first show, and the earlier cancel does not carry over
  // to this one.
  drainMainQueue();
  EXPECT_EQ(responses, (std::vector<ModalResponse>{ModalResponse::Cancel, ModalResponse::OK}));
  EXPECT_EQ(panel->URLs().size(), 1u);
}

TEST_F(OpenPanelTest, ShowingPanelRefusesASecondBeginAndKeepsItsHandler) {
  auto panel = OpenPanel::make();
  ASSERT_TRUE(panel->begin(recordResponse()));
  bool secondCalled = false;
  // A refused begin returns false, sends nothing to the backend and leaves the first handler in
  // place.
  EXPECT_FALSE(panel->begin([&](ModalResponse) { secondCalled = true; }));
  EXPECT_EQ(backend->requests().size(), 1u);
  backend->respond(ModalResponse::OK);
  drainMainQueue();
  EXPECT_EQ(responses.size(), 1u);
  EXPECT_FALSE(secondCalled);
}

TEST_F(OpenPanelTest, WindowWithASheetAlreadyKeepsItAndThePanelShowsOnItsOwn) {
  auto window = Window::make({400, 300});
  auto other = Window::make({100, 100});
  ASSERT_TRUE(window->beginSheet(other));
  auto panel = OpenPanel::make();
  // The window can hold one sheet and already has it. The panel still shows and reports success,
  // but does not attach itself.
  ASSERT_TRUE(panel->beginSheetModalForWindow(window.get(), recordResponse()));
  EXPECT_EQ(window->attachedSheet(), other);
  backend->respond(ModalResponse::OK);
  drainMainQueue();
  EXPECT_EQ(responses, std::vector<ModalResponse>{ModalResponse::OK});
  // Closing the panel must not end a sheet that belongs to somebody else.
  EXPECT_EQ(window->attachedSheet(), other);
}

TEST_F(OpenPanelTest, PanelReleasedWhileShowingIsNeverAnswered) {
  backend->setAutomaticAnswer(HeadlessOpenPanelBackend::Answer{ModalResponse::OK, {}});
  bool called = false;
  {
    // Leaving this block drops the test's reference while the answer is still to come. If showing
    // kept the panel alive, the drain would run the handler with OK.
    auto panel = OpenPanel::make();
    ASSERT_TRUE(panel->begin([&](ModalResponse) { called = true; }));
  }
  drainMainQueue();
  EXPECT_FALSE(called);
}

TEST(OpenPanelFilter, ExtensionsMatchWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> types;
    const char* path;
    bool allowed;
  };
  // An empty list allows everything, even names without an extension. Otherwise the last extension
  // decides: a.mkv.txt counts as txt and archive.tar.gz as gz. A file named just mkv has no
  // extension. Case is ignored on both sides.
  const Case cases[] = {
      {{}, "/v/anything.xyz", true},      {{}, "/v/no-extension", true},
      {{"mkv", "mp4"}, "/v/a.mp4", true}, {{"mkv", "mp4"}, "/v/a.MP4", true},
      {{"MKV"}, "/v/a.mkv", true},        {{"mkv"}, "/v/a.mkv.txt", false},
      {{"mkv"}, "/v/mkv", false},         {{"gz"}, "/v/archive.tar.gz", true},
  };
  for (const auto& c : cases) {
    auto panel = OpenPanel::make();
    panel->setAllowedFileTypes(c.types);
    EXPECT_EQ(panel->allowsFileWithExtensionOf(c.path), c.allowed) << c.path;
  }
}

TEST(OpenPanelBackendInstall, NullPutsBackAHeadlessBackend) {
  auto mine = std::make_shared<HeadlessOpenPanelBackend>();
  OpenPanel::setBackend(mine);
  EXPECT_EQ(OpenPanel::backend(), mine);
  // Null does not leave the panels without a backend: a different headless one takes over. This
  // also cleans up after the test, which has no fixture to do so.
  OpenPanel::setBackend(nullptr);
  EXPECT_NE(OpenPanel::backend(), mine);
  EXPECT_NE(std::dynamic_pointer_cast<HeadlessOpenPanelBackend>(OpenPanel::backend()), nullptr);
}

}  // namespace
}  // namespace pal
