// The playlist archive of 10,000 entries, saved and loaded as the program does it, beside a plain write
// (the same atomic write) and a plain read of the same bytes. Each benchmark reports both times and their
// ratio (archive / plain). Entries carry what a well-used playlist holds: media information, a position,
// a rate, and on every tenth entry an attached subtitle and an audio-track choice.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/FileManage/KVPLocalSubtitleItem.h"
#include "pal/foundation/FileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 10000;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A scratch folder under the system's temporary folder, removed at exit.
struct Scratch {
  std::filesystem::path path;
  Scratch() {
    // mkdtemp replaces the six X's in place, so it needs a writable buffer of its own; the path is
    // then taken from the finished name.
    std::string pattern = (std::filesystem::temp_directory_path() / "playlist-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    // The overload with an error code reports a failed removal there instead of throwing, since an
    // exception leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

Scratch& scratch() {
  static Scratch folder;
  return folder;
}

// Adds all files in one call, then dresses up the items that call returned. Duration and progress
// depend on the index, so entries differ: item 3 gets duration 1450003 and progress 3000.
pal::Ref<ZNPPlaylist> bigPlaylist() {
  const auto& folder = scratch().path;
  pal::FileUtils::writeFileAtomically(folder / "movie.srt", pal::Bytes{'1', '\n'});
  auto playlist = std::make_shared<ZNPPlaylist>();
  std::vector<pal::URL> urls;
  for (int i = 0; i < kEntries; ++i) {
    urls.push_back(
        pal::URL::fileURLWithPath("/media/videos/series/episode " + std::to_string(i) + ".mkv", false));
  }
  auto items = PlaylistFile::addFiles(*playlist, urls);
  for (std::size_t i = 0; i < items.size(); ++i) {
    ZNPPlayerItem& entry = *items[i];
    auto media = entry.mediaItem();
    media->setValueForMediaAttributeKey(std::int64_t{1'450'000 + static_cast<std::int64_t>(i)},
                                        kZNPMediaDurationAttributeKey);
    PlayAttributes::setProgress(entry, 1000.0 * static_cast<double>(i));
    PlayAttributes::setPlayRate(entry, 1.25);
    // Indices 0, 10, 20 and so on: with 10,000 items, 1,000 get the extras. All of them name the
    // same movie.srt, written above.
    if (i % 10 == 0) {
      auto subtitle = KVPLocalSubtitleItem::itemWithFilePath((folder / "movie.srt").string());
      entry.setValueForPlayerItemAttributeKey(pal::Value(pal::Array{pal::Value(subtitle)}),
                                              PlayerItemAttributesExternalSubtitleList);
      PlayAttributes::setSelectedAudioTrackIndex(entry, 1);
    }
  }
  return playlist;
}

// Built on the first call and shared by both benchmarks. Building it calls scratch(), so the
// folder is complete first and, as statics go in reverse order, is removed only after the playlist
// is destroyed.
ZNPPlaylist& playlist() {
  static pal::Ref<ZNPPlaylist> made = bigPlaylist();
  return *made;
}

// Takes totals over all iterations: 0.5 s over 10 runs is reported as 50 ms. The ratio needs no
// division, as both totals cover the same runs.
void report(benchmark::State& state, double archiveSeconds, double plainSeconds, std::size_t bytes) {
  const auto runs = static_cast<double>(state.iterations());
  state.counters["archive_ms"] = archiveSeconds * 1000 / runs;
  state.counters["plain_ms"] = plainSeconds * 1000 / runs;
  state.counters["archive_per_plain"] = archiveSeconds / plainSeconds;
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SaveArchive(benchmark::State& state) {
  const auto archive = scratch().path / "index.plist";
  const auto plain = scratch().path / "plain.plist";
  double archiveSeconds = 0, plainSeconds = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    // Leaving here skips report(), so a failed run publishes no counters.
    if (!PlaylistStorage::writeArchive(playlist(), archive.string())) {
      state.SkipWithError("the archive was not written");
      return;
    }
    const double s = since(start);
    archiveSeconds += s;
    // With UseManualTime the library counts only what is passed here, so the read-back and the
    // plain write below stay out of the benchmark's own time.
    state.SetIterationTime(s);
    // Read back between the two timed spans, so the plain side writes exactly the bytes the
    // archive came to.
    const pal::Bytes data = *pal::FileUtils::readFile(archive);
    bytes = data.size();
    start = Clock::now();
    pal::FileUtils::writeFileAtomically(plain, data);
    plainSeconds += since(start);
  }
  report(state, archiveSeconds, plainSeconds, bytes);
}
BENCHMARK(BM_SaveArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadArchive(benchmark::State& state) {
  const auto archive = scratch().path / "index.plist";
  // Writes its own input, so this benchmark also works when a filter runs it without
  // BM_SaveArchive.
  PlaylistStorage::writeArchive(playlist(), archive.string());
  double archiveSeconds = 0, plainSeconds = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto loaded = PlaylistStorage::restorePlaylistFromPath(archive.string());
    // Taken before the count check, which therefore costs the archive side nothing.
    const double s = since(start);
    if (loaded->count() != static_cast<std::size_t>(kEntries)) {
      state.SkipWithError("the archive did not load whole");
      return;
    }
    archiveSeconds += s;
    state.SetIterationTime(s);
    start = Clock::now();
    auto data = pal::FileUtils::readFile(archive);
    plainSeconds += since(start);
    bytes = data->size();
    // Keeps the compiler from treating the plain read's result as unused.
    benchmark::DoNotOptimize(data);
  }
  report(state, archiveSeconds, plainSeconds, bytes);
}
BENCHMARK(BM_LoadArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
