#pragma once
// KVPPlayerSupportFileType: one file extension the player offers to open, with the user's choice
// (`selected`) and whether the application has been made its default viewer (`valid`), and the rules that
// take or hand back the viewer role when the choice or the master switch changes.

#include <cstdint>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class KVPPlayerSupportFileType : public pal::Object {
 public:
  static constexpr char kNameKey[] = "name";
  static constexpr char kTypeKey[] = "type";
  static constexpr char kSelectedKey[] = "selected";
  static constexpr char kValidKey[] = "valid";

  // From a dictionary with the four keys; missing values read as "", 0 and false.
  static pal::Ref<KVPPlayerSupportFileType> initWithPreferenceItem(const pal::Value& item);
  static pal::Ref<KVPPlayerSupportFileType> initWithName(std::string name,
                                                         std::int64_t type,
                                                         bool selected,
                                                         bool valid);
  KVPPlayerSupportFileType() = default;

  std::string className() const override { return "KVPPlayerSupportFileType"; }

  const std::string& name() const { return name_; }
  std::int64_t type() const { return type_; }  // 0 video, 1 audio
  bool selected() const { return selected_; }
  bool valid() const { return valid_; }
  // {"name", "type", "selected", "valid"} with the current values.
  pal::Dictionary preferenceData() const;

  // Stores the choice; with associations switched on, takes or hands back the viewer role to match.
  void setSelected(bool selected);
  // Copies name, choice, state and type; no association changes.
  void synchronization(const KVPPlayerSupportFileType& other);
  // With associations switched on, registers a chosen extension that is not registered yet.
  void initializationFileAssociation();
  // Takes (true) or hands back (false) the viewer role unless `valid` already says so. `valid` follows
  // what the desktop then reports: a failed registration leaves it false, and a role that could not be
  // handed to another application leaves it true.
  void fileAssociationOpereation(bool associate);
  // The master switch: associate exactly when the extension is chosen and the switch is on.
  void appBindFile(bool bind);

  // KVPPreferenceFileAssociation from the global storage space.
  static bool fileAssociationEnabled();

 private:
  bool valid_ = false;
  bool selected_ = false;
  std::string name_;
  std::int64_t type_ = 0;
};
