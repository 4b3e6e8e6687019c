/*
 * Builds file choosers for media and for subtitles and turns a confirmed choice into a flat list
 * of files. A factory fills in the extension list and the filter name, the first openPanel() call
 * copies these into the platform panel, and the sheet's completion passes the chosen URLs through
 * expandChosenURLs. The extension list is used twice, by the panel as its filter and again here
 * for the entries of chosen folders, so settings belong before the first openPanel() call.
 */
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"

namespace {

// The extension list of one document type (strings only), or nothing when it has none.
void appendTypeExtensions(const pal::Dictionary& type, std::vector<std::string>& extensions) {
  auto found = type.find("CFBundleTypeExtensions");
  if (found == type.end() || !found->second.asArray()) {
    return;
  }
  for (const auto& extension : *found->second.asArray()) {
    if (const std::string* text = extension.asString()) {
      extensions.push_back(*text);
    }
  }
}

// A type without a name, or whose name is not a string, is not a subtitle type, so
// mediaFileOpenPanel keeps its extensions.
bool isSubtitleType(const pal::Dictionary& type) {
  auto name = type.find("CFBundleTypeName");
  const std::string* text = name == type.end() ? nullptr : name->second.asString();
  return text && *text == KVPOpenPanel::kSubtitleDocumentTypeName;
}

// The entry names of a folder, one level, hidden ones included, in the order the file system gives them;
// empty when the folder cannot be listed.
std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  // The error_code overloads keep a failed listing from throwing. If a later step fails, the loop
  // ends and the names read so far are returned.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

// The size test comes first because this form of std::equal reads as many characters from b as a
// has. The casts matter too: std::tolower is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

pal::Ref<KVPOpenPanel> KVPOpenPanel::make() {
  return std::make_shared<KVPOpenPanel>();
}

pal::Ref<KVPOpenPanel> KVPOpenPanel::mediaFileOpenPanel() {
  std::vector<std::string> extensions;
  const pal::Value types = pal::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDocumentTypes");
  // When the key does not hold an array, the panel is still made, with an empty extension list. An
  // extension declared by two types is listed twice.
  if (const pal::Array* list = types.asArray()) {
    for (const auto& entry : *list) {
      const pal::Dictionary* type = entry.asDictionary();
      if (type && !isSubtitleType(*type)) {
        appendTypeExtensions(*type, extensions);
      }
    }
  }
  auto panel = make();
  panel->setAllowedFileExtensions(std::move(extensions));
  panel->setAllowedFileTypesNameKey(kMediaFilesNameKey);
  return panel;
}

std::vector<std::string> KVPOpenPanel::allowedFileExtensionsForCaption() {
  return {"ass", "sub", "idx", "srt", "ssa", "sup"};
}

pal::Ref<KVPOpenPanel> KVPOpenPanel::captionFileOpenPanel() {
  auto panel = make();
  panel->setAllowedFileExtensions(allowedFileExtensionsForCaption());
  panel->setAllowedFileTypesNameKey(kSubtitleFilesNameKey);
  return panel;
}

std::optional<std::vector<std::string>> KVPOpenPanel::getTheSameNameCaptionFilesWithMediaFile(
    const std::string& mediaPath) {
  if (mediaPath.empty() || !pal::FileUtils::fileExists(mediaPath) || pal::FileUtils::isDirectory(mediaPath)) {
    return std::nullopt;
  }
  // Just the last extension goes: "/m/a.b.mkv" gives "/m/a.b", so the first candidate is
  // "/m/a.b.ass".
  const std::string base = pal::stringByDeletingPathExtension(mediaPath);
  std::vector<std::string> found;
  for (const auto& extension : allowedFileExtensionsForCaption()) {
    const std::string candidate = base + "." + extension;
    if (pal::FileUtils::fileExists(candidate) && !pal::FileUtils::isDirectory(candidate)) {
      found.push_back(candidate);
    }
  }
  // A media file with no subtitles beside it yields an empty list, which callers can tell apart
  // from the missing value returned for an unusable path.
  return found;
}

pal::Ref<pal::OpenPanel> KVPOpenPanel::openPanel() {
  // A panel handed in through setOpenPanel skips this block and is returned with whatever setup it
  // already has.
  if (!openPanel_) {
    openPanel_ = pal::OpenPanel::make();
    openPanel_->setAllowedFileTypes(allowedFileExtensions_);
    if (!allowedFileTypesNameKey_.empty()) {
      openPanel_->setAllowedFileTypesName(
          pal::Bundle::mainBundle()->localizedString(allowedFileTypesNameKey_, "", ""));
    }
    openPanel_->setCanChooseFiles(true);
    openPanel_->setAllowsMultipleSelection(allowsMultipleSelection_);
    // Folders may be chosen because expandChosenURLs later replaces them with their matching
    // files.
    openPanel_->setCanChooseDirectories(true);
  }
  return openPanel_;
}

void KVPOpenPanel::beginMediaFileOpenPanelSheetModalForWindow(pal::Window* window,
                                                              CompletionHandler handler) {
  auto shown = openPanel();
  // Weak references let the sheet's callback outlive this object without keeping it or the panel
  // alive. If either is gone when the sheet closes, the handler is not called, even on OK.
  pal::Weak<KVPOpenPanel> weakSelf = sharedFrom<KVPOpenPanel>();
  pal::Weak<pal::OpenPanel> weakPanel = shown;
  shown->beginSheetModalForWindow(
      window, [weakSelf, weakPanel, handler = std::move(handler)](pal::ModalResponse response) {
        auto self = weakSelf.lock();
        auto panel = weakPanel.lock();
        if (response != pal::ModalResponse::OK || !self || !panel) {
          return;
        }
        std::vector<pal::URL> urls = self->expandChosenURLs(panel->URLs());
        // The handler also runs when nothing matched, for example for a chosen folder without
        // media, and then gets an empty list.
        if (handler) {
          handler(urls);
        }
      });
}

// Keeps the order of the choice and leaves out paths that no longer exist. A file chosen directly
// is not checked against the extensions again. Duplicates stay: choosing a folder together with a
// matching file inside it lists that file twice.
std::vector<pal::URL> KVPOpenPanel::expandChosenURLs(const std::vector<pal::URL>& chosen) const {
  std::vector<pal::URL> result;
  for (const auto& url : chosen) {
    const std::string path = url.path();
    if (!pal::FileUtils::fileExists(path)) {
      continue;
    }
    if (!pal::FileUtils::isDirectory(path)) {
      result.push_back(url);
      continue;
    }
    for (const auto& name : folderEntries(path)) {
      const std::string extension = pal::pathExtension(name);
      // Any letter case, as the panel's filter lets "CLIP.MP4" through when the file is chosen itself.
      const auto allowed = [&extension](const std::string& each) {
        return sameIgnoringCase(each, extension);
      };
      // With "mp4" allowed, a folder holding "CLIP.MP4" and "notes.txt" adds just the first.
      // Subfolders are not descended into.
      if (std::any_of(allowedFileExtensions_.begin(), allowedFileExtensions_.end(), allowed)) {
        result.push_back(pal::URL::fileURLWithPath(pal::stringByAppendingPathComponent(path, name)));
      }
    }
  }
  return result;
}
