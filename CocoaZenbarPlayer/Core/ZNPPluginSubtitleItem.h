#pragma once
// ZNPPluginSubtitleItem: a subtitle in a file outside the media. Its identifier is the path it was made
// with and stays when the file is renamed.

#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"
#include "pal/foundation/URL.h"

class ZNPPluginSubtitleItem : public ZNPSubtitleItem {
 public:
  // Null for no path; the name is the last path component, the identifier the path.
  static pal::Ref<ZNPPluginSubtitleItem> itemWithFilePath(const std::optional<std::string>& filePath);

  ZNPPluginSubtitleItem() = default;  // use the factory (or a subclass's own)
  // What the factory does; false for no path.
  bool initWithFilePath(const std::optional<std::string>& filePath);

  const std::string& filePath() const { return filePath_; }
  // A different path replaces the path and the name; the identifier is kept.
  void setFilePath(const std::string& filePath);

  // Also carries the file path, so that a copy still names its file.
  pal::Ref<ZNPSubtitleItem> copy() const override;
  pal::Value valueForKey(std::string_view key) const override;

  // "filePath".
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<ZNPPluginSubtitleItem> initWithCoder(pal::KeyedUnarchiver& coder);
  // Reads "filePath" and makes the item with T::itemWithFilePath (a subclass's own making runs).
  template <class T>
  static pal::Ref<T> decodeWithCoder(pal::KeyedUnarchiver& coder) {
    return T::itemWithFilePath(coder.decodeString(kFilePathKey));
  }

  // From the first "Documents" component on; empty when none.
  static std::optional<std::string> relativePathForSubtitleURL(const std::optional<pal::URL>& url);
  static std::optional<pal::URL> subtitleURLForRelativePath(const std::optional<std::string>& path);

  static constexpr char kFilePathKey[] = "filePath";

 protected:
  pal::Ref<ZNPSubtitleItem> makeEmpty() const override { return std::make_shared<ZNPPluginSubtitleItem>(); }

 private:
  std::string filePath_;
};
