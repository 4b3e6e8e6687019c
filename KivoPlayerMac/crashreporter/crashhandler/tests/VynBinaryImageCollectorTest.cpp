/*
 * Checks the list of loaded images, the lookup of an address in it, and the naming of functions,
 * using the running test program and libc as known samples. The collector is one object for the
 * whole process, so each test that needs the list loads it first and must not assume what an
 * earlier test left there. The image table tests also go through the collector's reloadBinarys
 * before they search. Two small probe functions supply addresses whose names are known: one is
 * exported, the other is found only through the file's own symbol table.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"

#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "KivoPlayerMac/crashreporter/common/utils/VynExecutableImage.h"
#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/compat/VynElfSymbolFile.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"

// Exported (the test executable exports its symbols) so that the dynamic symbol table names it.
extern "C" __attribute__((noinline)) int vynImageListProbe(int value) {
  return value * 3 + 1;
}

// Local: only the file's own symbol table names it.
extern "C" {
// noinline and used keep a real body, with its own address and symbol, for a static function the
// compiler could otherwise fold away.
__attribute__((noinline, used)) static int vynHiddenProbe(int value) {
  return value * 5 + 2;
}
}

namespace {

// The result points into the vector passed in, so it is valid only while that vector lives
// unchanged. The first match wins; null means no image has the name.
const VynMachImageInfo* findByShortName(const std::vector<VynMachImageInfo>& images,
                                        const std::string& name) {
  auto found =
      std::find_if(images.begin(), images.end(), [&](const auto& image) { return image.sname == name; });
  return found == images.end() ? nullptr : &*found;
}

// The address of a function as libc itself defines it. &strerror would not do: a program built with a
// sanitizer resolves it to the sanitizer's interceptor of the same name, which lives in another image.
std::uint64_t libcFunctionAddress(const char* name) {
  // RTLD_NOLOAD finds libc only if it is already in the process and never loads a copy. A missing
  // libc or an unknown function both give 0.
  void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (libc == nullptr) {
    return 0;
  }
  void* function = dlsym(libc, name);
  // Gives back only the reference taken above. The program itself still holds libc, so the address
  // stays valid.
  dlclose(libc);
  return reinterpret_cast<std::uint64_t>(function);
}

bool isLowerHex(const std::string& text) {
  // Empty text is refused explicitly, because all_of is true for an empty range. The cast is
  // needed since isdigit is undefined for negative char values.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
  });
}

TEST(VynBinaryImageCollectorTest, ListHoldsTheExecutableAndLibcWithTheirBuildIds) {
  auto& collector = VynBinaryImageCollector::sharedInstance();
  collector.reloadBinarys();
  std::vector<VynMachImageInfo> images = collector.getAllBinarys();

  const VynMachImageInfo* self = findByShortName(images, program_invocation_short_name);
  ASSERT_NE(self, nullptr);
  // The executable comes first in the list.
  EXPECT_EQ(self->index, 0);
  EXPECT_EQ(self->cpu, "x86_64");
  auto identity = VynExecutableImage::readIdentity("/proc/self/exe");
  ASSERT_TRUE(identity.has_value());
  std::string fileBuildId = identity->buildId;
  // The list holds build ids in lower case, so the one read from the file is lowered before they
  // are compared.
  std::transform(fileBuildId.begin(), fileBuildId.end(), fileBuildId.begin(), ::tolower);
  EXPECT_EQ(self->uuid, fileBuildId) << "the build id in memory is the one in the file";

  const VynMachImageInfo* libc = findByShortName(images, "libc.so.6");
  ASSERT_NE(libc, nullptr);
  // Two hex digits for each byte: a build id of 20 bytes gives 40 characters.
  EXPECT_EQ(libc->uuid.size(), 40u);
  EXPECT_TRUE(isLowerHex(libc->uuid));
  EXPECT_EQ(libc->name.front(), '/');
  // The range is written in decimal, not hex: base 4096 and size 8192 would begin the line with
  // "4096 - 12288 libc.so.6".
  EXPECT_EQ(libc->description(), std::to_string(libc->base) + " - " +
                                     std::to_string(libc->base + libc->size) + " libc.so.6 x86_64 <" +
                                     libc->uuid + "> " + libc->name);
}

TEST(VynBinaryImageCollectorTest, AddressLookupFindsTheImageThatHoldsTheCode) {
  auto& collector = VynBinaryImageCollector::sharedInstance();
  collector.loadBinarys();
  auto own = collector.getImageByAddr(reinterpret_cast<std::uint64_t>(&vynImageListProbe));
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->sname, program_invocation_short_name);

  const std::uint64_t libcStrerror = libcFunctionAddress("strerror");
  ASSERT_NE(libcStrerror, 0u);
  auto libc = collector.getImageByAddr(libcStrerror);
  ASSERT_TRUE(libc.has_value());
  EXPECT_EQ(libc->sname, "libc.so.6");
  EXPECT_TRUE(collector.getImageByAddr(libc->base + libc->size).has_value()) << "the range end is included";
  EXPECT_EQ(collector.getImageByAddr(libc->base + libc->size)->sname, "libc.so.6");

  // Heap memory lies outside the mapped images, so a valid address that holds no code must find
  // nothing, just as 0 does.
  auto heap = std::make_unique<int>(5);
  EXPECT_FALSE(collector.getImageByAddr(reinterpret_cast<std::uint64_t>(heap.get())).has_value());
  EXPECT_FALSE(collector.getImageByAddr(0).has_value());
}

TEST(VynBinaryImageCollectorTest, CpuNames) {
  struct Case {
    std::int32_t type, subType;
    const char* name;
  };
  // For 62 the subtype is ignored. Types without a name are printed from the low byte of each
  // number: 0x1b7 has the low byte 0xb7, which is 183, and 0x301 has 1, giving "cpu_183.1".
  for (const Case& c : {Case{62, 0, "x86_64"}, Case{62, 7, "x86_64"}, Case{3, 0, "x86"},
                        Case{18, 100, "cpu_18.100"}, Case{0x1b7, 0x301, "cpu_183.1"}}) {
    EXPECT_EQ(VynBinaryImageCollector::getcpu(c.type, c.subType), c.name);
  }
}

TEST(VynBinaryImageCollectorTest, CrashImageFactsNameOnlyImagesWithFrames) {
  auto& collector = VynBinaryImageCollector::sharedInstance();
  collector.loadBinarys();
  VynCrashData record;
  record.allStackShortNames = {program_invocation_short_name, "libc.so.6"};
  // An entry from earlier must be replaced, not added to. The two names above then leave one
  // entry, since the executable is reported through the process fields.
  record.crashBinInfos = {CrashBinInfo{"stale", "", "", ""}};
  collector.collectBinaryInfos(std::string(program_invocation_short_name), record);

  // The image is copied within the same expression, because the pointer reaches into the list that
  // getAllBinarys handed over.
  const VynMachImageInfo self = *findByShortName(collector.getAllBinarys(), program_invocation_short_name);
  EXPECT_EQ(record.processName, self.sname);
  EXPECT_EQ(record.processUUID, self.uuid);
  EXPECT_EQ(record.processArch, "x86_64");
  char address[32];
  // The width of 18 includes the "0x", so 16 digits follow, padded with zeros.
  std::snprintf(address, sizeof(address), "%#018llx", static_cast<unsigned long long>(self.base));
  EXPECT_EQ(record.processAddr, address);
  ASSERT_EQ(record.crashBinInfos.size(), 1u) << "the executable's facts go to the process fields only";
  EXPECT_EQ(record.crashBinInfos[0].processName, "libc.so.6");

  VynCrashData untouched;
  // Without a process name the record is left as it was.
  collector.collectBinaryInfos(std::nullopt, untouched);
  EXPECT_FALSE(untouched.processName.has_value());
}

TEST(VynBinaryImageCollectorTest, LoadingAgainPicksUpLibrariesLoadedSince) {
  auto& collector = VynBinaryImageCollector::sharedInstance();
  collector.loadBinarys();
  // Either library will do. One that is already loaded could not show a change, and one that
  // cannot be opened is passed over; if neither is usable the test is skipped, not failed.
  const char* candidates[] = {"libBrokenLocale.so.1", "libanl.so.1"};
  for (const char* name : candidates) {
    if (findByShortName(collector.getAllBinarys(), name) != nullptr) {
      continue;
    }
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      continue;
    }
    // The list is refreshed while the handle is still open; after dlclose the library may be
    // unmapped and would no longer have to appear.
    collector.loadBinarys();
    EXPECT_NE(findByShortName(collector.getAllBinarys(), name), nullptr);
    dlclose(handle);
    return;
  }
  GTEST_SKIP() << "no library left to load";
}

TEST(VynCrashImageTableTest, SignalSafeLookupAndSymbolName) {
  VynBinaryImageCollector::sharedInstance().reloadBinarys();
  const VynCrashImageTable& table = VynCrashImageTable::shared();
  auto address = reinterpret_cast<std::uint64_t>(&vynImageListProbe);
  const VynCrashImageTable::Image* image = table.find(address);
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(image->shortName(), program_invocation_short_name);

  char symbol[512];
  // The offset is counted from the start of the function, in decimal, and the text goes into a
  // buffer the caller provides.
  VynCrashImageTable::symbolicate(*image, address + 4, symbol, sizeof(symbol));
  EXPECT_STREQ(symbol, "vynImageListProbe + 4");

  const std::uint64_t libcStrerror = libcFunctionAddress("strerror");
  ASSERT_NE(libcStrerror, 0u);
  const VynCrashImageTable::Image* libc = table.find(libcStrerror);
  ASSERT_NE(libc, nullptr);
  EXPECT_STREQ(libc->shortName(), "libc.so.6");
  VynCrashImageTable::symbolicate(*libc, libcStrerror, symbol, sizeof(symbol));
  EXPECT_STREQ(symbol, "strerror + 0");
  EXPECT_EQ(vynImageListProbe(1), 4);
}

TEST(VynElfSymbolFileTest, NamesALocalFunctionAndReadsNothingFromADamagedFile) {
  VynBinaryImageCollector::sharedInstance().reloadBinarys();
  auto address = reinterpret_cast<std::uint64_t>(&vynHiddenProbe);
  const VynCrashImageTable::Image* image = VynCrashImageTable::shared().find(address);
  ASSERT_NE(image, nullptr);
  const std::string path = image->path;
  const VynElfSymbolFile own = VynElfSymbolFile::read(path);
  // Symbols in the file are stored without the load offset, so the bias is subtracted: with bias
  // 0x5000, address 0x6100 and the 2 added, the lookup is for 0x1102. The extra 2 checks that an
  // address inside the function finds it, not just its first byte.
  const VynElfSymbolFile::Symbol* symbol = own.find(address + 2 - image->bias);
  ASSERT_NE(symbol, nullptr);
  EXPECT_STREQ(own.nameOf(*symbol), "vynHiddenProbe");
  EXPECT_EQ(vynHiddenProbe(1), 7);

  // Copies of the program cut short (the section table lies at the end), a file that is not ELF, and a
  // path that does not exist.
  const auto folder = std::filesystem::temp_directory_path() / ("elf-symbols-" + std::to_string(getpid()));
  // The process id in the folder's name keeps test programs that run at the same time apart.
  std::filesystem::create_directories(folder);
  const std::uintmax_t size = std::filesystem::file_size(path);
  // 64 bytes is the size of a 64-bit ELF header, so the first copy has a header whose tables are
  // all gone. Losing just the last byte is enough to give no symbols, rather than a partial list.
  const std::pair<const char*, std::uintmax_t> cut[] = {
      {"header-only", 64}, {"half", size / 2}, {"all-but-the-last-byte", size - 1}};
  for (const auto& [name, length] : cut) {
    const auto file = folder / name;
    std::filesystem::copy_file(path, file, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(file, length);
    EXPECT_TRUE(VynElfSymbolFile::read(file.string()).empty()) << name;
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before it
  // is read.
  std::ofstream(folder / "text") << "#!/bin/sh\necho not an image\n";
  EXPECT_TRUE(VynElfSymbolFile::read((folder / "text").string()).empty());
  EXPECT_TRUE(VynElfSymbolFile::read((folder / "missing").string()).empty());
  // Reached even after a failed check, because the loop and the lines after it use EXPECT, which
  // does not leave the test.
  std::filesystem::remove_all(folder);
}

}  // namespace
