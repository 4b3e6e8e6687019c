// Media-info and thumbnail queries through the global service, without a player.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <set>

#include "outside/vxengine/VXCommon.h"
#include "outside/vxengine/tests/EngineTestSupport.h"
#include "pal/foundation/StringUtils.h"

namespace vxtest {
namespace {

using namespace MZPlayer;

// Ends the query on the engine's thread, keeps the media-info object and sets an event the test waits on.
class QueryCallback : public IAsyncCallback {
 public:
  // The service pointer is not counted here; it must outlive the callback.
  explicit QueryCallback(IGlobalService* service) : service_(service) {}

  MZC::HRESULT QueryInterface(const MZC::GUID& iid, void** out) override {
    if (!out)
      return MZC::MZ_E_POINTER;
    if (!(iid == MZC::MAC::IID_IUnknown || iid == IID_IAsyncCallback))
      return MZC::MZ_E_NOINTERFACE;
    *out = this;
    // The caller gets a reference of its own and has to release it. When the interface is refused,
    // out is left as it was.
    AddRef();
    return MZC::MZ_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // The new count is kept in a local because refs_ no longer exists after the delete, and
    // because another thread may change it between two reads.
    const std::uint32_t left = --refs_;
    if (left == 0)
      delete this;
    return left;
  }
  // The order matters: state, result_ and info are stored before the event is set, so a test that
  // has come back from WaitForCompletion with MZ_OK reads finished values. A failed query takes
  // the same path, with its error code in result_.
  MZC::HRESULT Invoke(IAsyncResult* result) override {
    state = result->GetState();
    result_ = service_->EndCreateMediaInfo(result, info.put());
    done->SetEvent();
    return MZC::MZ_OK;
  }

  // 0 once invoked, else MZ_E_PENDING after timeout milliseconds.
  MZC::HRESULT WaitForCompletion(std::uint32_t timeout) {
    return WaitForSingleEvent(done, timeout) == 0 ? MZC::MZ_OK : MZC::MZ_E_PENDING;
  }
  // Stays MZ_E_PENDING until Invoke has stored a code, which tells a query that never called back
  // from one that failed.
  MZC::HRESULT Result() const { return result_; }

  MZC::ComPtr<IMediaInfo> info;
  void* state = nullptr;

 private:
  // Private, so the object can only go through Release; a callback on the stack does not compile.
  ~QueryCallback() = default;
  IGlobalService* service_;
  // Starts at one for the creator. That is why the tests wrap a new callback with adopt: a further
  // reference taken there would never be released, and the object would leak.
  std::atomic<std::uint32_t> refs_{1};
  std::atomic<MZC::HRESULT> result_{MZC::MZ_E_PENDING};
  std::shared_ptr<MZC::CConditionEvent> done = std::make_shared<MZC::CConditionEvent>();
};

// What run() brings back from one finished query. The status starts as pending, so a default Query
// cannot pass for a success.
struct Query {
  MZC::HRESULT status = MZC::MZ_E_PENDING;
  MZC::ComPtr<IMediaInfo> info;
};

class MediaInfoQueryTest : public ::testing::Test {
 protected:
  MZC::ComPtr<IMediaInfoAttributes> attributes() {
    MZC::ComPtr<IMediaInfoAttributes> set;
    EXPECT_EQ(service->CreateMediaInfoAttributes(set.put()), MZC::MZ_OK);
    return set;
  }
  // Makes the asynchronous query a blocking one: it begins the query, waits up to 20 seconds for
  // Invoke, then copies the code and the info object out before its callback reference goes. It
  // only checks that the query began and called back; whether the query succeeded is left to the
  // caller, since some tests expect a failure.
  Query run(const std::string& path, IMediaInfoAttributes* set) {
    auto callback = MZC::ComPtr<QueryCallback>::adopt(new QueryCallback(service));
    const std::u32string wide = pal::utf32FromUtf8(path);
    // Only its address is used: the engine must hand the same pointer back through GetState.
    int state = 0;
    EXPECT_EQ(service->BeginCreateMediaInfo(wide.c_str(), set, callback.get(), &state), MZC::MZ_OK);
    EXPECT_EQ(callback->WaitForCompletion(20000), MZC::MZ_OK);
    EXPECT_EQ(callback->state, &state);
    return {callback->Result(), callback->info};
  }
  // Sets no capture option, so the query yields the record and the duration but no thumbnail.
  Query info(const std::string& path) {
    auto set = attributes();
    EXPECT_EQ(set->SetBool(MEDIAINFO_OPTION_GET_INFO_FAST, true), MZC::MZ_OK);
    return run(path, set.get());
  }

  IGlobalService* service = startedEngine();
  TestMedia& media = TestMedia::shared();
};

std::string name(const char32_t (&codec)[128]) {
  return pal::utf8FromUtf32(codec);
}

TEST_F(MediaInfoQueryTest, MP4RecordAndDuration) {
  Query q = info(media.mp4());
  ASSERT_EQ(q.status, MZC::MZ_OK);
  ASSERT_TRUE(q.info);
  std::int64_t duration = 0;
  ASSERT_EQ(q.info->GetDuration(&duration), MZC::MZ_OK);
  // Durations are in milliseconds: a clip of 2 s may read from 1900 to 2100.
  EXPECT_NEAR(duration, 2000, 100);
  Media_Info record{};
  ASSERT_EQ(q.info->GetMediaInfo(&record), MZC::MZ_OK);
  ASSERT_EQ(record.videoCount, 1);
  EXPECT_EQ(name(record.videoInfos[0].codecName), "h264");
  EXPECT_EQ(record.videoInfos[0].width, 160);
  EXPECT_EQ(record.videoInfos[0].height, 120);
  EXPECT_EQ(record.videoInfos[0].frameRate, 25);
  EXPECT_GT(record.videoInfos[0].bitrate, 0);
  ASSERT_EQ(record.audioCount, 1);
  EXPECT_EQ(name(record.audioInfos[0].codecName), "aac");
  EXPECT_EQ(record.audioInfos[0].channels, 2);
  EXPECT_EQ(record.audioInfos[0].sampleRate, 44100);
  EXPECT_EQ(record.audioInfos[0].bits, 32);           // decoded as 32-bit float
  EXPECT_NEAR(record.audioInfos[0].bitrate, 64, 16);  // kbit/s
  EXPECT_EQ(q.info->CheckCapture(), MZC::MZ_E_FAIL);  // no thumbnail was asked for
}

TEST_F(MediaInfoQueryTest, ASubtitleThatOutlastsThePictureDoesNotLengthenTheDuration) {
  // The same check runs on both containers, and the trace names the one that failed.
  for (const char* kind : {"mkv", "mp4"}) {
    SCOPED_TRACE(kind);
    Query q = info(media.longSubtitle(kind));
    ASSERT_EQ(q.status, MZC::MZ_OK);
    std::int64_t duration = 0;
    ASSERT_EQ(q.info->GetDuration(&duration), MZC::MZ_OK);
    EXPECT_NEAR(duration, 4000, 100);  // not the 16 s the container says
  }
}

TEST_F(MediaInfoQueryTest, MKVWithTwoAudioTracks) {
  Query q = info(media.mkv());
  ASSERT_EQ(q.status, MZC::MZ_OK);
  Media_Info record{};
  ASSERT_EQ(q.info->GetMediaInfo(&record), MZC::MZ_OK);
  EXPECT_EQ(record.videoCount, 1);
  ASSERT_EQ(record.audioCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(name(record.audioInfos[i].codecName), "aac");
    // One channel here against two in the MP4 clip, so the count is read from the file and not
    // fixed.
    EXPECT_EQ(record.audioInfos[i].channels, 1);
    EXPECT_EQ(record.audioInfos[i].sampleRate, 44100);
  }
}

TEST_F(MediaInfoQueryTest, AudioOnlyFile) {
  Query q = info(media.audioOnly());
  ASSERT_EQ(q.status, MZC::MZ_OK);
  Media_Info record{};
  ASSERT_EQ(q.info->GetMediaInfo(&record), MZC::MZ_OK);
  EXPECT_EQ(record.videoCount, 0);
  ASSERT_EQ(record.audioCount, 1);
  EXPECT_EQ(name(record.audioInfos[0].codecName), "pcm_s16le");
  EXPECT_EQ(record.audioInfos[0].bits, 16);
  EXPECT_EQ(record.audioInfos[0].sampleRate, 22050);
  EXPECT_EQ(record.audioInfos[0].bitrate, 353);  // 22050 Hz x 16 bits = 352.8 kbit/s
  std::int64_t duration = 0;
  ASSERT_EQ(q.info->GetDuration(&duration), MZC::MZ_OK);
  EXPECT_NEAR(duration, 1000, 50);
}

TEST_F(MediaInfoQueryTest, BadFilesFailTheQueryButStillCallBack) {
  struct Case {
    std::string path;
    MZC::HRESULT status;
  };
  for (const Case& c :
       {Case{media.missing(), VORTA_ERROR_FILE_NOT_FOUND}, Case{media.folder(), VORTA_ERROR_FILE_UNREADABLE},
        Case{media.randomBytes(), VORTA_ERROR_UNSUPPORTED_FORMAT}}) {
    // info() already fails the test when no callback arrives, so what remains is the exact code
    // and that no info object comes with it.
    Query q = info(c.path);
    EXPECT_EQ(q.status, c.status) << c.path;
    EXPECT_FALSE(q.info) << c.path;
  }
}

// Tells a real picture from a blank one: true as soon as eight different colours are found, where
// the scan also stops. The fourth byte of a pixel is left out of the key, so a difference there
// alone does not count. Eight colours need at least eight pixels, so a buffer under 32 bytes is
// never varied.
bool varied(const std::uint8_t* rgba, std::size_t bytes) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < bytes && colours.size() < 8; i += 4) {
    colours.insert(std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
  }
  return colours.size() >= 8;
}

// The picture of the test source moves with time, so two times give different pictures.
std::vector<std::uint8_t> thumbnail(Query& q) {
  // Both pointers start null, so a refused call ends in an empty vector instead of a read through
  // an unset pointer.
  const CAPTURE_HEADER* header = nullptr;
  const std::uint8_t* pixels = nullptr;
  EXPECT_EQ(q.info->CheckCapture(), MZC::MZ_OK);
  EXPECT_EQ(q.info->GetCapture(&header, &pixels), MZC::MZ_OK);
  if (!header || !pixels)
    return {};
  // The pixels are copied because the pointer belongs to the query's info object, while the result
  // is compared after that query has gone out of scope.
  return std::vector<std::uint8_t>(pixels, pixels + header->sizeImage);
}

TEST_F(MediaInfoQueryTest, ThumbnailAtATimeAndSize) {
  struct Case {
    std::int32_t width, height;
    std::int64_t expectW, expectH;
  };
  // The clip is 160x120. With no size asked for, the picture keeps that size; with one side given,
  // the other follows the 4:3 shape: width 100 gives 100 x 120 / 160 = 75, height 30 gives 30 x
  // 160 / 120 = 40. With both given they are taken as they are, so 33x77 comes out distorted.
  for (const Case& c : {Case{80, 60, 80, 60}, Case{0, 0, 160, 120}, Case{100, 0, 100, 75},
                        Case{0, 30, 40, 30}, Case{33, 77, 33, 77}}) {
    auto set = attributes();
    ASSERT_EQ(set->SetBool(MEDIAINFO_OPTION_BOOL_CAPTURE_FAST, true), MZC::MZ_OK);
    ASSERT_EQ(set->SetInt32(MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS, 1000), MZC::MZ_OK);
    // A zero in the case means the option is not set at all, which is not the same as setting it
    // to 0.
    if (c.width) {
      ASSERT_EQ(set->SetInt32(MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH, c.width), MZC::MZ_OK);
    }
    if (c.height) {
      ASSERT_EQ(set->SetInt32(MEDIAINFO_OPTION_INT32_CAPTURE_OUT_HEIGHT, c.height), MZC::MZ_OK);
    }
    Query q = run(media.mp4(), set.get());
    ASSERT_EQ(q.status, MZC::MZ_OK);
    const CAPTURE_HEADER* header = nullptr;
    const std::uint8_t* pixels = nullptr;
    ASSERT_EQ(q.info->GetCapture(&header, &pixels), MZC::MZ_OK);
    EXPECT_EQ(header->width, c.expectW);
    // The height is compared without its sign, so a negative height passes as well.
    EXPECT_EQ(std::llabs(header->height), c.expectH);
    EXPECT_EQ(header->bitCount, 32);
    EXPECT_EQ(header->planes, 1);
    // Four bytes per pixel and no padding between rows: 33x77 must give 33 x 77 x 4 = 10164 bytes.
    EXPECT_EQ(header->sizeImage, std::uint64_t(c.expectW * c.expectH * 4));
    EXPECT_TRUE(varied(pixels, header->sizeImage));
  }
}

TEST_F(MediaInfoQueryTest, ThumbnailsFollowTheRequestedTime) {
  // Makes a new query for each time and returns its pixels. No size is asked for, so the pictures
  // have the same dimensions and differ only in content.
  auto at = [&](std::int32_t ms, bool fast) {
    auto set = attributes();
    EXPECT_EQ(set->SetBool(MEDIAINFO_OPTION_BOOL_CAPTURE_FAST, fast), MZC::MZ_OK);
    EXPECT_EQ(set->SetInt32(MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS, ms), MZC::MZ_OK);
    Query q = run(media.mp4(), set.get());
    return thumbnail(q);
  };
  const auto start = at(0, false);
  const auto exact = at(1300, false);
  ASSERT_FALSE(start.empty());
  // Compares whole pictures: equal ones would mean that the requested position had no effect.
  EXPECT_NE(start, exact);
  // Far past the end gives the last picture instead of failing.
  EXPECT_FALSE(at(60000, false).empty());
}

TEST_F(MediaInfoQueryTest, AudioOnlyFileHasNoThumbnail) {
  auto set = attributes();
  ASSERT_EQ(set->SetBool(MEDIAINFO_OPTION_BOOL_CAPTURE_FAST, true), MZC::MZ_OK);
  Query q = run(media.audioOnly(), set.get());
  ASSERT_EQ(q.status, MZC::MZ_OK);  // the record is still there
  EXPECT_EQ(q.info->CheckCapture(), MZC::MZ_E_FAIL);
  const CAPTURE_HEADER* header = nullptr;
  const std::uint8_t* pixels = nullptr;
  // The refused call must also leave the pixel pointer null, so a caller that tests only the
  // pointer is not misled.
  EXPECT_EQ(q.info->GetCapture(&header, &pixels), MZC::MZ_E_FAIL);
  EXPECT_EQ(pixels, nullptr);
}

TEST_F(MediaInfoQueryTest, BadArgumentsAnswerNegativeCodes) {
  auto set = attributes();
  // A negative size is refused when the option is set, before a query exists.
  EXPECT_EQ(set->SetInt32(MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH, -1), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(set->SetInt32(MEDIAINFO_OPTION_GET_INFO_FAST, 1), MZC::MZ_E_INVALIDARG);  // a boolean option
  // The opposite mismatch: a number option given a boolean.
  EXPECT_EQ(set->SetBool(MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS, true), MZC::MZ_E_INVALIDARG);
  // An interface id, which names no option.
  EXPECT_EQ(set->SetBool(IID_IVortaPlayer, true), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(service->CreateMediaInfoAttributes(nullptr), MZC::MZ_E_POINTER);
  auto callback = MZC::ComPtr<QueryCallback>::adopt(new QueryCallback(service));
  // A null path and, in the next call, a null callback are refused at once with a return code, and
  // the callback is not used to report it.
  EXPECT_EQ(service->BeginCreateMediaInfo(nullptr, set.get(), callback.get(), nullptr), MZC::MZ_E_POINTER);
  EXPECT_EQ(service->BeginCreateMediaInfo(U"/x", set.get(), nullptr, nullptr), MZC::MZ_E_POINTER);
  EXPECT_EQ(callback->Result(), MZC::MZ_E_PENDING);
  EXPECT_EQ(callback->WaitForCompletion(0), MZC::MZ_E_PENDING);  // never begun, so never invoked
  MZC::ComPtr<IMediaInfo> out;
  EXPECT_EQ(service->EndCreateMediaInfo(nullptr, out.put()), MZC::MZ_E_POINTER);
  MZC::ComPtr<IVortaPlayer> player;
  EXPECT_EQ(service->CreatePlayer(3, player.put()), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(service->CreatePlayer(0, nullptr), MZC::MZ_E_POINTER);
}

TEST_F(MediaInfoQueryTest, QueriesWithoutAttributesUseDefaults) {
  // Null attributes are allowed, unlike a null path or callback.
  Query q = run(media.mp4(), nullptr);
  ASSERT_EQ(q.status, MZC::MZ_OK);
  Media_Info record{};
  ASSERT_EQ(q.info->GetMediaInfo(&record), MZC::MZ_OK);
  EXPECT_EQ(record.videoCount, 1);
}

// Adds the faults served from memory and those that needed disk access, for the whole process
// since its start. Faults of the engine's threads are included, which the memory test relies on;
// only the difference between two readings is useful.
long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// A media-info query of a 720p file allocates and frees a few megabytes (the probe buffer, a decoder and
// its frames). The engine's worker keeps that memory from one query to the next; handed back to the
// kernel after each, it came back as about 570 page faults per query, most of the query's time.
TEST_F(MediaInfoQueryTest, RepeatedQueriesReuseTheirMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps memory by its own rules";
#endif
  // Fetched once before the first reading, so the work of providing the clip is not counted as a
  // query's.
  const std::string path = media.hd();
  for (int i = 0; i < 3; ++i)  // the first queries map the memory the later ones reuse
    ASSERT_EQ(info(path).status, MZC::MZ_OK);
  constexpr int kQueries = 5;
  const long before = pageFaults();
  for (int i = 0; i < kQueries; ++i)
    ASSERT_EQ(info(path).status, MZC::MZ_OK);
  // An average over the five queries, so one stray burst is spread out. With integer division, 999
  // faults in all give 199 and pass, while 1000 give 200 and fail.
  EXPECT_LT((pageFaults() - before) / kQueries, 200);
}

}  // namespace
}  // namespace vxtest
