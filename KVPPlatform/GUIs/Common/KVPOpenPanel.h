#pragma once
// KVPOpenPanel: the chooser for media and subtitle files. It wraps the platform open panel as a sheet,
// limits it to the application's extensions, accepts folders too and turns a chosen folder into the
// matching files directly inside it; it also finds the subtitle files beside a media file. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/foundation/URL.h"
#include "pal/ui/OpenPanel.h"

class KVPOpenPanel : public pal::Object {
 public:
  // The document type of the information property list that names subtitle files.
  static constexpr const char* kSubtitleDocumentTypeName = "Subtitle Document";
  // The names of the two panels' type filters (localization keys).
  static constexpr const char* kMediaFilesNameKey = "Media Files";
  static constexpr const char* kSubtitleFilesNameKey = "Subtitle Files";

  static pal::Ref<KVPOpenPanel> make();
  // A panel for media: the extensions of every document type of the main bundle except subtitles, read
  // afresh on each call.
  static pal::Ref<KVPOpenPanel> mediaFileOpenPanel();
  // "ass", "sub", "idx", "srt", "ssa", "sup".
  static std::vector<std::string> allowedFileExtensionsForCaption();
  static pal::Ref<KVPOpenPanel> captionFileOpenPanel();
  // The paths of the subtitle files beside a media file with its base name, in the caption order; no value
  // for an empty path, a missing one or a folder.
  static std::optional<std::vector<std::string>> getTheSameNameCaptionFilesWithMediaFile(
      const std::string& mediaPath);

  // The platform panel, configured on first use and then kept.
  pal::Ref<pal::OpenPanel> openPanel();
  pal::Ref<pal::OpenPanel> panel() { return openPanel(); }
  void setOpenPanel(pal::Ref<pal::OpenPanel> panel) { openPanel_ = std::move(panel); }

  // Shows the panel as a sheet of the window. On OK the handler gets the chosen files, each chosen folder
  // replaced by its entries whose extension is one of allowedFileExtensions in any letter case (as the
  // panel's own filter matches files); on cancel it is not called.
  using CompletionHandler = std::function<void(const std::vector<pal::URL>& urls)>;
  void beginMediaFileOpenPanelSheetModalForWindow(pal::Window* window, CompletionHandler handler);

  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  // What the panel's type filter is called (a localization key: "Media Files", "Subtitle Files").
  const std::string& allowedFileTypesNameKey() const { return allowedFileTypesNameKey_; }
  void setAllowedFileTypesNameKey(std::string key) { allowedFileTypesNameKey_ = std::move(key); }
  const std::vector<std::string>& allowedFileExtensions() const { return allowedFileExtensions_; }
  void setAllowedFileExtensions(std::vector<std::string> extensions) {
    allowedFileExtensions_ = std::move(extensions);
  }

  // The expansion of a confirmed choice (also used by the sheet's completion).
  std::vector<pal::URL> expandChosenURLs(const std::vector<pal::URL>& chosen) const;

  std::string className() const override { return "KVPOpenPanel"; }

 private:
  bool allowsMultipleSelection_ = true;
  pal::Ref<pal::OpenPanel> openPanel_;
  std::vector<std::string> allowedFileExtensions_;
  std::string allowedFileTypesNameKey_;
};
