// The engine adapter against a scripted engine: exact event sequences, status tables and service values.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/Utils/ZNPLoggerDelegate.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"
#include "CocoaZenbarPlayer/VortaPlayer/tests/ScriptedEngine.h"
#include "pal/foundation/Exception.h"

namespace {

using scripted::Event;

// One object plays both delegate roles, so calls from the two interfaces land in one list and
// their order can be compared. Speeds are kept apart, so download events do not disturb that
// order. Nothing here is locked: read the fields once the events have been delivered.
class RecordingDelegate : public pal::Object,
                          public MZRVortaPlayerAdapterDelegate,
                          public MZRVortaPlayerAdapterSubtitleDelegate {
 public:
  std::vector<std::string> calls;
  std::vector<std::int64_t> speeds;
  // Written by both didChangeDefinitionTo and receiveSubtitleError, so it holds the error of
  // whichever came last; a null error from a definition change overwrites an earlier one.
  pal::Ref<pal::Error> lastError;
  std::string lastDefinition;
  void vortaPlayerDidTruncateHeader(MZRVortaPlayerAdapter&) override { calls.push_back("header"); }
  void vortaPlayerWillTruncateTailer(MZRVortaPlayerAdapter&) override { calls.push_back("tailer"); }
  void vortaPlayerAdapterPlayDidCompleted(MZRVortaPlayerAdapter&) override { calls.push_back("complete"); }
  void didChangeDefinitionTo(MZRVortaPlayerAdapter&,
                             const std::string& d,
                             const pal::Ref<pal::Error>& e) override {
    calls.push_back("definition");
    lastDefinition = d;
    lastError = e;
  }
  void didCacheDataWithSpeed(MZRVortaPlayerAdapter&, std::int64_t speed) override { speeds.push_back(speed); }
  void receiveSubtitleError(MZRVortaPlayerAdapter&, const pal::Ref<pal::Error>& e) override {
    calls.push_back("subtitleError");
    lastError = e;
  }
};

// An item as the playlist model gives it: "identifier", and "filePath" for an outside file.
class Item : public pal::Object {
 public:
  Item(std::string identifier, std::string filePath = {})
      : identifier_(std::move(identifier)), filePath_(std::move(filePath)) {}
  // An item built from an identifier alone gives an empty value for "filePath", not an empty
  // string, so it reads as having no outside file. Unknown keys give the same empty value.
  pal::Value valueForKey(std::string_view key) const override {
    if (key == "identifier")
      return identifier_;
    if (key == "filePath" && !filePath_.empty())
      return filePath_;
    return {};
  }

 private:
  std::string identifier_, filePath_;
};

class AdapterScriptedTest : public ::testing::Test {
 protected:
  // The order matters: fresh() replaces the scripted player, so it has to come before the adapter
  // that binds to it. The player's log is cleared last, so that calls made while creating the
  // adapter do not show up in tests comparing the whole list. The service's log is left as it is,
  // because the engine start tests read it.
  void SetUp() override {
    engine.fresh();
    adapter = MZRVortaPlayerAdapter::make(nullptr);
    ASSERT_NE(adapter, nullptr);
    delegate = std::make_shared<RecordingDelegate>();
    adapter->setDelegate(delegate);
    adapter->setSubtitleDelegate(delegate);
    player().log.clear();
  }
  // Looked up through the engine at each use, since fresh() puts a new player in place and a
  // reference kept across it would mean the old one.
  scripted::Player& player() { return engine.player(); }
  // Starts recording the new values of one key; tests read them from seen[key]. A key that got no
  // notice reads there as an empty list. The key pointer itself is captured, so pass a string
  // literal or something else that outlives the observation.
  std::vector<pal::Value> observe(const char* key) {
    tokens.push_back(
        adapter->addObserver(key, pal::KeyValueObservingOptionNew,
                             [this, key](pal::Object&, const std::string&, const pal::KeyValueChange& c) {
                               seen[key].push_back(c.newValue);
                             }));
    return {};
  }

  scripted::Engine& engine = scripted::Engine::shared();
  pal::Ref<MZRVortaPlayerAdapter> adapter;
  pal::Ref<RecordingDelegate> delegate;
  std::map<std::string, std::vector<pal::Value>> seen;
  // Declared last and therefore destroyed first: the observations end while the map their
  // callbacks write to, the delegate and the adapter still exist.
  std::vector<pal::ObservationToken> tokens;
};

TEST(AdapterVersion, ComponentsOfShortVersions) {
  using V = std::array<std::int32_t, 3>;
  // Missing parts count as 0 and parts after the third are dropped. Each part is read as its
  // leading decimal digits: "04beta" gives 4, and "x", which has none, gives 0 without stopping
  // the parts behind it, so "2.x.5" is 2, 0, 5.
  const std::vector<std::pair<std::optional<std::string>, V>> cases = {
      {"3", {3, 0, 0}}, {"3.1", {3, 1, 0}},   {"3.1.7.2", {3, 1, 7}},     {std::nullopt, {0, 0, 0}},
      {"", {0, 0, 0}},  {"2.x.5", {2, 0, 5}}, {"10.04beta.3", {10, 4, 3}}};
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(MZRVortaPlayerAdapter::versionComponents(text), expected) << text.value_or("(none)");
  }
}

TEST_F(AdapterScriptedTest, EngineStartGivesVersionDeviceAndLogout) {
  const auto calls = engine.service.log.calls();
  EXPECT_EQ(engine.service.log.count("SetAppVersion("), 1);
  EXPECT_EQ(engine.service.log.count("SetDeviceGUID("), 1);
  EXPECT_GE(engine.service.log.count("OnLogout"), 1);
  EXPECT_EQ(player().handler.load() != nullptr, true);
}

// Engine lines handed to the sink that the adapter installed at start come out of the player core's logger.
TEST_F(AdapterScriptedTest, EngineStartInstallsTheLogSinkThatFeedsTheLogger) {
  ASSERT_EQ(engine.service.log.count("SetLogSink"), 1);
  ASSERT_NE(engine.service.logSink, nullptr);

  struct Capture : ZNPLoggerDelegate {
    void didReceiveLogMessage(ZNPLogger&,
                              const std::string& message,
                              unsigned level,
                              const BKRLayoutLogContext&) override {
      std::lock_guard lock(mutex);
      lines.emplace_back(level, message);
    }
    std::mutex mutex;
    std::vector<std::pair<unsigned, std::string>> lines;
  };
  auto capture = std::make_shared<Capture>();
  ZNPLogger::defaultLogger().setDelegate(capture);
  engine.service.logSink->DoLog(4, U"/src/engine/demux.c", 12, U"open", U"cannot read header");
  // The logger is shared by the whole process. The capture is taken out before the assertions,
  // because a failed ASSERT leaves the test at once and would skip the removal. It also means that
  // the line must have been delivered by the time DoLog returned.
  ZNPLogger::defaultLogger().setDelegate(nullptr);

  std::lock_guard lock(capture->mutex);
  ASSERT_EQ(capture->lines.size(), 1u);
  EXPECT_EQ(capture->lines[0].first, 1u);  // engine errors are logger errors
  // Searched for as a part of the message, so the logger is free to put other text before or after
  // it.
  EXPECT_NE(capture->lines[0].second.find("demux.c:12 open cannot read header"), std::string::npos)
      << capture->lines[0].second;
}

TEST_F(AdapterScriptedTest, CreationFailuresGiveNoAdapter) {
  adapter.reset();  // it uses the scripted player that fresh() replaces
  engine.fresh().service.createResult = MZC::MZ_E_FAIL;
  EXPECT_EQ(MZRVortaPlayerAdapter::make(nullptr), nullptr);
  // The second way to fail: a player has already been handed out when its initialization is
  // refused, so make holds a reference that it has to give back before answering null.
  engine.fresh().player().initializeResult = MZC::MZ_E_FAIL;
  EXPECT_EQ(MZRVortaPlayerAdapter::make(nullptr), nullptr);
  EXPECT_EQ(engine.player().references(), 0);  // the refused player was released
}

// Runs each command in every status from 0 to 6 and expects one engine call in the listed statuses
// and none elsewhere: play calls the engine in 3 and 5, but not in 4. A new command needs its own
// row here.
TEST_F(AdapterScriptedTest, CommandsActOnlyInTheirStatuses) {
  struct Case {
    const char* command;
    std::function<void(MZRVortaPlayerAdapter&)> run;
    std::vector<int> acting;
    const char* call;
  };
  const std::vector<Case> cases = {
      {"play", [](auto& a) { a.play(); }, {3, 5}, "Play"},
      {"pause", [](auto& a) { a.pause(); }, {4}, "Pause"},
      {"stop", [](auto& a) { a.stop(); }, {0, 1, 2, 3, 4, 5, 6}, "Stop"},
      {"seek", [](auto& a) { a.seekToTime(1500); }, {2, 3, 4, 5}, "Seek(1500,1)"},
      {"volume", [](auto& a) { a.setVolume(0.5f); }, {1, 2, 3, 4, 5}, "SetVolume(50)"},
  };
  for (const auto& c : cases) {
    for (int status = 0; status <= 6; ++status) {
      // Set on the engine's player without firing an event, so a command has to go by the status
      // the engine reports now, not by the last status event the adapter received.
      player().status = status;
      player().log.clear();
      // The volume row sends the same 0.5 in each round and still expects a call in statuses 1 to
      // 5, so the adapter may not skip a volume equal to the one it already has.
      c.run(*adapter);
      const bool acts = std::find(c.acting.begin(), c.acting.end(), status) != c.acting.end();
      EXPECT_EQ(player().log.count(c.call), acts ? 1 : 0) << c.command << " in status " << status;
    }
  }
}

TEST_F(AdapterScriptedTest, VolumeAndMuteValues) {
  player().status = 0;
  adapter->setVolume(0.7f);
  EXPECT_EQ(player().log.count("SetVolume"), 0);  // idle: only the field
  EXPECT_FLOAT_EQ(adapter->volume(), 0.7f);
  player().status = 4;
  adapter->setVolume(0.5f);
  adapter->setVolume(10.0f);
  // Muting sends 0 but leaves the chosen factor alone, which is how unmuting can send 1000 again
  // without a new setVolume.
  adapter->setMute(true);
  adapter->setMute(false);
  EXPECT_EQ(player().log.calls(), (std::vector<std::string>{"SetVolume(50)", "SetVolume(1000)",
                                                            "SetVolume(0)", "SetVolume(1000)"}));
  EXPECT_FALSE(adapter->isMuted());
}

// The volume component sends percent / 100 as a float; the engine gets the percent the user chose,
// and factors between two percents still cut down.
TEST_F(AdapterScriptedTest, VolumeFactorsReachTheEngineAsMeant) {
  player().status = 4;
  // The factors are picked for how floats fall. 0.29f is slightly below 0.29, so times 100 it is
  // about 28.9999992, and plain truncation would send 28 instead of 29; 1.05f would likewise give
  // 104. Rounding to the nearest percent is wrong too: 0.555 has to give 55, not 56, and 0.999 has
  // to give 99, not 100.
  const struct {
    float factor;
    const char* call;
  } cases[] = {{1.05f, "SetVolume(105)"}, {0.29f, "SetVolume(29)"},  {0.57f, "SetVolume(57)"},
               {5.13f, "SetVolume(513)"}, {0.555f, "SetVolume(55)"}, {0.999f, "SetVolume(99)"},
               {0.0f, "SetVolume(0)"}};
  for (const auto& c : cases) {
    player().log.clear();
    adapter->setVolume(c.factor);
    // Unmuting works the percent out from the stored factor again, so it has to pass through the
    // same conversion as setVolume and end at the same number.
    adapter->setMute(true);
    adapter->setMute(false);
    EXPECT_EQ(player().log.calls(), (std::vector<std::string>{c.call, "SetVolume(0)", c.call})) << c.factor;
  }
}

TEST_F(AdapterScriptedTest, MediaInfosOnlyOncePrepared) {
  auto& record = player().mediaInfo.record;
  record.videoCount = 1;
  std::u32string codec = U"h264";
  std::copy(codec.begin(), codec.end(), record.videoInfos[0].codecName);
  record.videoInfos[0].width = 160;
  record.audioCount = 2;
  // The record is already filled in at this point, so the status alone accounts for the empty
  // answers.
  for (int status : {0, 1, 2, 6}) {
    player().status = status;
    EXPECT_FALSE(adapter->mediaInfos().has_value()) << status;
  }
  player().status = 3;
  auto infos = adapter->mediaInfos();
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ((*infos)["videoInfos"].asArray()->size(), 1u);
  EXPECT_EQ((*infos)["videoInfos"].asArray()->at(0)["videoCodec"].stringValue(), "h264");
  EXPECT_EQ((*infos)["videoInfos"].asArray()->at(0)["videoWidth"].intValue(), 160);
  EXPECT_EQ((*infos)["audioInfos"].asArray()->size(), 2u);
  EXPECT_EQ(player().mediaInfo.references(), 0);  // released before answering
  // Being prepared is not enough: when the engine cannot fill in the record, the answer is again
  // no value rather than lists with nothing in them.
  player().mediaInfo.infoResult = MZC::MZ_E_FAIL;
  EXPECT_FALSE(adapter->mediaInfos().has_value());
}

TEST_F(AdapterScriptedTest, EventsChangeStateWithNotices) {
  for (auto key : {"status", "currentTime", "loadedTime", "buffering", "error", "playDidComplete"})
    observe(key);
  // The arguments are the old status and the new one. Observers get the new one, so (0, 1)
  // followed by (1, 3) is seen as 1, 3.
  player().fireStatus(0, 1);
  player().fireStatus(1, 3);
  Event progress(MZPlayer::VORTA_PLAYER_EVENT_Progress);
  progress.value(std::int64_t{1234});
  player().fire(progress);
  Event bufferingStart(MZPlayer::VORTA_PLAYER_EVENT_BufferingStart),
      bufferingEnd(MZPlayer::VORTA_PLAYER_EVENT_BufferingEnd);
  player().fire(bufferingStart);
  EXPECT_TRUE(adapter->buffering());
  player().fire(bufferingEnd);
  Event download(MZPlayer::VORTA_PLAYER_EVENT_DownloadInfo);
  // One event feeds two receivers: the first number, 4096, goes to the delegate as the speed, and
  // the last, 1800, becomes loadedTime.
  download.value(MZPlayer::DownloadInfoValue{4096, {0, 0, 0}, 1800});
  player().fire(download);
  Event error(MZPlayer::VORTA_PLAYER_EVENT_Error);
  error.error(MZPlayer::VORTA_MODULE_OPEN, MZPlayer::VORTA_ERROR_FILE_NOT_FOUND, 2);
  player().fire(error);

  EXPECT_EQ(seen["status"], (std::vector<pal::Value>{1, 3}));
  EXPECT_EQ(seen["currentTime"], (std::vector<pal::Value>{1234}));
  EXPECT_EQ(seen["buffering"], (std::vector<pal::Value>{true, false}));
  EXPECT_EQ(seen["loadedTime"], (std::vector<pal::Value>{1800}));
  EXPECT_EQ(delegate->speeds, (std::vector<std::int64_t>{4096}));
  ASSERT_EQ(seen["error"].size(), 1u);
  auto engineError = adapter->error();
  ASSERT_NE(engineError, nullptr);
  EXPECT_EQ(engineError->domain(), MZRPlayerErrorDomain);
  EXPECT_EQ(engineError->code(), 1002);
  EXPECT_EQ(MZRError::module(*engineError), 1);
  EXPECT_EQ(MZRError::detailCode(*engineError), 2);
  EXPECT_EQ(player().subtitle.handlerSets.load(), 1);  // registered at the prepared status
  player().fireStatus(4, 3);
  EXPECT_EQ(player().subtitle.handlerSets.load(), 2);  // and at every later one

  // An error event that carries no error clears the stored one, so error() can go back to null
  // without a new open.
  Event noError(MZPlayer::VORTA_PLAYER_EVENT_Error);
  player().fire(noError);
  EXPECT_EQ(adapter->error(), nullptr);
}

TEST_F(AdapterScriptedTest, UnreadableRecordsChangeNothingOrReportZero) {
  observe("status");
  observe("loadedTime");
  Event status(MZPlayer::VORTA_PLAYER_EVENT_StatusChanged);
  status.valueFails(MZC::MZ_E_FAIL);
  player().fire(status);
  EXPECT_TRUE(seen["status"].empty());
  // Unlike the status, an unreadable download record is still reported, with 0 for both the loaded
  // time and the speed. The status keeps its old value and sends no notice.
  Event download(MZPlayer::VORTA_PLAYER_EVENT_DownloadInfo);
  download.valueFails(MZC::MZ_E_FAIL);
  player().fire(download);
  EXPECT_EQ(seen["loadedTime"], (std::vector<pal::Value>{0}));
  EXPECT_EQ(delegate->speeds, (std::vector<std::int64_t>{0}));
}

TEST_F(AdapterScriptedTest, CompleteSetsDurationFirstAndOpenClearsIt) {
  // No progress event is fired in this test, so the 2000 that observers see must be the engine's
  // duration, put in by the complete event. It goes out before the completion notice, so whoever
  // reacts to the completion already reads the final time.
  player().duration = 2000;
  std::vector<std::string> order;
  tokens.push_back(adapter->addObserver("currentTime", pal::KeyValueObservingOptionNew,
                                        [&](pal::Object&, const std::string&, const pal::KeyValueChange& c) {
                                          order.push_back("time " + std::to_string(c.newValue.intValue()));
                                        }));
  tokens.push_back(adapter->addObserver("playDidComplete", pal::KeyValueObservingOptionNew,
                                        [&](pal::Object&, const std::string&, const pal::KeyValueChange& c) {
                                          order.push_back(std::string("complete ") +
                                                          (c.newValue.boolValue() ? "YES" : "NO"));
                                        }));
  Event complete(MZPlayer::VORTA_PLAYER_EVENT_Complete);
  player().fire(complete);
  EXPECT_TRUE(adapter->playDidComplete());
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"complete"}));
  adapter->open("kivolive://sso/localfile=%2Fa.mp4&pathencoded=1");
  EXPECT_FALSE(adapter->playDidComplete());
  // The open sets the time back to 0 without a notice: the order below has no "time 0" entry. Code
  // that shows the time cannot rely on an observer to learn of this reset.
  EXPECT_EQ(adapter->currentTime(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"time 2000", "complete YES", "complete NO"}));
  EXPECT_EQ(adapter->url(), "kivolive://sso/localfile=%2Fa.mp4&pathencoded=1");
}

TEST_F(AdapterScriptedTest, RefusedOpenBecomesTheError) {
  // The refusal is the return value of the engine's open call, and no error event follows. The
  // adapter has to turn the result into its error before open returns.
  player().openResult = MZC::MZ_E_INVALIDARG;
  adapter->open("nonsense");
  ASSERT_NE(adapter->error(), nullptr);
  EXPECT_EQ(adapter->error()->domain(), MZRPlayerErrorDomain);
}

TEST_F(AdapterScriptedTest, DelegateEventsAndDefinition) {
  Event header(MZPlayer::VORTA_PLAYER_EVENT_SkippedHeader), tail(MZPlayer::VORTA_PLAYER_EVENT_WillSkipTail);
  player().fire(header);
  player().fire(tail);
  adapter->changeDefintion("source");
  Event formatEnd(MZPlayer::VORTA_PLAYER_EVENT_ChangeFormatEnd);
  // The event's own value cannot be read here, so the name passed to the delegate has to be the
  // one remembered from changeDefintion. The engine's code -1006 arrives as 1006, without its
  // sign.
  formatEnd.valueFails(MZC::MZ_E_FAIL).error(3, -1006, 0);
  player().fire(formatEnd);
  Event other(MZPlayer::VORTA_PLAYER_EVENT_AdStart);
  player().fire(other);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"header", "tailer", "definition"}));
  EXPECT_EQ(delegate->lastDefinition, "source");
  ASSERT_NE(delegate->lastError, nullptr);
  EXPECT_EQ(delegate->lastError->code(), 1006);
}

TEST_F(AdapterScriptedTest, CaptureWithoutVideoAnswersNilAtOnce) {
  // Two ways of having no picture: the engine refuses to give a size, or it gives one with a width
  // of 0. Either way the handler runs before the call returns and no capture request reaches the
  // engine.
  for (auto setup : std::vector<std::function<void()>>{[&] { player().videoSizeResult = MZC::MZ_E_FAIL; },
                                                       [&] {
                                                         player().videoSizeResult = MZC::MZ_OK;
                                                         player().videoWidth = 0;
                                                       }}) {
    setup();
    bool called = false;
    adapter->captureWithCompletionHandle([&](const pal::Ref<pal::Image>& image) {
      called = true;
      EXPECT_EQ(image, nullptr);
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(player().log.count("Capture"), 0);
  }
}

TEST_F(AdapterScriptedTest, CaptureAnswersWithCheckedPixels) {
  scripted::CaptureImage picture;
  // Four pixels by three at four bytes each: a row takes 16 bytes and the whole picture 48, which
  // is the smallest byte count the adapter accepts for this size.
  picture.pixels.assign(4 * 3 * 4, 0);
  picture.pixels[0] = 200;
  picture.stride = 16;
  picture.byteCount = 48;
  pal::Ref<pal::Image> got;
  int calls = 0;
  adapter->captureWithCompletionHandle([&](const pal::Ref<pal::Image>& image) {
    got = image;
    ++calls;
  });
  EXPECT_EQ(adapter->pendingCaptureCount(), 1u);
  player().answerCapture(99, 1, 4, 3, &picture);  // another request's id: nothing
  EXPECT_EQ(calls, 0);
  player().answerCapture(1, 1, 4, 3, &picture);
  ASSERT_EQ(calls, 1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->width(), 4);
  EXPECT_EQ(got->height(), 3);
  EXPECT_EQ(got->pixelAt(0, 0)[0], 200);
  EXPECT_EQ(picture.freed, 1);

  // A byte count short of width x height x 4, a failed result and an empty size all answer nil.
  const std::vector<std::tuple<std::int32_t, std::int64_t, std::int64_t, std::int64_t>> refused = {
      {1, 4, 3, 47}, {0, 4, 3, 48}, {1, 0, 3, 48}, {1, 4, 0, 48}};
  for (const auto& [result, width, height, bytes] : refused) {
    picture.byteCount = bytes;
    // A picture is put in first, so the null found afterwards can only have come from the handler
    // and is not left over from an earlier round.
    got = std::make_shared<pal::Image>(pal::Image::PrivateTag{}, 1, 1, std::vector<std::uint8_t>(4));
    adapter->captureWithCompletionHandle([&](const pal::Ref<pal::Image>& image) { got = image; });
    // The scripted player has already moved on to the next id, so one less is the id of the
    // request just made.
    player().answerCapture(player().nextCaptureId - 1, result, width, height, &picture);
    EXPECT_EQ(got, nullptr) << result << " " << width << "x" << height << " " << bytes;
  }
  // Refused answers also take their request off the list, so a failed capture leaves no handler
  // waiting.
  EXPECT_EQ(adapter->pendingCaptureCount(), 0u);
}

TEST_F(AdapterScriptedTest, CaptureAnsweredBeforeCaptureReturnsStillArrives) {
  scripted::CaptureImage picture;
  picture.pixels.assign(16, 7);
  picture.stride = 8;
  picture.byteCount = 16;
  // The answer comes from inside the engine's Capture call, before the adapter can have stored the
  // handler under the id that the call gives back. An answer whose id is not known yet must
  // therefore be matched up afterwards, not dropped.
  player().onCapture = [&](std::int64_t id) { player().answerCapture(id, 1, 2, 2, &picture); };
  pal::Ref<pal::Image> got;
  adapter->captureWithCompletionHandle([&](const pal::Ref<pal::Image>& image) { got = image; });
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->width(), 2);
  EXPECT_EQ(adapter->pendingCaptureCount(), 0u);
}

TEST_F(AdapterScriptedTest, RateInThousandths) {
  adapter->setRate(1.0f);  // same as the initial rate
  adapter->setRate(1.5f);
  adapter->setRate(1.5004f);
  player().status = 4;
  adapter->setRate(0.0004f);
  EXPECT_EQ(player().log.calls(), (std::vector<std::string>{"SetSpeedRate(1.500000)", "Pause"}));
}

TEST_F(AdapterScriptedTest, GravitySkippingAndPictureClamps) {
  // The adapter's gravity is one more than the engine's resize mode: 2 is sent as mode 1, and mode
  // 2 is read back as 3. A gravity of 4 is not passed on, and an unknown mode such as 7 reads as
  // 0.
  adapter->setVideoGravity(2);
  adapter->setVideoGravity(4);
  player().settings.resizeMode = 7;
  EXPECT_EQ(adapter->videoGravity(), 0);
  player().settings.resizeMode = 2;
  EXPECT_EQ(adapter->videoGravity(), 3);
  adapter->setTruncatingHeaderAndTailer(true);
  // Values are limited to the range from -100 to 100 before they are sent, and the getter gives
  // the limited value: 250 reads back as 100.
  adapter->setBrightness(250);
  adapter->setContrast(-250);
  adapter->setSaturation(30);
  adapter->setHue(-5);
  EXPECT_EQ(player().log.calls(),
            (std::vector<std::string>{"SetVideoResizeMode(1)", "SetSkipType(1,1)", "SetBrightness(100)",
                                      "SetContrast(-100)", "SetSaturation(30)", "SetHue(-5)"}));
  EXPECT_EQ(adapter->brightness(), 100);
  EXPECT_EQ(adapter->contrast(), -100);
  player().settings.result = MZC::MZ_E_INVALIDARG;
  adapter->setBrightness(10);
  EXPECT_EQ(adapter->brightness(), 100);  // refused: unchanged
  EXPECT_FALSE(adapter->clockwiseRotate());
  EXPECT_FALSE(adapter->horizontalFlip());
  EXPECT_FALSE(adapter->setMatrixValue(5));
  player().settings.result = MZC::MZ_OK;
  EXPECT_TRUE(adapter->AntiClockwiseRotate());
  EXPECT_TRUE(adapter->verticalFlip());
  EXPECT_TRUE(adapter->enhancePicturePerformance(true, false));
  EXPECT_TRUE(adapter->setMatrixValue(std::nullopt));
  player().settings.matrix = 6;
  EXPECT_EQ(adapter->matrixValue(), 6u);
  player().settings.enhanced = 0x100;  // only the lowest byte counts
  EXPECT_FALSE(adapter->picturePerformanceEnhanced());
  // With no settings service at all, commands answer false while matrixValue answers no value, so
  // a caller can tell that apart from a real matrix number.
  player().failingServices["settings"] = true;
  EXPECT_FALSE(adapter->clockwiseRotate());
  EXPECT_EQ(adapter->matrixValue(), std::nullopt);
  EXPECT_EQ(player().settings.references(), 0);  // every fetched service was released
}

TEST_F(AdapterScriptedTest, SubtitleTokensAreStablePerIdentifierAndNeverReused) {
  auto a = std::make_shared<Item>("internal:0"), sameId = std::make_shared<Item>("internal:0"),
       b = std::make_shared<Item>("internal:1");
  const auto tokenA = adapter->hashWithSubtitleItem(a);
  EXPECT_EQ(adapter->hashWithSubtitleItem(sameId), tokenA);
  const auto tokenB = adapter->hashWithSubtitleItem(b);
  EXPECT_NE(tokenA, tokenB);
  EXPECT_EQ(adapter->hashWithSubtitleItem(nullptr), MZRVortaPlayerAdapter::kNotFound);
  // The same item gets a new token after an open, different from all those given before. Enabled
  // events are matched by token, so a late one for the old media cannot be taken for an item of
  // the new media.
  adapter->open("kivolive://sso/localfile=%2Fb.mkv&pathencoded=1");
  const auto after = adapter->hashWithSubtitleItem(b);
  EXPECT_NE(after, tokenA);
  EXPECT_NE(after, tokenB);
}

TEST_F(AdapterScriptedTest, SubtitleDescriptions) {
  struct Case {
    std::string text;
    std::optional<std::string> name, language;
  };
  // Parts are split at "|" and each part at ":". A part without a colon, such as "title", gives no
  // value, and a value ends at the next unescaped colon, so "title:a:b" is named "a".
  const std::vector<Case> cases = {
      {"title:English|language:eng", "English", "eng"},
      {"language:fra", std::nullopt, "fra"},
      {"title|language:deu", std::nullopt, "deu"},
      {"title:a:b", "a", std::nullopt},
      // The engine escapes "|", ":" and "\\" inside a value.
      {"title:English \\| SRT\\: plain \\\\|language:eng", "English | SRT: plain \\", "eng"},
      {"", std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    auto d = MZRVortaPlayerAdapter::subtitleDescription(c.text, "internal:3");
    EXPECT_EQ(d.name, c.name) << c.text;
    EXPECT_EQ(d.language, c.language) << c.text;
    EXPECT_EQ(d.identifier, "internal:3");
  }
}

TEST_F(AdapterScriptedTest, InternalSubtitlesLoadOnceAndList) {
  // The entry in the middle cannot be read and is left out, so the list has two items and the
  // second is "internal:2". An item's place in the list is therefore not its engine index; use the
  // identifier.
  player().subtitle.infos = {{U"title:English|language:eng", U"internal:0"},
                             {U"broken", U"internal:1", MZC::MZ_E_FAIL},
                             {U"language:fra", U"internal:2"}};
  player().status = 3;
  EXPECT_FALSE(adapter->internalSubtitles().has_value());  // not loaded yet
  // The adapter registers its subtitle handler when the prepared status arrives. Setting the
  // status field alone would not do that, and the loaded event below would reach nobody.
  player().fireStatus(2, 3);
  int loads = 0;
  // A false answer would add 100, so the sum shows a wrong answer as well as a missing or repeated
  // one.
  adapter->loadInternalSubTitlesWithURL("u", [&](bool ok) { loads += ok ? 1 : 100; });
  player().subtitle.fire(MZPlayer::SUBTITLE_EVENT_InternalLoaded);
  EXPECT_EQ(loads, 1);
  adapter->loadInternalSubTitlesWithURL("u", [&](bool ok) { loads += ok ? 1 : 100; });
  EXPECT_EQ(loads, 2);  // at once, and only once
  EXPECT_EQ(player().log.count("LoadInternalSubtitles"), 1);
  auto list = adapter->internalSubtitles();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "English");
  EXPECT_EQ((*list)[1].identifier, "internal:2");
  player().status = 6;
  EXPECT_FALSE(adapter->internalSubtitles().has_value());
}

TEST_F(AdapterScriptedTest, PendingInternalLoadEndsWithAnOpen) {
  player().fireStatus(2, 3);
  std::vector<bool> answers;
  adapter->loadInternalSubTitlesWithURL("u", [&](bool ok) { answers.push_back(ok); });
  adapter->open("kivolive://sso/localfile=%2Fc.mkv&pathencoded=1");
  player().subtitle.fire(MZPlayer::SUBTITLE_EVENT_InternalLoaded);  // for the new media
  // The open itself answers the waiting block with false and drops it. The loaded event that
  // follows must not answer it a second time with true.
  EXPECT_EQ(answers, (std::vector<bool>{false}));
  player().subtitle.answerLoadAtOnce = true;
  answers.clear();
  // This open also forgets that subtitles were loaded, so the next request goes to the engine
  // again, which now answers from inside the load call.
  adapter->open("kivolive://sso/localfile=%2Fd.mkv&pathencoded=1");
  adapter->loadInternalSubTitlesWithURL("u", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, (std::vector<bool>{true}));
}

TEST_F(AdapterScriptedTest, EnableSubtitleAnswers) {
  player().fireStatus(2, 3);
  auto item = std::make_shared<Item>("/subs/a.srt", "/subs/a.srt");
  EXPECT_TRUE(adapter->addSubtitleItem(item));
  player().subtitle.addResult = 1;
  EXPECT_FALSE(adapter->addSubtitleItem(item));

  std::vector<std::int64_t> codes;
  auto record = [&](const pal::Ref<pal::Error>& e) { codes.push_back(e ? e->code() : 0); };
  adapter->enableMainSubtitleItem(nullptr, record);
  EXPECT_EQ(player().log.count("EnableSubtitle"), 0);
  adapter->enableMainSubtitleItem(item, record);
  // The item counts as the main one as soon as the engine has taken the request, before the
  // Enabled event confirms it.
  EXPECT_EQ(adapter->mainSubtitleItem(), item);
  player().subtitle.fire(MZPlayer::SUBTITLE_EVENT_Enabled, adapter->hashWithSubtitleItem(item));
  player().subtitle.fire(MZPlayer::SUBTITLE_EVENT_Enabled, 12345);  // no block: logged only
  player().subtitle.answerEnableAtOnce = true;
  adapter->enableMainSubtitleItem(item, record);  // answered before EnableSubtitle returns
  player().subtitle.enableResult = MZC::MZ_E_FAIL;
  adapter->enableMainSubtitleItem(item, record);
  player().failingServices["subtitle"] = true;
  adapter->enableMainSubtitleItem(item, record);
  // In order: no item gives -99 without asking the engine, the Enabled event gives 0, an answer
  // from inside the call gives 0, a refused call gives -102, and so does a missing subtitle
  // service.
  EXPECT_EQ(codes, (std::vector<std::int64_t>{-99, 0, 0, -102, -102}));

  player().subtitle.fire(MZPlayer::SUBTITLE_EVENT_LoadFailed);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"subtitleError"}));
}

TEST_F(AdapterScriptedTest, DisableAndOffsetsReportTheEnginesAnswer) {
  EXPECT_FALSE(adapter->disableMainSubtitleItem());  // nothing enabled
  auto item = std::make_shared<Item>("internal:0");
  adapter->enableMainSubtitleItem(item, nullptr);
  EXPECT_TRUE(adapter->setMainSubtitleTimeOffset(300));  // below a second, in milliseconds
  EXPECT_TRUE(adapter->setMinorSubtitleTimeOffset(-1500));
  EXPECT_EQ(adapter->mainSubtitleTimeOffset(), 300);
  player().subtitle.result = MZC::MZ_E_FAIL;
  // An offset is stored only after the engine accepts it, so the refused 400 leaves 300 in place.
  // Disabling follows the same rule: the item stays until the engine agrees.
  EXPECT_FALSE(adapter->setMainSubtitleTimeOffset(400));
  EXPECT_EQ(adapter->mainSubtitleTimeOffset(), 300);
  EXPECT_FALSE(adapter->disableMainSubtitleItem());
  player().subtitle.result = MZC::MZ_OK;
  EXPECT_TRUE(adapter->disableMainSubtitleItem());
  EXPECT_EQ(adapter->mainSubtitleItem(), nullptr);
  EXPECT_EQ(player().log.count("SetMainOffset(300)"), 1);
  EXPECT_EQ(player().log.count("SetMinorOffset(-1500)"), 1);
}

TEST_F(AdapterScriptedTest, AudioTracks) {
  player().audio.descriptions = {U"title:Main|language:eng", U"language:fra"};
  auto items = adapter->audioTrackItems();
  ASSERT_TRUE(items.has_value());
  EXPECT_EQ(*items, (std::vector<std::string>{"title:Main|language:eng", "language:fra"}));
  // One unreadable track withdraws the whole list, unlike subtitles, where just the bad entry is
  // left out. Tracks are chosen by their position, and a gap would shift every index after it.
  player().audio.failingIndex = 1;
  EXPECT_FALSE(adapter->audioTrackItems().has_value());
  EXPECT_TRUE(adapter->setAudioTrackIndex(-1));
  EXPECT_EQ(player().log.count("SetAudioStream(-1)"), 1);
  // 2147483648 is one more than a 32-bit signed index can hold. It has to throw, because narrowing
  // it would hand the engine a negative number.
  EXPECT_THROW(adapter->setAudioTrackIndex(std::int64_t{1} << 31), pal::RangeException);
  player().audio.setResult = MZC::MZ_E_INVALIDARG;
  EXPECT_FALSE(adapter->setAudioTrackIndex(5));
  player().audio.current = 1;
  EXPECT_EQ(adapter->currentAudioTrackIndex(), 1);
  player().failingServices["audio"] = true;
  EXPECT_EQ(adapter->currentAudioTrackIndex(), MZRVortaPlayerAdapter::kNotFound);
  EXPECT_FALSE(adapter->audioTrackItems().has_value());
}

TEST_F(AdapterScriptedTest, EventsAfterTheAdapterWentAwayDoNothing) {
  auto* handler = player().handler.load();
  // Stands for an engine that still holds the handler while it delivers an event. The handler
  // outlives the adapter here, so it has to notice that the adapter is gone. The final Release
  // reaching 0 shows that nobody else kept a reference.
  handler->AddRef();
  adapter.reset();
  EXPECT_EQ(player().log.count("Uninitialize"), 1);
  Event progress(MZPlayer::VORTA_PLAYER_EVENT_Progress);
  progress.value(std::int64_t{5});
  handler->HandleEvent(&progress);
  EXPECT_EQ(handler->Release(), 0u);
}

// Events on an engine thread while the main thread sends commands and captures.
TEST_F(AdapterScriptedTest, EventsDuringCommands) {
  scripted::CaptureImage picture;
  picture.pixels.assign(16, 1);
  picture.stride = 8;
  picture.byteCount = 16;
  observe("currentTime");
  std::atomic<bool> done{false};
  // An open resets the current time, so the opens stop before the last round of events: the last progress
  // event then is the current time at the end.
  std::atomic<bool> stopOpening{false}, openingStopped{false};
  std::thread engineThread([&] {
    for (int i = 0; i < 300; ++i) {
      if (i == 299) {
        stopOpening = true;
        // Raising the flag is not enough, since an open may be running at that moment and would
        // reset the time after the last event. The wait ends when the main thread confirms from a
        // point in its loop where no open is under way.
        while (!openingStopped.load()) {
          std::this_thread::yield();
        }
      }
      player().fireStatus(3, 4);
      Event progress(MZPlayer::VORTA_PLAYER_EVENT_Progress);
      progress.value(std::int64_t{i});
      player().fire(progress);
      // Capture ids count from 1, hence i + 1. The two threads are not in step, so an answer may
      // come before its request, after it, or while it is being made.
      player().answerCapture(static_cast<std::uint64_t>(i + 1), 1, 2, 2, &picture);
      player().subtitle.fire(MZPlayer::SUBTITLE_EVENT_Enabled, i);
      player().subtitle.fire(MZPlayer::SUBTITLE_EVENT_InternalLoaded);
    }
    done = true;
  });
  auto item = std::make_shared<Item>("internal:0");
  int i = 0;
  while (!done.load()) {
    adapter->setVolume(static_cast<float>(i % 10) / 10);
    adapter->captureWithCompletionHandle([](const pal::Ref<pal::Image>&) {});
    adapter->enableMainSubtitleItem(item, [](const pal::Ref<pal::Error>&) {});
    adapter->loadInternalSubTitlesWithURL("u", [](bool) {});
    adapter->setBrightness(i);
    if (stopOpening.load())
      openingStopped = true;
    else if (++i % 50 == 0)
      adapter->open("kivolive://sso/localfile=%2Fe.mp4&pathencoded=1");
  }
  engineThread.join();
  // The observer fills this list on the engine thread without a lock, so it may be read only after
  // the join. A count of 300 also shows that the first progress value, 0, is announced although
  // the time was already 0, and that the opens add no notices.
  EXPECT_EQ(seen["currentTime"].size(), 300u);
  EXPECT_EQ(adapter->currentTime(), 299);
}

}  // namespace
