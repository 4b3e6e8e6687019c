#pragma once
// A desktop host for tests that does nothing unless a test overrides what it watches.

#include <optional>

#include "pal/ui/WindowHost.h"

namespace paltest {

class QuietWindowHost : public pal::WindowHost {
 public:
  void orderFront(pal::Window&) override {}
  void close(pal::Window&) override {}
  void miniaturize(pal::Window&) override {}
  void titleChanged(pal::Window&) override {}
  void contentSizeChanged(pal::Window&) override {}
  std::optional<pal::Rect> screenVisibleFrame(const pal::Window*) override { return std::nullopt; }
  std::optional<pal::Rect> screenFrame(const pal::Window*) override { return std::nullopt; }
};

}  // namespace paltest
