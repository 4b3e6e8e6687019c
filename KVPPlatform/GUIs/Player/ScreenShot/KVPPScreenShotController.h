#pragma once
// KVPPScreenShotController: takes each finished screenshot of the player and, as the preferences say,
// copies the picture to the clipboard or writes it as a PNG file into the screenshot folder and shows it
// in the preview window. Runs on the main thread; finished screenshots reported on other threads are
// moved there.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "KVPPlatform/GUIs/Player/ScreenShot/KVPPlayerScreenShotWindowController.h"
#include "pal/foundation/Value.h"
#include "pal/ui/Pasteboard.h"

class KVPPScreenShotController : public pal::Object, public ZNPPlayerMonitor {
 public:
  // KVPPreferenceScreenShotPictureSaveMethod.
  static constexpr std::int64_t kSaveToPasteboard = 0;
  static constexpr std::int64_t kSaveToFile = 1;
  // The clipboard type of the picture: its PNG bytes.
  static constexpr const char* kPasteboardTypePNG = "public.png";
  // The name part used for an entry without a usable title.
  static constexpr const char* kUntitledName = "Screenshot";

  // Keeps the context weakly, listens for screenshots of the context's player and makes the preview.
  static pal::Ref<KVPPScreenShotController> initWithPlayerContext(
      const std::shared_ptr<KVPPlayerContext>& playerContext);
  // The preview window closes (on the main thread).
  ~KVPPScreenShotController() override;

  // Only the did-message of the screenshot action counts; its body is the picture.
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  // Stores or copies the picture; a body that is not a picture is logged and dropped.
  void showScreenhotView(const pal::Value& body);

  // The process's clipboard contents; a copied screenshot also goes to the desktop's clipboard.
  static const pal::Ref<pal::Pasteboard>& generalPasteboard();

  // "<title>_<ms>.png" with the milliseconds since 1970 (truncated). A title becomes a single harmless
  // file-name part: "/" and NUL turn into "_", leading dots go, and nothing left gives kUntitledName.
  static std::string screenShotFileName(const std::optional<std::string>& title, double secondsSince1970);
  // The path in the folder for that name; when a file of that name is there already, the first free
  // "<title>_<ms>_<n>.png" with n from 2.
  static std::filesystem::path freeScreenShotPath(const std::filesystem::path& folder,
                                                  const std::optional<std::string>& title,
                                                  double secondsSince1970);

  std::shared_ptr<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }
  void setPlayerContext(const std::shared_ptr<KVPPlayerContext>& context) { playerContext_ = context; }
  const pal::Ref<KVPPlayerScreenShotWindowController>& windowController() const { return windowController_; }
  void setWindowController(pal::Ref<KVPPlayerScreenShotWindowController> controller) {
    windowController_ = std::move(controller);
  }

  std::string className() const override { return "KVPPScreenShotController"; }

 private:
  void copyToPasteboard(const pal::Image& image);
  void saveToFile(const pal::Ref<pal::Image>& image);
  std::optional<std::string> currentEntryTitle() const;

  std::weak_ptr<KVPPlayerContext> playerContext_;
  pal::Ref<KVPPlayerScreenShotWindowController> windowController_;
  pal::Weak<ZNPPlayerController> monitoredController_;
};
