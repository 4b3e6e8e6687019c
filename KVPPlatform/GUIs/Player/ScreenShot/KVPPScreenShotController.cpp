/*
 * Turns a screenshot message from the player into a clipboard picture or a PNG file.
 * initWithPlayerContext registers the controller as a monitor; receiveActionMessage filters the
 * messages and moves the picture to the main thread, where showScreenhotView reads the save method
 * and calls copyToPasteboard or saveToFile. Saving keeps a fixed order: make the folder, find a
 * free name, write the file, show the preview. The destructor removes the monitor and closes the
 * preview.
 */
#include "KVPPlatform/GUIs/Player/ScreenShot/KVPPScreenShotController.h"

#include <chrono>
#include <cmath>
#include <system_error>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPView/Category/ImageFileOperation.h"
#include "pal/dispatch/MainThread.h"
#include "pal/foundation/StringUtils.h"
#include "pal/ui/PasteboardWriting.h"

namespace {

// The picture as the clipboard takes it.
class PNGWriter : public pal::PasteboardWriting {
 public:
  explicit PNGWriter(std::vector<std::uint8_t> png) : png_(std::move(png)) {}
  std::vector<std::string> writableTypes() const override {
    return {KVPPScreenShotController::kPasteboardTypePNG};
  }
  std::optional<pal::Value> propertyListForType(const std::string& type) const override {
    if (type != KVPPScreenShotController::kPasteboardTypePNG) {
      return std::nullopt;
    }
    return pal::Value(pal::Bytes(png_));
  }

 private:
  std::vector<std::uint8_t> png_;
};

// Slashes and NULs are replaced first, then the leading dots go, since a leading dot hides a file
// on Unix-like systems. The title "../a/b" becomes ".._a_b" and then "_a_b"; the title ".." and an
// empty one end as kUntitledName.
std::string harmlessNamePart(const std::optional<std::string>& title) {
  std::string name = title.value_or("");
  for (char& c : name) {
    if (c == '/' || c == '\0') {
      c = '_';
    }
  }
  // For a name of dots alone find_first_not_of gives npos, and erase then removes the whole name.
  name.erase(0, name.find_first_not_of('.'));
  if (name.find_first_not_of('.') == std::string::npos) {
    name.clear();
  }
  return name.empty() ? KVPPScreenShotController::kUntitledName : name;
}

long millisecondsOf(double secondsSince1970) {
  const double ms = secondsSince1970 * 1000;
  // NaN and infinity become 0, because converting them to an integer is undefined in C++. A time
  // of 12.3456 seconds gives 12345, not 12346.
  return std::isfinite(ms) ? static_cast<long>(std::trunc(ms)) : 0;
}

double secondsSince1970Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool isTaken(const std::filesystem::path& path) {
  // A path that cannot be looked at (no permission) counts as free: writing there fails and is reported,
  // where counting it as taken would look for a free name for ever.
  std::error_code error;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as taken.
  const auto type = std::filesystem::symlink_status(path, error).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

}  // namespace

pal::Ref<KVPPScreenShotController> KVPPScreenShotController::initWithPlayerContext(
    const std::shared_ptr<KVPPlayerContext>& playerContext) {
  // The object must be owned by a shared pointer before it is registered: addMonitor is given that
  // pointer, and receiveActionMessage calls sharedFrom. A constructor could not do this work.
  auto controller = std::make_shared<KVPPScreenShotController>();
  controller->playerContext_ = playerContext;
  if (auto manager = playerContext ? playerContext->playerManager() : nullptr) {
    if (const auto& playerController = manager->playerController()) {
      playerController->addMonitor(controller, ZNPPlayerScreenshotComponentKey);
      // Remembered apart from the context, so that the destructor finds the player that holds the
      // monitor even after setPlayerContext has put another context in place.
      controller->monitoredController_ = playerController;
    }
  }
  controller->windowController_ = std::make_shared<KVPPlayerScreenShotWindowController>();
  return controller;
}

KVPPScreenShotController::~KVPPScreenShotController() {
  if (auto controller = monitoredController_.lock()) {
    controller->removeMonitor(this, ZNPPlayerScreenshotComponentKey);
  }
  // The block holds the preview itself and not this object, which is being destroyed. Checking
  // isWindowLoaded first matters because window() would otherwise build a window just to close it.
  pal::Ref<KVPPlayerScreenShotWindowController> preview = windowController_;
  if (!preview) {
    return;
  }
  pal::MainThread::run([preview] {
    if (preview->isWindowLoaded()) {
      preview->window()->close();
    }
  });
}

void KVPPScreenShotController::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                    const ZNPPlayerActor&) {
  if (message.actionType() != ZNPPlayerScreenshotActionType || message.aspect() != 1) {
    return;
  }
  // The body is captured on its own because message is only a reference and need not outlive this
  // call.
  pal::MainThread::run(
      sharedFrom<KVPPScreenShotController>(),
      [body = message.body()](KVPPScreenShotController& self) { self.showScreenhotView(body); });
}

void KVPPScreenShotController::showScreenhotView(const pal::Value& body) {
  auto image = body.asObject<pal::Image>();
  if (!image) {
    auto object = body.asObject();
    MZR_LOG_ERROR(pal::format("screen hot error with image is nil or return body class is:%s",
                              object ? object->className().c_str() : "(null)"));
    return;
  }
  auto storage = KVPPStorageManager::shared();
  // Read anew for each picture, so a changed preference applies from the next screenshot on. A
  // value other than the two constants neither copies nor saves anything.
  const std::int64_t method =
      storage->preferenceValueForKey(KVPPreferenceScreenShotPictureSaveMethod).intValue();
  if (method == kSaveToPasteboard) {
    copyToPasteboard(*image);
  } else if (method == kSaveToFile) {
    saveToFile(image);
  }
}

const pal::Ref<pal::Pasteboard>& KVPPScreenShotController::generalPasteboard() {
  static const pal::Ref<pal::Pasteboard> pasteboard = pal::Pasteboard::make("general");
  return pasteboard;
}

void KVPPScreenShotController::copyToPasteboard(const pal::Image& image) {
  const pal::Ref<pal::Pasteboard>& pasteboard = generalPasteboard();
  pasteboard->clearContents();
  // The writer is handed over by address and must live until writeObjects returns. The desktop's
  // clipboard comes last, since it is given the pasteboard already filled.
  const PNGWriter writer(FileOperation::imagePngData(image));
  pasteboard->writeObjects({&writer});
  KVPDesktop::current()->copyToClipboard(*pasteboard);
}

void KVPPScreenShotController::saveToFile(const pal::Ref<pal::Image>& image) {
  const pal::Value folderValue =
      KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceScreenShotPicturePath);
  const std::string* folder = folderValue.asString();
  if (!folder || folder->empty()) {
    MZR_LOG_ERROR("no screenshot folder in the preferences; the screenshot is not saved");
    return;
  }
  // The folder is made by the first screenshot saved into it, not at start.
  pal::Ref<pal::Error> error;
  if (!MZRFileAccess::createFolderIfNeededAtPath(*folder, &error)) {
    MZR_LOG_ERROR("could not make the screenshot folder " + *folder +
                  (error ? ": " + error->localizedDescription() : std::string()));
    return;
  }
  const double now = secondsSince1970Now();
  const std::optional<std::string> title = currentEntryTitle();
  // The folder has to exist by now, and the path is fixed once here so that the file written and
  // the path given to the preview are the same.
  const std::filesystem::path path = freeScreenShotPath(*folder, title, now);
  // Only a file really written is previewed: the preview's reveal action must find it.
  if (!FileOperation::saveImageAtPath(*image, path)) {
    MZR_LOG_ERROR("could not write the screenshot to " + path.string());
    return;
  }
  windowController_->showImage(image, path.string());
}

std::optional<std::string> KVPPScreenShotController::currentEntryTitle() const {
  auto context = playerContext();
  auto manager = context ? context->playerManager() : nullptr;
  auto item = manager ? manager->currentPlayerItem() : nullptr;
  // None, when the context, manager or entry is gone, leads to a file named with kUntitledName; a
  // missing title does not stop the save.
  return item ? std::optional<std::string>(item->title()) : std::nullopt;
}

std::string KVPPScreenShotController::screenShotFileName(const std::optional<std::string>& title,
                                                         double secondsSince1970) {
  return pal::format("%s_%ld.png", harmlessNamePart(title).c_str(), millisecondsOf(secondsSince1970));
}

std::filesystem::path KVPPScreenShotController::freeScreenShotPath(const std::filesystem::path& folder,
                                                                   const std::optional<std::string>& title,
                                                                   double secondsSince1970) {
  std::filesystem::path path = folder / screenShotFileName(title, secondsSince1970);
  // The time stays the same while n grows. For the title "Clip" at 5 seconds, with Clip_5000.png
  // and Clip_5000_2.png present, the result is Clip_5000_3.png.
  for (int n = 2; isTaken(path); ++n) {
    path = folder /
           pal::format("%s_%ld_%d.png", harmlessNamePart(title).c_str(), millisecondsOf(secondsSince1970), n);
  }
  return path;
}
