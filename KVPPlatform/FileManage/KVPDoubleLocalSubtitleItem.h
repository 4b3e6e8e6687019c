#pragma once
// KVPDoubleLocalSubtitleItem: a VobSub subtitle made of an idx file and a sub file of the same name. The
// inherited path and bookmark are the idx file's; the engine is handed the idx path and finds the sub file
// beside it, so the access check insists on the two names matching.

#include <optional>
#include <string>

#include "KVPPlatform/FileManage/KVPLocalSubtitleItem.h"

class KVPDoubleLocalSubtitleItem : public KVPLocalSubtitleItem {
 public:
  // Null when either path is missing or empty. Each bookmark is made when its file exists.
  static pal::Ref<KVPDoubleLocalSubtitleItem> itemWithIDXFilePath(
      const std::optional<std::string>& idxFilePath,
      const std::optional<std::string>& subFilePath);
  // What the archive reader calls: the idx part alone (the sub part follows from the archive).
  static pal::Ref<KVPDoubleLocalSubtitleItem> itemWithFilePath(const std::optional<std::string>& filePath);

  KVPDoubleLocalSubtitleItem() = default;

  std::string className() const override { return "KVPDoubleLocalSubtitleItem"; }

  // The idx file's check, then the same on the sub file, which must also keep the idx file's name.
  bool accessFilePermission() override;
  // Only an object of exactly this class whose two non-empty paths equal this item's.
  bool isEqual(const pal::Ref<pal::Object>& other) const override;

  std::string subFilePath() const;
  void setSubFilePath(const std::string& path);
  std::optional<pal::Bytes> subBookmarkData() const;
  void setSubBookmarkData(std::optional<pal::Bytes> data);

  pal::Ref<ZNPSubtitleItem> copy() const override;

  // The one-file keys, then "subbookmark" (zero bytes when there is none) and "subFilePath".
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<KVPDoubleLocalSubtitleItem> initWithCoder(pal::KeyedUnarchiver& coder);

  static constexpr char kSubBookmarkKey[] = "subbookmark";
  static constexpr char kSubFilePathKey[] = "subFilePath";

 protected:
  pal::Ref<ZNPSubtitleItem> makeEmpty() const override {
    return std::make_shared<KVPDoubleLocalSubtitleItem>();
  }
  // The idx half followed by the sub half, each empty when its bookmark is missing.
  std::string makeIdentifier() const override;

 private:
  mutable std::mutex subMutex_;
  std::string subFilePath_;
  std::optional<pal::Bytes> subBookmarkData_;
};
