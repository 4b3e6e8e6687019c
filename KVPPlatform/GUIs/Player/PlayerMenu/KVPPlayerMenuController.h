#pragma once
// KVPPlayerMenuController: builds and owns the right-click menu of one player scene from the registered row
// classes, and as the menu's delegate refreshes and sizes the top-level rows when it opens, restyles rows
// as the highlight moves and tells the scene when it has closed. Main thread only.

#include <vector>

#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuDelegate.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItem.h"
#include "pal/foundation/Object.h"
#include "pal/ui/Menu.h"

class KVPPlayerMenuController : public pal::Object, public KVPMenuDelegate {
 public:
  // The title of the top-level menu, which also names it in the usage reports.
  static constexpr const char* kMenuTitle = "播放区右键菜单";
  static constexpr double kTopLevelRowHeight = 35;

  // Keeps the context weakly; builds nothing yet.
  static pal::Ref<KVPPlayerMenuController> initWithPlayerContext(const pal::Ref<KVPPlayerContext>& context);

  // Built on first use: the registered tree, each top-level row given the context and added with its
  // separator; later calls answer the same menu.
  const pal::Ref<pal::Menu>& menu();

  void setHighlightItem(const pal::Ref<pal::MenuItem>& item);
  void updateMenuItem(const pal::Ref<pal::MenuItem>& item, bool highlighted);

  // Refreshes every top-level row, then gives each the widest row's width at the top-level height.
  void menuWillOpen(pal::Menu& menu) override;
  void willHighlightItem(pal::Menu& menu, const pal::Ref<pal::MenuItem>& item) override;
  // Tells the scene, which then ignores its next single click on the video.
  void menuDidClose(pal::Menu& menu) override;

  const std::vector<pal::Ref<KVPPlayerMenuItem>>& menuItems() const { return menuItems_; }
  void setMenuItems(std::vector<pal::Ref<KVPPlayerMenuItem>> items) { menuItems_ = std::move(items); }
  pal::Ref<pal::MenuItem> highlightItem() const { return highlightItem_.lock(); }
  pal::Ref<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }
  void setPlayerContext(const pal::Ref<KVPPlayerContext>& context) { playerContext_ = context; }

  std::string className() const override { return "KVPPlayerMenuController"; }

 private:
  pal::Ref<pal::Menu> menu_;
  std::vector<pal::Ref<KVPPlayerMenuItem>> menuItems_;
  pal::Weak<pal::MenuItem> highlightItem_;
  std::weak_ptr<KVPPlayerContext> playerContext_;
};
