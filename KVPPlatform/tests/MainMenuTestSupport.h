#pragma once
// Shared set-up of the main-menu tests: the menu over a scripted player stack, the host that hands out the
// stack and a main window and records what the menu asked of it, a content-controller stand-in that
// performs and validates the stop and playlist actions from the main window's controller slot, and ways
// to open menus, find items and press keys as the desktop host does.

#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Menu/KVPMainMenu.h"
#include "KVPPlatform/GUIs/Menu/KVPMainMenuHost.h"
#include "KVPPlatform/GUIs/Menu/KVPMainMenuLayout.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/URL.h"
#include "pal/ui/Application.h"

namespace platformtest {

class TestMenuHost : public KVPMainMenuHost, public pal::Object {
 public:
  pal::Ref<pal::Object> applicationController() override { return controllerObject; }
  pal::Ref<ZNPPlayerManager> playerManager() override { return manager; }
  pal::Ref<KVPScreenWindow> mainWindow() override { return window; }
  std::vector<pal::URL> recentDocumentURLs() override { return recents; }
  void clearRecentDocuments() override {
    ++recentClears;
    recents.clear();
  }
  void showFeedbackPage(const pal::URL& address, pal::Object*) override { feedbackPages.push_back(address); }
  void showNotice(const std::string& message, const std::string& information) override {
    notices.push_back({message, information});
  }
  void checkUpdate(pal::Object*) override { ++updateChecks; }
  void terminate(pal::Object*) override { ++terminations; }

  pal::Ref<pal::Object> controllerObject = std::make_shared<pal::Object>();
  pal::Ref<ZNPPlayerManager> manager;
  pal::Ref<KVPScreenWindow> window;
  std::vector<pal::URL> recents;
  std::vector<pal::URL> feedbackPages;
  struct Notice {
    std::string message;
    std::string information;
  };
  std::vector<Notice> notices;
  int recentClears = 0;
  int updateChecks = 0;
  int terminations = 0;
};

// Stands in for the main window's content controller, which performs stop and the playlist panel.
class ContentStandIn : public pal::Object, public pal::ActionResponder {
 public:
  explicit ContentStandIn(ZNPPlayerController& controller) : controller_(controller) {}
  bool respondsToAction(std::string_view action) const override {
    return action == "stopPlay:" || action == "togglePlaylist:";
  }
  void performAction(std::string_view action, pal::Object*) override { performed.emplace_back(action); }
  std::optional<bool> validateMenuItem(pal::MenuItem&) override {
    return controller_.valueForPropertyKey(ZNPPlayerStatusIsRunningPropertyKey).boolValue();
  }
  std::vector<std::string> performed;

 private:
  ZNPPlayerController& controller_;
};

struct MainMenuFixture {
  MainMenuFixture() {
    host->manager = stack.manager;
    host->window = KVPScreenWindow::make({980, 552});
    host->window->makeKeyAndOrderFront();
    host->window->setWindowController(content);
    host->window->makeMainWindow();
    host->window->makeKeyWindow();
    app->setMainMenu(menu->mainMenu());
    app->setDelegate(menu);
  }
  ~MainMenuFixture() {
    host->window->resignKeyWindow();
    host->window->resignMainWindow();
    app->setMainMenu(nullptr);
    app->setDelegate(nullptr);
  }

  // The item with the identifier, after every menu was opened (so rebuilt lists exist and are current).
  pal::Ref<pal::MenuItem> item(std::string_view identifier) {
    openAll();
    return KVPMainMenuLayout::findItem(*menu->mainMenu(), identifier);
  }
  pal::Ref<pal::Menu> submenu(std::string_view identifier) {
    return KVPMainMenuLayout::findMenu(menu->mainMenu(), identifier);
  }
  // Opens every menu as a user walking the bar would: each menu is brought up to date before its submenus.
  void openAll() { open(*menu->mainMenu()); }
  void open(pal::Menu& menu) {
    app->updateMenu(menu);
    for (const auto& entry : menu.items()) {
      if (entry->submenu()) {
        open(*entry->submenu());
      }
    }
  }
  // Chooses the item as the desktop host does: the menus are opened first, then the item performs.
  bool choose(std::string_view identifier) {
    auto chosen = item(identifier);
    return chosen && chosen->performAction();
  }
  // A key pressed in the main window, through the application.
  void press(std::uint16_t keyCode, unsigned modifiers) {
    app->sendEvent(*host->window,
                   pal::Event::keyEvent(pal::EventType::KeyDown, {}, modifiers, 0, "", "", false, keyCode));
  }

  // An entry over a media item with the given video and audio streams, added to the playlist.
  pal::Ref<ZNPPlayerItem> addEntry(const std::string& name, bool video, bool audio) {
    auto media = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/m/" + name, false));
    const pal::Array stream{pal::Value(pal::Dictionary{{"codec", pal::Value("x")}})};
    media->setValueForMediaAttributeKey(pal::Value(video ? stream : pal::Array{}),
                                        kZNPMediaVideoInfosAttributeKey);
    media->setValueForMediaAttributeKey(pal::Value(audio ? stream : pal::Array{}),
                                        kZNPMediaAudioInfosAttributeKey);
    auto entry = ZNPPlayerItem::playerItemWithMediaItem(media);
    stack.manager->playlist()->addPlayerItem(entry);
    return entry;
  }
  // The entry is loaded and the player runs with the status.
  void play(const pal::Ref<ZNPPlayerItem>& entry, ZNPPlayerStatus status = ZNPPlayerStatus::Playing) {
    stack.controller->loadPlayerItem(entry);
    stack.player->setProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(status));
    stack.player->setProperty(ZNPPlayerStatusIsRunningPropertyKey, true);
    stack.player->setProperty(ZNPPlayerIsPlayingPropertyKey, status == ZNPPlayerStatus::Playing);
    stack.player->clearActions();
  }

  InstalledTestDesktop desktop;
  // The addresses the menu opened with the desktop.
  const std::vector<std::string>& opened = desktop->openedURLs;
  ScriptedStack stack;
  std::shared_ptr<TestMenuHost> host = std::make_shared<TestMenuHost>();
  pal::Ref<KVPMainMenu> menu = KVPMainMenu::make(host);
  pal::Ref<ContentStandIn> content = std::make_shared<ContentStandIn>(*stack.controller);
  pal::Ref<pal::Application> app = pal::Application::shared();
};

}  // namespace platformtest
