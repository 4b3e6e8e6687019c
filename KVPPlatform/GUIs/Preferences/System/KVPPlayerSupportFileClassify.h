#pragma once
// KVPPlayerSupportFileClassify: one category of the extensions the player offers to open (a title and its
// extensions), and the process-wide list of categories: the table resource "KVPSupportFile.plist"
// overlaid by the state stored under KVPPreferenceFileAssociationSupportFiles, built once and cached until
// a reset. Main thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Preferences/System/KVPPlayerSupportFileType.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class KVPPlayerSupportFileClassify : public pal::Object {
 public:
  using FileTypes = std::map<std::string, pal::Ref<KVPPlayerSupportFileType>>;
  using Classifies = std::vector<pal::Ref<KVPPlayerSupportFileClassify>>;

  // One category dictionary of the table: "classifyName" (a localization key) and "items".
  static pal::Ref<KVPPlayerSupportFileClassify> initWithConfigData(const pal::Value& config);
  KVPPlayerSupportFileClassify() = default;

  std::string className() const override { return "KVPPlayerSupportFileClassify"; }

  const std::string& classifyName() const { return classifyName_; }
  const std::vector<pal::Ref<KVPPlayerSupportFileType>>& fileTypeItems() const { return fileTypeItems_; }
  pal::Ref<KVPPlayerSupportFileType> fileTypeItemForName(const std::string& name) const;

  // The cached list, built on first use: stored state wins over the table for the extensions the table
  // lists; the result is written back at once. An unreadable table gives an empty list.
  static Classifies defaultSupportFile();
  // The stored state by extension (each brought into force when associations are on); nothing when no
  // dictionary is stored.
  static std::optional<FileTypes> supportFileFromPreference();
  // Clears the stored state and the cache, so the next list comes from the table alone.
  static void resetSupportFile();
  static void syncPreferencs();
  static void syncPreferencsWithFileClassifys(const Classifies& classifies);

  // The table resource's path in the main bundle.
  static std::optional<std::string> supportFileTablePath();

 private:
  std::string classifyName_;
  std::vector<pal::Ref<KVPPlayerSupportFileType>> fileTypeItems_;
};
