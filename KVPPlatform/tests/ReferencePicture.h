#pragma once
// Comparing a rendered screen with the picture kept for it, with a tolerance: anti-aliasing and font
// hinting may move a few pixels; a blank button, a lost title or a white band moves many. With
// PLAYER_UPDATE_REFERENCES=1 the kept picture is written anew instead (look at it before committing it).

#include <filesystem>
#include <string>

#include "pal/ui/Image.h"

namespace referencepicture {

struct Tolerance {
  // A pixel differs when one of its channels is further than this from the kept picture.
  int channel = 48;
  // The picture matches while at most this share of all its pixels differ...
  double share = 0.015;
  // ...and, when tile is not 0, at most tileShare of the pixels of each tile x tile square: a small
  // thing gone (a button's icon, a title) is a small share of a screen but a large one of its square.
  int tile = 0;
  double tileShare = 1;
  // Levels per channel the kept picture is written with: fewer keep a screenshot's file small, and while
  // their steps stay well within the channel tolerance they change no verdict.
  int keptLevels = 256;
};

// The share of pixels that differ beyond the tolerance, overall and in the worst square (1 when the sizes
// differ), and where that square's top-left corner is.
struct Difference {
  double share = 1;
  double worstTileShare = 1;
  int worstTileX = 0;
  int worstTileY = 0;
};
Difference compare(const pal::Image& actual, const pal::Image& reference, const Tolerance& tolerance);

// Expects the picture to match <folder>/<name>.png; a mismatch leaves the actual picture in the temporary
// folder and names it.
void expectMatches(const pal::Ref<pal::Image>& actual,
                   const std::filesystem::path& folder,
                   const std::string& name,
                   const Tolerance& tolerance = {});

void writePng(const pal::Image& image, const std::filesystem::path& path);

}  // namespace referencepicture
