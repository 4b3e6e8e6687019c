#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pal::gtk
