#pragma once
// KVPMainMenu: the application controller's main-menu side. It is the delegate of the menus that change
// with the player (counts, titles, tags and marks; the rebuilt audio-track, subtitle and recent-document
// lists), validates the items whose actions it performs, and performs the main-menu actions of playback,
// picture, audio, subtitles, files, windows and help. It reaches the player, the main window and the
// other windows through its host (held weakly). Actions arrive by name through the application's
// responder chain; every player action it sends carries the host's application controller as source.
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"
#include "KVPPlatform/GUIs/Main/About/MZRAboutWindowController.h"
#include "KVPPlatform/GUIs/Menu/KVPMainMenuHost.h"
#include "pal/foundation/Object.h"
#include "pal/ui/ActionResponder.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuDelegate.h"

class KVPMainMenu : public pal::Object, public pal::ActionResponder, public pal::MenuDelegate {
 public:
  static pal::Ref<KVPMainMenu> make(const std::shared_ptr<KVPMainMenuHost>& host);
  // The main menu built by KVPMainMenuLayout with this object as the delegate of its changing menus; made
  // on first use.
  const pal::Ref<pal::Menu>& mainMenu();

  // ---- What the menu reaches through the host ----
  pal::Ref<ZNPPlayerManager> playerManager() const;
  pal::Ref<ZNPPlayerController> playerController() const;
  // The preference KVPPreferenceIncognitoState of the global storage space.
  static bool incognitoState();
  // The About window controller, made on first use (with the host's main window) and kept.
  pal::Ref<MZRAboutWindowController> aboutWindowController() const { return aboutWindowController_; }

  // ---- Delegate of the changing menus ----
  std::optional<std::size_t> numberOfItemsInMenu(pal::Menu& menu) override;
  bool updateItem(pal::Menu& menu, pal::MenuItem& item, std::size_t index) override;
  void updateAudioTrackMenuItemListWithAudioTrackItems(const std::vector<std::string>& names,
                                                       pal::Menu& menu);
  void updateCaptionMenuItemListWithCaptionList(const std::vector<pal::Ref<ZNPSubtitleItem>>& captions,
                                                pal::Menu& menu);

  // ---- ActionResponder ----
  bool respondsToAction(std::string_view action) const override;
  void performAction(std::string_view action, pal::Object* sender) override;
  std::optional<bool> validateMenuItem(pal::MenuItem& item) override;

  // ---- Actions (the sender is the menu item, or null) ----
  void showAboutAction(pal::Object* sender);
  void showPreferenceAction(pal::Object* sender);
  void openFileAction(pal::Object* sender);
  void showFileInfomationAction(pal::Object* sender);
  void toggleIncognitoAction(pal::Object* sender);
  void togglePlayAction(pal::Object* sender);
  void fastForwardAction(pal::Object* sender);
  void fastBackword(pal::Object* sender);
  void forward30SecondsAction(pal::Object* sender);
  void backword30SecondsAction(pal::Object* sender);
  void forward5MinutesAction(pal::Object* sender);
  void backword5MinutesAction(pal::Object* sender);
  void playNextAciton(pal::Object* sender);
  void playLastAction(pal::Object* sender);
  void playlistLoopPlayAction(pal::Object* sender);
  void singleFileLoopPlayAction(pal::Object* sender);
  void randomLoopPlayAction(pal::Object* sender);
  void increasePlaybackSpeedAction(pal::Object* sender);
  void decreasePlaybackSpeedAction(pal::Object* sender);
  void resetPlaybackSpeedAction(pal::Object* sender);
  void screenshotAction(pal::Object* sender);
  void goToScreenshotsFolderAction(pal::Object* sender);
  // A loop between two marked points and shifting the audio against the picture are not offered: these
  // do nothing.
  void setLoopPlaybackStartingAction(pal::Object*) {}
  void setLoopPlaybackEndingAction(pal::Object*) {}
  void cancelLoopPlaybackAction(pal::Object*) {}
  void setDefaultGravityAction(pal::Object* sender);
  void setAspectFillAction(pal::Object* sender);
  void setResizeGravityAction(pal::Object* sender);
  void incraseLightness(pal::Object* sender);
  void decreaseLighness(pal::Object* sender);
  void clockwiseRotateAction(pal::Object* sender);
  void anticlockwiseRotateAction(pal::Object* sender);
  void verticalFlipAction(pal::Object* sender);
  void horizontalFlipAction(pal::Object* sender);
  void qualityAutoEnhanceAction(pal::Object* sender);
  void increaseVolume(pal::Object* sender);
  void decreaseVolume(pal::Object* sender);
  void toggleMute(pal::Object* sender);
  void audioForwardAction(pal::Object*) {}
  void audioBackwordAction(pal::Object*) {}
  void resetAudioSynchronizationAction(pal::Object*) {}
  void didChangeAudioTrack(pal::Object* sender);
  void didChangeSubtitleItem(pal::Object* sender);
  void loadCaptionAction(pal::Object* sender);
  void captionForwordAction(pal::Object* sender);
  void captionBackwordAction(pal::Object* sender);
  void resetCaptionSynchronizationAction(pal::Object* sender);
  void toggleForefrontAction(pal::Object* sender);
  // Help: each says so in a notice through the host when its address is not set in this copy of the
  // program (the web site, the feedback service, the log upload service), so no command does nothing.
  void gotoOfficialSiteAction(pal::Object* sender);
  void feedbackAction(pal::Object* sender);
  void uploadLogAction(pal::Object* sender);
  // The notices' texts (localization keys); the log upload's names the folder of the packed logs.
  static constexpr const char* kNoOfficialSiteKey = "Official Website Not Set";
  static constexpr const char* kNoOfficialSiteInformationKey = "Official Website Not Set Information";
  static constexpr const char* kNoFeedbackServiceKey = "Feedback Service Not Set";
  static constexpr const char* kNoFeedbackServiceInformationKey = "Feedback Service Not Set Information";
  static constexpr const char* kNoLogUploadKey = "Log Upload Service Not Set";
  static constexpr const char* kNoLogUploadInformationKey = "Log Upload Service Not Set Information";
  static constexpr const char* kLogUploadAddressKey = "MZRLogUploadAddress";
  // Where the log-upload helper leaves its archive when it has no service to send it to.
  static std::string logArchiveFolder();
  // The platform's standard commands that the desktop host does not carry itself.
  void checkUpdateAction(pal::Object* sender);
  void clearRecentDocuments(pal::Object* sender);
  void openRecentDocument(pal::Object* sender);
  void performClose(pal::Object* sender);
  void performMiniaturize(pal::Object* sender);
  void performZoom(pal::Object* sender);
  void toggleFullScreen(pal::Object* sender);
  void hide(pal::Object* sender);
  void unhideAllApplications(pal::Object* sender);
  void terminate(pal::Object* sender);

  std::string className() const override { return "KVPMainMenu"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  KVPMainMenu(PrivateTag, const std::shared_ptr<KVPMainMenuHost>& host);

 private:
  using Handler = void (KVPMainMenu::*)(pal::Object*);
  static const std::map<std::string, Handler, std::less<>>& actions();

  pal::Ref<pal::Object> source();
  void showNotice(const char* messageKey, const std::string& information);
  bool isRunning() const;
  bool hasVideo() const;
  void seekStep(std::int64_t milliseconds);
  void setGravity(std::uint64_t gravity);
  void sendPlayerAction(const std::string& type, const pal::Value& payload = {});
  void setPlayMode(pal::Object* sender, std::uint64_t mode);
  void shiftCaptions(double step);
  void updateRecentMenu(pal::Menu& menu);
  pal::Window* actionWindow() const;

  std::weak_ptr<KVPMainMenuHost> host_;
  pal::Ref<pal::Menu> mainMenu_;
  pal::Ref<MZRAboutWindowController> aboutWindowController_;
};
