#pragma once
// ZNPPlayerCompletionHandler: a completion block that travels in an action's user info (the seek with
// tolerances carries its handler so).

#include <functional>

#include "pal/foundation/Object.h"

class ZNPPlayerCompletionHandler : public pal::Object {
 public:
  using Block = std::function<void(bool finished)>;

  explicit ZNPPlayerCompletionHandler(Block block) : block_(std::move(block)) {}

  void operator()(bool finished) const {
    if (block_) {
      block_(finished);
    }
  }

 private:
  Block block_;
};
