#pragma once
// The PNG form of an image, and saving it to a file that must not exist yet (screenshots never replace a
// file already there).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "pal/ui/Image.h"

namespace FileOperation {

// The image's pixels at its size as PNG bytes; empty when the image cannot be encoded.
std::vector<std::uint8_t> imagePngData(const pal::Image& image);

// Writes imagePngData to the path, only when nothing is there yet: the bytes go to a temporary file in
// the same folder, which is then moved to the path without replacing anything, so the path never holds
// a partial file. false when the path exists (the existing file is left as it was), the image cannot be
// encoded or writing fails.
bool saveImageAtPath(const pal::Image& image, const std::filesystem::path& path);

}  // namespace FileOperation
