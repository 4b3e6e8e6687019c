#pragma once
// Shared set-up of the context-menu tests: a scene context over a scripted player whose content view sits
// in a player window, the menu controller of that scene, and ways to find a row by class and to read a
// menu's rows as text.

#include <string>
#include <vector>

#include <optional>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/URL.h"

namespace platformtest {

struct PlayerMenuScene {
  PlayerMenuScene() {
    window->contentView()->addSubview(context->contentView);
    controller->menu();
  }

  // The first row of the tree whose class has the name, or null.
  pal::Ref<KVPPlayerMenuItem> find(const std::string& name) const {
    return find(controller->menuItems(), name);
  }
  template <class T>
  pal::Ref<T> row(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(find(name));
  }

  // Opens the menu as the host would: the top level, then, for a row with children, its submenu.
  void open() { controller->menuWillOpen(*controller->menu()); }
  void open(const std::string& name) {
    auto item = find(name);
    item->menuWillOpen(*item->menuItem()->submenu());
  }

  // Loads an entry whose media item knows its video streams (none: no entry is loaded).
  void loadEntry(const std::optional<pal::Array>& videoInfos) {
    if (!videoInfos) {
      return;
    }
    auto media = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/m/clip.mkv", false));
    media->setValueForMediaAttributeKey(pal::Value(*videoInfos), kZNPMediaVideoInfosAttributeKey);
    context->stack.controller->loadPlayerItem(ZNPPlayerItem::playerItemWithMediaItem(media));
  }
  static pal::Array oneVideoStream() { return {pal::Value(pal::Dictionary{{"width", pal::Value(640)}})}; }

  void setStatus(std::int64_t status) {
    context->stack.player->setProperty(ZNPPlayerStatusPropertyKey, status);
  }
  ScriptedPlayer& player() { return *context->stack.player; }

  static void drain() {
    while (pal::RunLoop::main().runOnce()) {
    }
  }

  // Each row as its title, "-" for a separator; "*" marks a ticked row and "(off)" a disabled one.
  static std::vector<std::string> describe(const pal::Menu& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items()) {
      if (item->isSeparatorItem()) {
        out.push_back("-");
        continue;
      }
      auto view = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*item));
      std::string text = view ? view->title() : item->title();
      if (view && view->selected()) {
        text += " *";
      }
      if (!item->isEnabled()) {
        text += " (off)";
      }
      out.push_back(text);
    }
    return out;
  }

  pal::Ref<ScriptedSceneContext> context = std::make_shared<ScriptedSceneContext>();
  pal::Ref<KVPScreenWindow> window = KVPScreenWindow::make({800, 450});
  pal::Ref<KVPPlayerMenuController> controller = KVPPlayerMenuController::initWithPlayerContext(context);

 private:
  static pal::Ref<KVPPlayerMenuItem> find(const std::vector<pal::Ref<KVPPlayerMenuItem>>& items,
                                          const std::string& name) {
    for (const auto& item : items) {
      if (item->className() == name) {
        return item;
      }
      if (auto found = find(item->subItems(), name)) {
        return found;
      }
    }
    return nullptr;
  }
};

}  // namespace platformtest
