/*
 * Judges a rendered picture against a PNG on disk, or writes that PNG when the environment asks
 * for it. expectMatches drives the work: it loads and decodes the kept file, passes both pictures
 * to compare, and turns the resulting shares into test expectations. compare itself only measures
 * and reports nothing. On a failure the rendered picture is saved before the message that names
 * its path.
 */
#include "KVPPlatform/tests/ReferencePicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "pal/ui/PNGCodec.h"

namespace referencepicture {

namespace fs = std::filesystem;

// Replaces a file already at the path; the folder has to exist. Binary mode keeps the PNG's bytes
// from being altered by line-end translation.
void writePng(const pal::Image& image, const fs::path& path) {
  const std::vector<std::uint8_t> png = pal::PNGCodec::encode(image);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

namespace {

// The picture with each channel rounded to one of `levels` evenly spaced values.
pal::Ref<pal::Image> withLevels(const pal::Image& image, int levels) {
  std::vector<std::uint8_t> pixels = image.pixels();
  // One level would divide by zero below, and 256 levels are all the values a byte has, so both
  // leave the pixels alone.
  if (levels >= 2 && levels < 256) {
    // With 16 levels the step is 17, and 100 becomes round(5.88) * 17 = 102. Values move by at
    // most half a step, and 0 and 255 stay put. Alpha is rounded as well.
    const double step = 255.0 / (levels - 1);
    for (auto& value : pixels) {
      value = static_cast<std::uint8_t>(std::lround(std::round(value / step) * step));
    }
  }
  return pal::Image::makeWithPixels(image.width(), image.height(),
                                    static_cast<std::size_t>(image.width()) * 4, pixels.data(),
                                    pixels.size());
}

}  // namespace

Difference compare(const pal::Image& actual, const pal::Image& reference, const Tolerance& tolerance) {
  Difference result;
  // The untouched result has both shares at 1, so a change of size counts as a complete mismatch.
  if (actual.width() != reference.width() || actual.height() != reference.height()) {
    return result;
  }
  const int width = actual.width();
  const int height = actual.height();
  const auto& a = actual.pixels();
  const auto& b = reference.pixels();
  // One flag per pixel, kept so that the tile pass can add them up without comparing channels
  // again.
  std::vector<std::uint8_t> differs(static_cast<std::size_t>(width) * height);
  std::size_t differing = 0;
  for (std::size_t p = 0; p < differs.size(); ++p) {
    for (std::size_t c = 0; c < 4; ++c) {
      // The limit itself still passes: with a tolerance of 48, 100 against 148 is equal and 100
      // against 149 differs.
      if (std::abs(int(a[p * 4 + c]) - int(b[p * 4 + c])) > tolerance.channel) {
        differs[p] = 1;
        ++differing;
        // A pixel counts once, however many of its channels are off.
        break;
      }
    }
  }
  result.share = double(differing) / double(differs.size());
  // Has to drop from its default of 1, because the loop below only ever raises it and skipped
  // tiles must report 0.
  result.worstTileShare = 0;
  if (tolerance.tile <= 0) {
    return result;
  }
  for (int top = 0; top < height; top += tolerance.tile) {
    for (int left = 0; left < width; left += tolerance.tile) {
      // Keeps the last tiles inside the picture.
      const int bottom = std::min(height, top + tolerance.tile);
      const int right = std::min(width, left + tolerance.tile);
      std::size_t count = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          count += differs[static_cast<std::size_t>(y) * width + x];
        }
      }
      // Squares cut short at the right and bottom edges count against a whole square's area.
      const double share = double(count) / double(tolerance.tile * tolerance.tile);
      // On a tie the first square in reading order stays the reported one.
      if (share > result.worstTileShare) {
        result.worstTileShare = share;
        result.worstTileX = left;
        result.worstTileY = top;
      }
    }
  }
  return result;
}

void expectMatches(const pal::Ref<pal::Image>& actual,
                   const fs::path& folder,
                   const std::string& name,
                   const Tolerance& tolerance) {
  ASSERT_NE(actual, nullptr) << name;
  const fs::path path = folder / (name + ".png");
  // Only the exact value "1" switches to writing; nothing is compared in that run.
  if (const char* update = std::getenv("PLAYER_UPDATE_REFERENCES"); update && std::string(update) == "1") {
    fs::create_directories(folder);
    writePng(*withLevels(*actual, tolerance.keptLevels), path);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that can't be opened yields no bytes, so it ends in the same "no reference" failure as
  // one that is empty.
  const pal::Ref<pal::Image> reference = bytes.empty() ? nullptr : pal::PNGCodec::decode(bytes);
  const fs::path kept = fs::temp_directory_path() / ("player-screen-" + name + ".png");
  if (!reference) {
    writePng(*actual, kept);
    FAIL() << "no reference picture " << path << "; the rendered one is " << kept;
  }
  const Difference difference = compare(*actual, *reference, tolerance);
  // Repeats the two expectations below so the picture is saved before they name it. Change a
  // condition in both places.
  const bool matches = difference.share <= tolerance.share &&
                       (tolerance.tile <= 0 || difference.worstTileShare <= tolerance.tileShare);
  if (!matches) {
    writePng(*actual, kept);
  }
  EXPECT_LE(difference.share, tolerance.share)
      << name << " no longer draws what it drew: " << difference.share * 100
      << "% of the pixels differ; the rendered picture is " << kept;
  if (tolerance.tile > 0) {
    EXPECT_LE(difference.worstTileShare, tolerance.tileShare)
        << name << " no longer draws what it drew around (" << difference.worstTileX << ", "
        << difference.worstTileY << "): " << difference.worstTileShare * 100 << "% of the " << tolerance.tile
        << "-pixel square differ; the rendered picture is " << kept;
  }
}

}  // namespace referencepicture
