#pragma once
// ZNPSubtitleItem: the abstract subtitle (name, language, identifier) that the subtitle properties of the
// player carry. Two items are equal when their identifiers are. Only the two concrete kinds are made.

#include <optional>
#include <string>

#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"

class ZNPPluginSubtitleItem;
class ZNPInternalSubtitleItem;

class ZNPSubtitleItem : public pal::Object, public pal::Coding {
 public:
  // "Creation": a plug-in item for a subtitle file, an internal item for a stream of the media.
  static pal::Ref<ZNPPluginSubtitleItem> subtitleItemAtFilePath(const std::optional<std::string>& filePath);
  static pal::Ref<ZNPInternalSubtitleItem> subtitleItemWithName(const std::string& name,
                                                                const std::string& language,
                                                                const std::optional<std::string>& identifier);

  const std::string& name() const { return name_; }
  const std::string& language() const { return language_; }
  virtual std::string identifier() const { return identifier_; }

  // The standard description followed by "<name: ...>", "<language: ...>" and "<identifier: ...>".
  std::string description() const override;
  // NO for null or a non-subtitle object; YES for the same object; else the identifiers decide.
  virtual bool isEqual(const pal::Ref<pal::Object>& other) const;
  // A new item of the same class with the same name, language and identifier.
  virtual pal::Ref<ZNPSubtitleItem> copy() const;

  pal::Value valueForKey(std::string_view key) const override;

  // The base writes nothing.
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;

  // The class names an archive may hold where a subtitle item is expected; subclasses register themselves.
  static void registerCodingClass(const std::string& name, pal::Coding::Factory factory);
  static pal::KeyedUnarchiver::ClassSet codingClassNames();

 protected:
  ZNPSubtitleItem() = default;  // the base is never made by itself
  // An empty item of the receiver's class, for copy().
  virtual pal::Ref<ZNPSubtitleItem> makeEmpty() const = 0;

  std::string name_;
  std::string language_;
  std::string identifier_;
};
