#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistLocalFileDraggingHelper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/URL.h"
#include "pal/ui/DragOperation.h"
#include "pal/ui/Pasteboard.h"

namespace {

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Every CFBundleTypeExtensions entry of every CFBundleDocumentTypes record of the main bundle.
std::set<std::string, std::less<>> documentTypeExtensions() {
  std::set<std::string, std::less<>> extensions;
  const pal::Value types = pal::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDocumentTypes");
  const pal::Array* records = types.asArray();
  if (!records) {
    return extensions;
  }
  for (const pal::Value& record : *records) {
    const pal::Dictionary* fields = record.asDictionary();
    if (!fields) {
      continue;
    }
    const auto found = fields->find("CFBundleTypeExtensions");
    if (found == fields->end() || !found->second.asArray()) {
      continue;
    }
    for (const pal::Value& extension : *found->second.asArray()) {
      if (const std::string* text = extension.asString()) {
        extensions.insert(*text);
      }
    }
  }
  return extensions;
}

}  // namespace

pal::Ref<KVPPlaylistLocalFileDraggingHelper> KVPPlaylistLocalFileDraggingHelper::initWithPlaylist(
    const pal::Ref<ZNPPlaylist>& playlist) {
  auto helper = std::make_shared<KVPPlaylistLocalFileDraggingHelper>();
  helper->setPlaylist(playlist);
  return helper;
}

unsigned KVPPlaylistLocalFileDraggingHelper::draggingUpdated(pal::DraggingInfo& info) const {
  const auto paths = fileNamesWithDraggingInfo(info);
  return paths && !validFilesIn(*paths).empty() ? pal::DragOperationCopy : pal::DragOperationNone;
}

std::optional<std::vector<std::string>> KVPPlaylistLocalFileDraggingHelper::fileNamesWithDraggingInfo(
    pal::DraggingInfo& info) {
  const auto& pasteboard = info.draggingPasteboard();
  if (!pasteboard || !pasteboard->propertyListForType(pal::kPasteboardTypeFileNames)) {
    return std::nullopt;
  }
  return pasteboard->fileNames();
}

std::vector<std::string> KVPPlaylistLocalFileDraggingHelper::validFilesIn(
    const std::vector<std::string>& paths) {
  const auto extensions = documentTypeExtensions();
  std::vector<std::string> valid;
  for (const std::string& path : paths) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) {
      extension.erase(0, 1);  // the dot
    }
    if (!extension.empty() && extensions.count(lowercased(extension)) != 0) {
      valid.push_back(path);
    }
  }
  return valid;
}

bool KVPPlaylistLocalFileDraggingHelper::performDragOperation(pal::DraggingInfo& info, std::size_t index) {
  const auto paths = fileNamesWithDraggingInfo(info);
  if (!paths) {
    return false;
  }
  std::vector<pal::URL> urls;
  for (const std::string& path : validFilesIn(*paths)) {
    urls.push_back(pal::URL::fileURLWithPath(path));
  }
  auto target = playlist();
  if (urls.empty() || !target) {
    return false;
  }
  return !PlaylistFile::insertFiles(*target, urls, index).empty();
}
