#pragma once
// ZNPAudioTrackItem: one audio track of the playing media: the engine's description of it and its stream
// index.

#include <cstdint>
#include <string>

#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"

class ZNPAudioTrackItem : public pal::Object, public pal::Coding {
 public:
  explicit ZNPAudioTrackItem(std::string info) : info_(std::move(info)) {}

  const std::string& info() const { return info_; }
  std::int64_t streamIndex() const { return streamIndex_; }
  void setStreamIndex(std::int64_t index) { streamIndex_ = index; }

  pal::Value valueForKey(std::string_view key) const override;

  // "info" and "streamIndex".
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<ZNPAudioTrackItem> initWithCoder(pal::KeyedUnarchiver& coder);

 private:
  const std::string info_;
  std::int64_t streamIndex_ = 0;
};
