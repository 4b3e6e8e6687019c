#pragma once
// ZNPInternalSubtitleItem: a subtitle stream inside the media, as the engine reports it.

#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"

class ZNPInternalSubtitleItem : public ZNPSubtitleItem {
 public:
  // Null for no identifier.
  static pal::Ref<ZNPInternalSubtitleItem> itemWithName(const std::string& name,
                                                        const std::string& language,
                                                        const std::optional<std::string>& identifier);
  ZNPInternalSubtitleItem() = default;

  // "name", "language" and "identifier".
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<ZNPInternalSubtitleItem> initWithCoder(pal::KeyedUnarchiver& coder);

 protected:
  pal::Ref<ZNPSubtitleItem> makeEmpty() const override { return std::make_shared<ZNPInternalSubtitleItem>(); }
};
