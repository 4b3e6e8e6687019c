/*
 * Judges file drags and opens one file on a drop. Both paths read the file names from the drag's
 * pasteboard and filter them by the extensions declared in the main bundle; hovering turns the
 * result into a drag operation, while dropping hands the first match to the open-file handler.
 * That handler is the only shared state: one serves the whole process, behind a lock.
 */
#include "KVPEngine/LocalFileDraggingHelper/MZRLocalFileDraggingHelper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

#include "pal/foundation/Bundle.h"
#include "pal/ui/DragOperation.h"
#include "pal/ui/Pasteboard.h"

namespace {

// Guards the object that openFileHandler() refers to; hold it for as long as the reference is
// used.
std::mutex handlerLock;
MZRLocalFileDraggingHelper::OpenFileHandler& openFileHandler() {
  static MZRLocalFileDraggingHelper::OpenFileHandler handler;
  return handler;
}

std::string lowercased(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, and a byte of a
  // non-ASCII name can be negative as a plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Every CFBundleTypeExtensions entry of every CFBundleDocumentTypes record of the main bundle, read again
// for each check.
std::set<std::string, std::less<>> documentTypeExtensions() {
  std::set<std::string, std::less<>> extensions;
  const pal::Value types = pal::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDocumentTypes");
  const pal::Array* records = types.asArray();
  // Without a list of document types the set stays empty, so no file is acceptable.
  if (!records) {
    return extensions;
  }
  for (const pal::Value& record : *records) {
    const pal::Dictionary* fields = record.asDictionary();
    if (!fields) {
      continue;
    }
    const auto found = fields->find("CFBundleTypeExtensions");
    // A record with no extension array is passed over; the records after it still count.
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

void MZRLocalFileDraggingHelper::setApplicationOpenFileHandler(OpenFileHandler handler) {
  std::lock_guard lock(handlerLock);
  openFileHandler() = std::move(handler);
}

pal::Ref<MZRLocalFileDraggingHelper> MZRLocalFileDraggingHelper::initWithWindow(pal::Window&) {
  // A host window takes file lists by itself; nothing else has to be registered.
  return std::make_shared<MZRLocalFileDraggingHelper>();
}

pal::Ref<MZRLocalFileDraggingHelper> MZRLocalFileDraggingHelper::initWithView(pal::View&) {
  return std::make_shared<MZRLocalFileDraggingHelper>();
}

unsigned MZRLocalFileDraggingHelper::draggingEntered(pal::DraggingInfo& info) {
  return draggingUpdated(info);
}

unsigned MZRLocalFileDraggingHelper::draggingUpdated(pal::DraggingInfo& info) {
  const auto paths = fileNamesWithDraggingInfo(info);
  // A drag without a file list and one without an acceptable file get the same answer.
  return paths && !validFilesIn(*paths).empty() ? pal::DragOperationCopy : pal::DragOperationNone;
}

bool MZRLocalFileDraggingHelper::performDragOperation(pal::DraggingInfo& info) {
  const auto paths = fileNamesWithDraggingInfo(info);
  const auto first = paths ? firstValidFileIn(*paths) : std::nullopt;
  if (!first) {
    return false;
  }
  OpenFileHandler handler;
  {
    // The handler is copied under the lock and called after its release, so a handler that
    // installs another one does not deadlock.
    std::lock_guard lock(handlerLock);
    handler = openFileHandler();
  }
  return handler && handler(*first);
}

std::optional<std::vector<std::string>> MZRLocalFileDraggingHelper::fileNamesWithDraggingInfo(
    pal::DraggingInfo& info) {
  const auto& pasteboard = info.draggingPasteboard();
  if (!pasteboard || !pasteboard->propertyListForType(pal::kPasteboardTypeFileNames)) {
    return std::nullopt;
  }
  return pasteboard->fileNames();
}

std::vector<std::string> MZRLocalFileDraggingHelper::validFilesIn(const std::vector<std::string>& paths) {
  // Read once per call rather than per path, since each read walks the bundle's records.
  const auto extensions = documentTypeExtensions();
  std::vector<std::string> valid;
  for (const std::string& path : paths) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) {
      extension.erase(0, 1);  // the dot
    }
    // The second emptiness check is for a name ending in a dot: "notes." has the extension ".",
    // which is empty once the dot is gone. "Photo.PNG" is looked up as "png", and "a.tar.gz" as
    // "gz".
    if (!extension.empty() && extensions.count(lowercased(extension)) != 0) {
      valid.push_back(path);
    }
  }
  return valid;
}

std::optional<std::string> MZRLocalFileDraggingHelper::firstValidFileIn(const std::vector<std::string>& paths) {
  auto valid = validFilesIn(paths);
  if (valid.empty()) {
    return std::nullopt;
  }
  return valid.front();
}
