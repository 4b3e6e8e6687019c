/*
 * Table-driven tests of three decisions in RendererChoice: whether a renderer string names a
 * software rasteriser, which path video output takes, and whether a device folder shows a GPU. The
 * first two work on plain values, while the third builds a small folder tree in the temporary
 * directory for each case. The rows are checked with EXPECT, so a failing row is reported with its
 * label and the rows after it still run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pal/gtk/RendererChoice.h"

namespace pal::gtk {
namespace {

struct RendererName {
  const char* renderer;
  bool software;
};

// Renderer strings as drivers report them. Hardware drivers built with LLVM name it too ("LLVM 15.0.6"),
// so only the software rasterisers' own names count.
TEST(RendererChoiceTest, OnlySoftwareRasterisersCount) {
  const RendererName names[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI R200 (swrast)", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
      {"", false},
  };
  for (const auto& name : names) {
    EXPECT_EQ(RendererChoice::isSoftwareRenderer(name.renderer), name.software) << name.renderer;
  }
}

struct VideoOutputCase {
  const char* forced;  // PLAYER_VIDEO_OUTPUT, null when unset
  std::optional<std::string> renderer;
  VideoOutputPath path;
  // Only a part of the reason is matched, so the wording around it may change without breaking the
  // row.
  const char* reasonHas;
};

TEST(RendererChoiceTest, VideoGoesThroughGlOnlyOnHardwareGlUnlessForced) {
  const std::string gpu = "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)";
  const std::string cpu = "llvmpipe (LLVM 15.0.6, 256 bits)";
  // A recognised forced value outranks the renderer: "gl" with llvmpipe gives Gl. The match is
  // case-sensitive, so "GL" with llvmpipe falls back to the renderer and gives Software, and the
  // reason then carries both the rasteriser and the ignored value.
  const VideoOutputCase cases[] = {
      {nullptr, gpu, VideoOutputPath::Gl, "hardware OpenGL renderer AMD Radeon"},
      {nullptr, cpu, VideoOutputPath::Software, "llvmpipe (LLVM 15.0.6, 256 bits) is a software rasteriser"},
      {nullptr, std::nullopt, VideoOutputPath::Software, "no OpenGL"},
      {"gl", cpu, VideoOutputPath::Gl, "forced by PLAYER_VIDEO_OUTPUT=gl"},
      {"gl", std::nullopt, VideoOutputPath::Gl, "forced"},
      {"software", gpu, VideoOutputPath::Software, "forced by PLAYER_VIDEO_OUTPUT=software"},
      {"", gpu, VideoOutputPath::Gl, "hardware"},
      // An unknown value is said in the log and chooses as if unset.
      {"vulkan", gpu, VideoOutputPath::Gl, "PLAYER_VIDEO_OUTPUT=vulkan is neither gl nor software"},
      {"GL", cpu, VideoOutputPath::Software, "software rasteriser (PLAYER_VIDEO_OUTPUT=GL is neither"},
  };
  for (const auto& c : cases) {
    const VideoOutputChoice choice = RendererChoice::chooseVideoOutput(c.forced, c.renderer);
    // A std::string must not be built from a null pointer, so an unset value gets a readable
    // substitute.
    const std::string label =
        std::string(c.forced ? c.forced : "(unset)") + " / " + c.renderer.value_or("(no GL)");
    EXPECT_EQ(choice.path, c.path) << label;
    EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << label << ": " << choice.reason;
  }
}

// A device folder holding the given entries (files stand in for the device nodes).
TEST(RendererChoiceTest, GpuDevicesAreTheDrmNodesNvidiaAndWsl) {
  struct Case {
    // A trailing slash makes a folder; other entries become files.
    std::vector<std::string> entries;
    bool gpu;
  };
  const Case cases[] = {
      {{}, false},
      {{"dri/"}, false},
      {{"dri/by-path/"}, false},
      {{"null", "fb0", "nvidia-uvm"}, false},
      {{"dri/card0"}, true},
      {{"dri/renderD128"}, true},
      {{"nvidiactl"}, true},
      {{"dxg"}, true},
  };
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("gpu-devices-" + std::to_string(getpid()));
  for (const auto& c : cases) {
    // Each case starts from an empty folder; otherwise dri/card0 from one row would let the
    // nvidiactl row pass by itself.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::string shown;
    for (const auto& entry : c.entries) {
      shown += entry + " ";
      if (entry.ends_with('/')) {
        std::filesystem::create_directories(root / entry);
      } else {
        std::filesystem::create_directories((root / entry).parent_path());
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // the folder is examined.
        std::ofstream(root / entry).put('\0');
      }
    }
    EXPECT_EQ(RendererChoice::hasGpuDevice(root), c.gpu) << shown;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace pal::gtk
