// The decoder against a scripted engine: error codes, options, ordering on the decode queue, lost answers.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaDecoder.h"
#include "CocoaZenbarPlayer/VortaPlayer/tests/ScriptedEngine.h"
#include "tests/support/TempDir.h"

namespace {

// Drives the decoder through a scripted engine whose results, stream record and capture are set by
// each test before it asks. The tests then look at three things: the returned value, the error's
// code and message, and the engine's call log. The scripted engine is one shared object, so the
// fixture resets it and empties the log before each test. The decoder first checks that the path
// names a file, so the fixture also writes a small one; its content does not matter, since the
// answers come from the script.
class DecoderScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.fresh();
    engine.service.log.clear();
    file = testsupport::writeFile(dir / "a.mp4", "bytes").string();
  }
  scripted::Engine& engine = scripted::Engine::shared();
  pal::Ref<ZNPVortaDecoder> decoder = std::make_shared<ZNPVortaDecoder>();
  testsupport::TempDir dir;
  std::string file;
};

TEST_F(DecoderScriptedTest, MissingPathsGiveMinus100) {
  pal::Ref<pal::Error> error;
  EXPECT_FALSE(decoder->mediaInfoAtFilePath(std::nullopt, 7, &error).has_value());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), -100);
  EXPECT_EQ(error->domain(), CocoaZenbarPlayerErrorDomain);
  // Even with no path given, the error carries a "filePath" entry, as an empty string.
  EXPECT_EQ(error->userInfo().at("filePath").stringValue(), "");
  EXPECT_EQ(decoder->thumbnailAtFilePath(dir.path().string() + "/none.mp4", &error), nullptr);
  EXPECT_EQ(error->code(), -100);
  EXPECT_EQ(error->userInfo().at("filePath").stringValue(), dir.path().string() + "/none.mp4");
}

TEST_F(DecoderScriptedTest, FieldMasksAndCounts) {
  auto& info = engine.service.mediaInfo;
  info.duration = 2000;
  // Both counts exceed the limits, so mask 7 yields min(6, 4) = 4 video and min(20, 16) = 16 audio
  // entries.
  info.record.videoCount = 6;
  info.record.audioCount = 20;
  struct Case {
    std::uint64_t mask;
    std::vector<std::string> keys;
  };
  // Mask 0 is a successful query with an empty dictionary, not a failure. The expected keys are
  // listed alphabetically because the vectors are compared in order.
  for (const auto& c :
       std::vector<Case>{{0, {}}, {1, {"duration"}}, {7, {"audioInfos", "duration", "videoInfos"}}}) {
    pal::Ref<pal::Error> error;
    auto result = decoder->mediaInfoAtFilePath(file, c.mask, &error);
    ASSERT_TRUE(result.has_value());
    std::vector<std::string> keys;
    for (auto& [k, v] : *result)
      keys.push_back(k);
    EXPECT_EQ(keys, c.keys) << c.mask;
    if (c.mask == 7) {
      EXPECT_EQ((*result)["videoInfos"].asArray()->size(), 4u);
      EXPECT_EQ((*result)["audioInfos"].asArray()->size(), 16u);
      EXPECT_EQ((*result)["duration"].intValue(), 2000);
      EXPECT_TRUE((*result)["videoInfos"].asArray()->at(0)["videoCodecName"].isString());
    }
  }
  // With mask 6 (2 + 4), a count of -1 or 0 still gives the key, holding an empty array. The null
  // error pointer shows that callers may decline the error.
  info.record.videoCount = -1;
  info.record.audioCount = 0;
  auto empty = decoder->mediaInfoAtFilePath(file, 6, nullptr);
  EXPECT_TRUE(empty->at("videoInfos").asArray()->empty());
  EXPECT_TRUE(empty->at("audioInfos").asArray()->empty());
  // A failing stream record drops both stream keys but not the query: the duration is still
  // returned and no error is set.
  info.infoResult = MZC::MZ_E_FAIL;
  pal::Ref<pal::Error> error;
  auto onlyDuration = decoder->mediaInfoAtFilePath(file, 7, &error);
  EXPECT_EQ(onlyDuration->size(), 1u);
  EXPECT_EQ(error, nullptr);
  // Zero here means that the references taken during all the queries above, the partly failed one
  // included, were given back.
  EXPECT_EQ(engine.service.attributes.references(), 0);
  EXPECT_EQ(info.references(), 0);
}

TEST_F(DecoderScriptedTest, EngineFailuresGiveMinus102) {
  const std::vector<std::function<void()>> failures = {
      [&] { engine.service.attributesResult = MZC::MZ_E_FAIL; },
      [&] { engine.service.beginResult = MZC::MZ_E_FAIL; },
      [&] { engine.service.endResult = MZC::MZ_E_FAIL; },
  };
  for (std::size_t i = 0; i < failures.size(); ++i) {
    engine.fresh();
    // The reset comes before the failure is set, so exactly one step fails in each pass: making
    // the attributes, beginning the query or ending it.
    failures[i]();
    pal::Ref<pal::Error> error;
    EXPECT_FALSE(decoder->mediaInfoAtFilePath(file, 7, &error).has_value()) << i;
    ASSERT_NE(error, nullptr) << i;
    EXPECT_EQ(error->code(), -102);
    EXPECT_EQ(error->userInfo().at("message").stringValue(), "Can NOT get media info handle.");
  }
}

TEST_F(DecoderScriptedTest, LostAnswerTimesOutInsteadOfBlocking) {
  engine.service.loseCallbacks = true;
  ZNPVortaDecoder::setQueryTimeout(50);
  pal::Ref<pal::Error> error;
  EXPECT_EQ(decoder->thumbnailAtFilePath(file, &error), nullptr);
  // The timeout is shared by the whole process, so it is restored before the assertions; a failed
  // ASSERT returns early and would leave 50 ms in force for later tests.
  ZNPVortaDecoder::setQueryTimeout(ZNPVortaDecoder::kDefaultQueryTimeoutMilliseconds);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), -102);
  // This text starts with a small "c", unlike the media-info query's "Can NOT"; the comparison is
  // exact.
  EXPECT_EQ(error->userInfo().at("message").stringValue(), "can NOT get media info handle.");
}

TEST_F(DecoderScriptedTest, ThumbnailOptionsAndChecks) {
  auto& info = engine.service.mediaInfo;
  info.hasCapture = true;
  // The height of -225 must come out as an image 225 high. The size matches 400 x 225 pixels of 4
  // bytes, 360000 in all.
  info.header = {sizeof(MZPlayer::CAPTURE_HEADER), 400, -225, 1, 32, 0, 400 * 225 * 4, 0, 0, 0, 0};
  info.pixels.assign(400 * 225 * 4, 9);
  pal::Ref<pal::Error> error;
  // Fractions round up, not to the nearest: 399.2 is sent as 400 and 224.5 as 225.
  auto image = decoder->thumbnailAtFilePath(file, pal::Size{399.2, 224.5}, 1500, &error);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 400);
  EXPECT_EQ(image->height(), 225);
  EXPECT_EQ(engine.service.log.count("SetInt32(092CD0AE-62A1-4678-99BF-C76E7F16FA5A,1500)"), 1);
  EXPECT_EQ(engine.service.log.count("SetInt32(2F54F4E8-D6AC-4F47-BE5B-EC7A05E886C1,400)"), 1);
  EXPECT_EQ(engine.service.log.count("SetInt32(7C2FD331-DACD-4E52-B8D4-326DC3684FA7,225)"), 1);
  engine.service.log.clear();
  // A zero size and a time of 0 set no integer option at all, which leaves the choice to the
  // engine.
  decoder->thumbnailAtFilePath(file, pal::Size{}, 0, &error);
  EXPECT_EQ(engine.service.log.count("SetInt32("), 0);

  info.header.sizeImage = 400 * 224 * 4;  // claims more rows than it has
  // 358400 bytes are one 1600-byte row short of what the header's dimensions need, so no image is
  // made.
  EXPECT_EQ(decoder->thumbnailAtFilePath(file, &error), nullptr);
  info.checkResult = MZC::MZ_E_FAIL;
  EXPECT_EQ(decoder->thumbnailAtFilePath(file, &error), nullptr);
  // The header is still too short here, so this message also shows that a failed check is reported
  // ahead of a bad size.
  EXPECT_EQ(error->userInfo().at("message").stringValue(), "Check capture do NOT succeed.");
  // The check succeeds again so that the absent capture, not the check, produces the next message.
  info.checkResult = MZC::MZ_OK;
  info.hasCapture = false;
  EXPECT_EQ(decoder->thumbnailAtFilePath(file, &error), nullptr);
  EXPECT_EQ(error->userInfo().at("message").stringValue(), "Get capture do NOT succeed.");
}

TEST_F(DecoderScriptedTest, RequestsRunInOrderOnTheDecodeQueue) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> order;
  auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(ZNPVortaDecoder::decodeQueue()->isCurrent());
    order.push_back(std::move(what));
    changed.notify_all();
  };
  decoder->requestMediaInfoAtFilePath(
      file, 1, [&](const auto& info, const auto& error) { note(info && !error ? "info" : "info failed"); });
  // A missing path is not answered at once: its -100 waits its turn behind the request queued
  // before it.
  decoder->requestThumbnailAtPath(std::nullopt, [&](const auto& image, const auto& error) {
    note(!image && error && error->code() == -100 ? "thumbnail -100" : "thumbnail?");
  });
  decoder->requestMediaInfoAtFilePath(file, 1, nullptr);  // runs, delivers nothing
  decoder->requestMediaInfoAtFilePath(dir.path().string() + "/x", 1, [&](const auto&, const auto& error) {
    note(error ? std::to_string(error->code()) : "no error");
  });
  std::unique_lock lock(mutex);
  // Three notes are enough: the request without a handler was queued before the last one, so on
  // the serial queue it has finished by then.
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"info", "thumbnail -100", "-100"}));
  // Only the two requests for the existing file reach the engine, the one without a handler
  // included; both -100 cases stop at the path check.
  EXPECT_EQ(engine.service.log.count("BeginCreateMediaInfo"), 2);
}

}  // namespace
