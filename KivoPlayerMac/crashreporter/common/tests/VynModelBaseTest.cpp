// The environment model: creation facts, the version-change flag, the device id, extras, and the key-value
// store's round trip and its behaviour on a missing or corrupt file.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"
#include "KivoPlayerMac/crashreporter/common/tests/LogCapture.h"
#include "pal/foundation/PropertyList.h"
#include "pal/system/StandardFolders.h"
#include "tests/support/TempDir.h"

namespace {

// A missing, damaged or non-dictionary file comes back as an empty dictionary, so a failed save
// shows up in the tests as a missing key.
pal::Dictionary storeFileContents(const std::filesystem::path& path) {
  const auto value = pal::PropertyList::readFile(path);
  return value && value->isDictionary() ? *value->asDictionary() : pal::Dictionary();
}

// Each launch builds a fresh model over the same store folder, which stands for another start of
// the program. Models share nothing but the file, so a test must wait for one model's writes
// before launching the next.
struct ModelFixture : ::testing::Test {
  testsupport::TempDir dir;
  std::filesystem::path storeDir = dir / "store";

  // Reads storeDir at the call, so a test can point it elsewhere or prepare a file there first.
  pal::Ref<VynModelBase> launch() {
    auto model = VynModelBase::create(storeDir);
    models.push_back(model);
    return model;
  }
  // Saves run in the background. Waiting here lets them finish before the members, and with them
  // the temporary folder, are destroyed.
  ~ModelFixture() override {
    for (auto& model : models) {
      model->waitForStoreWrites();
    }
  }
  std::vector<pal::Ref<VynModelBase>> models;
};

// The flag stays false until checkVer compares the recorded version with the current one. Nothing
// recorded counts as a change, and checkVer then records the current version, which is why the
// second launch sees none.
TEST_F(ModelFixture, FirstLaunchRecordsTheVersionAndTheNextLaunchSeesNoChange) {
  auto first = launch();
  EXPECT_TRUE(first->getKey(VynModelBase::kVersionHashKey).isNull());
  EXPECT_FALSE(first->isVersionChanged());
  first->checkVer();
  EXPECT_TRUE(first->isVersionChanged());
  EXPECT_EQ(first->getVersionHash(), first->appVersion());
  first->waitForStoreWrites();

  auto second = launch();
  second->checkVer();
  EXPECT_FALSE(second->isVersionChanged());

  // An update: the recorded version differs.
  auto third = launch();
  // Must come before checkVer, which compares whatever version the model holds at that moment.
  third->setAppVersion("9.9(99)");
  third->checkVer();
  EXPECT_TRUE(third->isVersionChanged());
  EXPECT_EQ(third->getVersionHash(), "9.9(99)");
}

TEST_F(ModelFixture, VersionChangeIsLogged) {
  crashtest::LogCapture log;
  auto model = launch();
  model->setAppVersion("2.0(7)");
  model->checkVer();
  // The old version prints as (null) because a fresh store has none recorded.
  EXPECT_TRUE(log.contains("<WARN> <VYN> local version (null) change to the new version 2.0(7)"));
}

// Loading a stored app id doesn't raise the flag; setting a different one does so at once, without
// checkVer, and replaces the stored id.
TEST_F(ModelFixture, AnotherAppIdCountsAsAVersionChange) {
  auto first = launch();
  first->setAppId("app-1");
  first->waitForStoreWrites();
  auto second = launch();
  EXPECT_EQ(second->appId(), "app-1");
  EXPECT_FALSE(second->isVersionChanged());
  second->setAppId("app-2");
  EXPECT_TRUE(second->isVersionChanged());
  EXPECT_EQ(second->getKey(VynModelBase::kAppIdKey), pal::Value("app-2"));
}

TEST_F(ModelFixture, StoreRoundTripKeepsKindsAcrossLaunches) {
  auto first = launch();
  first->persistKey(VynModelBase::kLastCrashTimeKey, pal::Value(std::int64_t{1700000000123}));
  // Goes into memory only. It is set before the next persistKey on purpose, because that call
  // saves the whole store and carries this key along.
  first->setKey("memory.only", pal::Value("x"));
  first->persistKey(VynModelBase::kLastCrashReportedKey, pal::Value(true));
  // An empty key and a null value are both dropped without an error, and neither may appear in the
  // file.
  first->persistKey("", pal::Value("ignored"));
  first->persistKey("nil.value", pal::Value());
  first->waitForStoreWrites();

  const auto file = storeFileContents(storeDir / "vynios.plist");
  EXPECT_EQ(file.at(VynModelBase::kLastCrashTimeKey), pal::Value(std::int64_t{1700000000123}));
  EXPECT_EQ(file.at(VynModelBase::kLastCrashReportedKey), pal::Value(true));
  // A memory-only key reaches the file with the next whole-store save.
  EXPECT_EQ(file.at("memory.only"), pal::Value("x"));
  EXPECT_EQ(file.count(""), 0u);
  EXPECT_EQ(file.count("nil.value"), 0u);

  auto second = launch();
  EXPECT_EQ(second->getKey(VynModelBase::kLastCrashTimeKey).asInteger(), 1700000000123);
  EXPECT_EQ(second->getKey(VynModelBase::kLastCrashReportedKey).asBool(), true);
  second->unSetKey(VynModelBase::kLastCrashReportedKey);
  EXPECT_TRUE(second->getKey(VynModelBase::kLastCrashReportedKey).isNull());
}

// Two hundred saves are requested in a row, and an older one finishing late must not overwrite a
// newer one: the file has to end at 199.
TEST_F(ModelFixture, TheNewestSaveDecidesTheFile) {
  auto model = launch();
  for (int i = 0; i < 200; ++i) {
    model->persistKey("counter", pal::Value(i));
  }
  model->waitForStoreWrites();
  EXPECT_EQ(storeFileContents(model->storeFilePath()).at("counter"), pal::Value(199));
  model->setKey("counter", pal::Value(500));
  // Writes before it returns and reports success, so the file can be read without waiting. It is
  // needed here because setKey alone doesn't save.
  EXPECT_TRUE(model->persistAllKeyNow());
  EXPECT_EQ(storeFileContents(model->storeFilePath()).at("counter"), pal::Value(500));
}

TEST_F(ModelFixture, CorruptStoreFileReadsAsEmptyAndIsReplacedByTheNextSave) {
  // The text breaks off inside the dictionary, so it can't be parsed. It must be in place before
  // the launch, since the model loads its store when created.
  testsupport::writeFile(storeDir / "vynios.plist", "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
  auto model = launch();
  EXPECT_TRUE(model->getKey(VynModelBase::kAppIdKey).isNull());
  EXPECT_EQ(model->appId(), "");
  model->persistKey("after", pal::Value("ok"));
  model->waitForStoreWrites();
  EXPECT_EQ(storeFileContents(storeDir / "vynios.plist").at("after"), pal::Value("ok"));
}

// A missing last folder is created, as the other tests rely on, but missing parents are not.
// Saving then fails and reports false, while the values stay readable from memory.
TEST_F(ModelFixture, StoreThatCannotBeWrittenStillAnswers) {
  storeDir = dir / "no" / "such" / "parent";
  auto model = launch();
  model->persistKey("k", pal::Value("v"));
  EXPECT_FALSE(model->persistAllKeyNow());
  EXPECT_EQ(model->getKey("k"), pal::Value("v"));
  EXPECT_TRUE(model->getKey("missing").isNull());
  EXPECT_FALSE(std::filesystem::exists(storeDir));
}

TEST_F(ModelFixture, DeviceIdIsMadeOnceAndSavedAtOnce) {
  auto first = launch();
  const std::string id = first->openudid();
  EXPECT_TRUE(
      std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
  EXPECT_EQ(first->openudid(), id);
  // Waits for the save that openudid itself started when it made the id.
  first->waitForStoreWrites();
  // No other save happened, yet the next launch finds the same id.
  auto second = launch();
  EXPECT_EQ(second->openudid(), id);
  // A host's id replaces the field only.
  second->setOpenudid("host-id");
  EXPECT_EQ(second->openudid(), "host-id");
  EXPECT_EQ(second->getKey(VynModelBase::kOpenUdidKey), pal::Value(id));
}

// An unset norbi reads as an empty text, whereas an unset strategy status has no value at all;
// both setters save by themselves.
TEST_F(ModelFixture, ServiceValuesAreKept) {
  auto first = launch();
  EXPECT_EQ(first->norbi(), "");
  EXPECT_FALSE(first->strategyStatus());
  first->setNorbi("nb-1");
  first->setStrategyStatus("NOT_REGISTER");
  first->waitForStoreWrites();
  auto second = launch();
  EXPECT_EQ(second->norbi(), "nb-1");
  EXPECT_EQ(second->strategyStatus(), "NOT_REGISTER");
}

TEST_F(ModelFixture, CreationFacts) {
  const auto before =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto model = launch();
  // The start time is in milliseconds but cut to whole seconds, so it is divided by 1000 before
  // being compared with the second taken just before the launch.
  EXPECT_EQ(model->startTime() % 1000, 0);
  EXPECT_GE(model->startTime() / 1000, before);
  EXPECT_EQ(model->userid(), "Unknown");
  EXPECT_EQ(model->gatewayIP(), "Unknown");
  EXPECT_EQ(model->platformId(), 4);
  EXPECT_EQ(model->sdkVersion(), "2.2.4.3");
  EXPECT_EQ(model->idfv(), "");
  EXPECT_EQ(model->channel(), "");
  EXPECT_FALSE(model->isReet());
  const std::int64_t session = std::stoll(model->sessionId());
  // The session id is a count of seconds that lies 978307200 below Unix time. The tolerance of 2
  // allows for time passing between the reading above and the launch.
  EXPECT_NEAR(static_cast<double>(session), static_cast<double>(before - 978307200), 2.0);
  EXPECT_TRUE(std::regex_match(model->osVer(), std::regex(R"(Linux \d+\.\d+\.\d+\(.*\))"))) << model->osVer();
  EXPECT_EQ(model->bundleId(), "com.wexmoor.kivoplayermac");
  EXPECT_EQ(model->appVersion(), "1.0.0(1.0.0.1)");
}

TEST_F(ModelFixture, FactsOfThisMachineHaveTheirShapes) {
  auto model = launch();
  EXPECT_EQ(model->processId(), ::getpid());
  EXPECT_EQ(model->parentProcId(), ::getppid());
  EXPECT_FALSE(model->processName().empty());
  EXPECT_FALSE(model->cpuArch().empty());
  EXPECT_FALSE(model->hardwareModel().empty());
  EXPECT_GT(model->diskSize(), 1);
  EXPECT_GT(model->memSize(), 0);
  EXPECT_EQ(model->executableArch(), model->cpuArch());
  EXPECT_TRUE(std::regex_match(model->executableUUID(), std::regex("([0-9A-F]{2})*")));
  EXPECT_TRUE(std::regex_match(model->executableBaseAddress(), std::regex("0x[0-9a-f]{16}")));
}

// Both parts give version(build). When either is absent or empty the other stands alone without
// brackets, and with neither the text is empty.
TEST(VynModelBaseTest, AppVersionText) {
  EXPECT_EQ(VynModelBase::appVersionText("1.2", "345"), "1.2(345)");
  EXPECT_EQ(VynModelBase::appVersionText(std::nullopt, "345"), "345");
  EXPECT_EQ(VynModelBase::appVersionText("1.2", ""), "1.2");
  EXPECT_EQ(VynModelBase::appVersionText(std::nullopt, std::nullopt), "");
}

// Keys are stored with the prefix C04_SDK_, which doesn't count towards the limit of 128
// characters. A key of 129 or a value of 257 characters is dropped without an error, and so is a
// new key once there are 20 entries.
TEST_F(ModelFixture, ExtraValuesKeepTheirLimits) {
  auto model = launch();
  model->addExtraValue("v", "k");
  EXPECT_EQ(model->extras().at("C04_SDK_k"), "v");
  model->addExtraValue("v", std::string(129, 'k'));
  model->addExtraValue(std::string(257, 'v'), "long");
  // Characters, not bytes: 128 two-byte characters are allowed.
  std::string wide;
  // Each round adds one character of two UTF-8 bytes, giving 128 characters in 256 bytes; a limit
  // counted in bytes would refuse this key.
  for (int i = 0; i < 128; ++i) {
    wide += "\xc3\xa9";
  }
  model->addExtraValue("v", wide);
  EXPECT_EQ(model->extras().size(), 2u);
  // Starts with two entries, k and the wide key, so key0 to key17 fill the store up to 20.
  for (int i = 0; model->extras().size() < 20; ++i) {
    model->addExtraValue("v", "key" + std::to_string(i));
  }
  model->addExtraValue("v", "twenty-first");
  EXPECT_EQ(model->extras().count("C04_SDK_twenty-first"), 0u);
  model->removeExtraValueForKey("k");
  EXPECT_EQ(model->extras().count("C04_SDK_k"), 0u);
  EXPECT_EQ(model->extras().size(), 19u);
  model->removeAllExtraValues();
  EXPECT_TRUE(model->extras().empty());
}

// Each entry prints as [key,value] with a space after it, the last one included. Entries come in
// key order, so a precedes b although b was given first, and true prints as 1.
TEST_F(ModelFixture, ComponentInfosText) {
  pal::UserDefaults defaults(dir / "defaults.plist");
  EXPECT_EQ(VynModelBase::componentInfosFrom(defaults), "");
  defaults.setObject(pal::Value(pal::Dictionary{{"a", pal::Value(1)}}),
                     VynModelBase::kComponentInfosDefaultsKey);
  EXPECT_EQ(VynModelBase::componentInfosFrom(defaults), "[a,1] ");
  defaults.setObject(pal::Value(pal::Dictionary{{"b", pal::Value("x")}, {"a", pal::Value(true)}}),
                     VynModelBase::kComponentInfosDefaultsKey);
  EXPECT_EQ(VynModelBase::componentInfosFrom(defaults), "[a,1] [b,x] ");
}

// An empty path, or one whose parent folder is missing, leaves the store where it was. A valid
// move changes only the place of later saves and doesn't reload, so "before" reaches the new file
// through the whole-store save that "after" starts.
TEST_F(ModelFixture, ResetBundlePath) {
  auto model = launch();
  const auto original = model->storeFilePath();
  model->resetBundlePath("");
  EXPECT_EQ(model->storeFilePath(), original);
  model->resetBundlePath((dir / "missing" / "deeper").string());
  EXPECT_EQ(model->storeFilePath(), original);

  model->persistKey("before", pal::Value("1"));
  model->resetBundlePath((dir / "moved").string());
  EXPECT_EQ(model->storeFilePath(), dir / "moved" / "vynios.plist");
  // The loaded store is kept and written to the new place at the next save.
  model->persistKey("after", pal::Value("2"));
  model->waitForStoreWrites();
  const auto moved = storeFileContents(dir / "moved" / "vynios.plist");
  EXPECT_EQ(moved.at("before"), pal::Value("1"));
  EXPECT_EQ(moved.at("after"), pal::Value("2"));
}

// The pair holds the country first, then the language. Anything from a dot or an at sign on is cut
// off, a name without an underscore has no country, and C and POSIX name neither.
TEST(VynModelBaseTest, LocaleCountryAndLanguage) {
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(VynModelBase::countryAndLanguageOf("pt_BR.UTF-8"), (Pair{"BR", "pt"}));
  EXPECT_EQ(VynModelBase::countryAndLanguageOf("de_DE@euro"), (Pair{"DE", "de"}));
  EXPECT_EQ(VynModelBase::countryAndLanguageOf("fr"), (Pair{"", "fr"}));
  EXPECT_EQ(VynModelBase::countryAndLanguageOf("C.UTF-8"), (Pair{"", ""}));
  EXPECT_EQ(VynModelBase::countryAndLanguageOf("POSIX"), (Pair{"", ""}));
}

// The shared model is also the environment that request headers are built from, so values set on
// it appear in a header created afterwards: the user id under A21, the device id under A22 and 42
// from the time source.
TEST(VynModelBaseTest, SharedModelIsTheHeaderEnvironmentAndKeepsItsStoreInTheProgramsStateFolder) {
  const auto model = VynModelBase::getDefualtAnaModel();
  EXPECT_EQ(model, VynModelBase::getDefualtAnaModel());
  EXPECT_EQ(VynHeaderEnvironment::shared(), model);
  EXPECT_EQ(model->storeFilePath(), std::filesystem::path(pal::StandardFolders::programStateDirectory()) /
                                        "com.wexmoor.vyn" / model->bundleId() / "vynios.plist");
  model->setUserid("user-7");
  model->setStrategyUpdateTimeSource([] { return std::int64_t{42}; });
  const auto header = VynRequestPackage::initWithData(*VynHeaderEnvironment::shared(), 640, nullptr);
  EXPECT_EQ(header->reserved().at("A21"), "user-7");
  EXPECT_EQ(header->reserved().at("A22"), model->openudid());
  EXPECT_EQ(header->strategylastUpdateTime(), 42);
  EXPECT_EQ(header->apn(), "unknown");
  EXPECT_EQ(header->productVersion(), model->appVersion());
  // The model outlives this test, so the fixed time source is removed again. No fixture waits for
  // its saves either, hence the explicit wait below.
  model->setStrategyUpdateTimeSource(nullptr);
  model->waitForStoreWrites();
}

}  // namespace
