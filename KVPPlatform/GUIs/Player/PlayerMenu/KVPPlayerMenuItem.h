#pragma once
// KVPPlayerMenuItem: base of every entry of the player scene's context menu. Each entry class registers
// under the class of the entry that contains it (or the base for the top level); the registry turns that
// into a tree of items sorted by index, and each item makes, on first use, its platform menu item with a
// KVPPlayerMenuItemView row and a submenu of its children, of which it is the delegate. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuDelegate.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemView.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"
#include "pal/runtime/Class.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/ui/ActionResponder.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"

class KVPPlayerMenuItem : public pal::Object, public KVPMenuDelegate, public pal::ActionResponder {
 public:
  // The row view a class uses, made from a frame.
  using ViewMaker = std::function<pal::Ref<KVPPlayerMenuItemView>(pal::Rect frame)>;
  // The video streams of the current entry, or none.
  using VideoInfoHandler = std::function<void(const std::optional<pal::Array>& videoInfos)>;

  // The row frame is 150 x 35 until a class says otherwise.
  KVPPlayerMenuItem();
  ~KVPPlayerMenuItem() override;

  // ---- Classes and the registry ----
  // The run-time class of the base, registered once.
  static pal::Class* menuItemClass();
  // Registers item class T under the name, below the superclass (the base by default), making instances
  // with T's default constructor; registering the same name again answers the class already there.
  template <class T>
  static pal::Class* defineMenuItemClass(std::string name, pal::Class* superclass = menuItemClass()) {
    static_assert(std::is_base_of_v<KVPPlayerMenuItem, T>);
    return pal::ClassRegistry::shared().registerClass(std::move(name), superclass,
                                                      [] { return std::make_shared<T>(); });
  }
  // Puts cls under parent (the top level when parent is null) in the process's registry.
  static void registerMenuItemClass(pal::Class* cls, pal::Class* parent);
  // New trees from the process's registry.
  static std::vector<pal::Ref<KVPPlayerMenuItem>> rootMenuItems();
  static std::vector<pal::Ref<KVPPlayerMenuItem>> menuItemsFromParent(const std::string& parentClassName);

  // ---- Platform item, row and submenu ----
  // Made on first use: target this item, action menuClickAction, submenu subMenu, view menuItemView.
  const pal::Ref<pal::MenuItem>& menuItem();
  // Made on first use with a zero frame; menuItemViewDidLoad runs, then the frame becomes
  // menuItemViewFrame.
  const pal::Ref<KVPPlayerMenuItemView>& menuItemView();
  // A new menu of the children's items, each followed by its separator when it has one; none without
  // children.
  pal::Ref<pal::Menu> subMenu();

  // ---- Overridable ----
  // Position among siblings; smaller comes first.
  virtual std::int64_t index() const { return 0; }
  // The separator to put after this row; none by default.
  virtual pal::Ref<pal::MenuItem> separatorItem() const { return nullptr; }
  virtual pal::Rect menuItemViewFrame() const { return menuItemViewFrame_; }
  // Fills the row (title, icon, tick, enabled state); runs when the row is made and each time its menu
  // opens. Nothing in the base.
  virtual void menuItemViewDidLoad() {}
  // What choosing the row does. Nothing in the base.
  virtual void menuClickAction(pal::MenuItem& /*sender*/) {}

  // ---- Actions ----
  // A chosen row sends its action by name through the application (kMenuClickAction, targeted at this
  // item); classes whose submenu rows send other actions answer for those too.
  static constexpr const char* kMenuClickAction = "menuClickAction:";
  bool respondsToAction(std::string_view action) const override { return action == kMenuClickAction; }
  void performAction(std::string_view action, pal::Object* sender) override;
  virtual ViewMaker menuItemViewClass() const;
  // Called with the context once this item's children have registered theirs. Nothing in the base.
  virtual void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {}

  // ---- State ----
  // Hands the context (kept weakly) to the children first, then registers this item's monitors.
  void setPlayerContext(const pal::Ref<KVPPlayerContext>& context);
  pal::Ref<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }
  // Runs menuItemViewDidLoad again.
  void menuItemWillAppear();
  // Widens the row to its title (at least 150 points), keeping its height; an empty title changes nothing.
  void sizeToFit();
  void setMenuItemViewFrame(pal::Rect frame) { menuItemViewFrame_ = frame; }
  const std::vector<pal::Ref<KVPPlayerMenuItem>>& subItems() const { return subItems_; }
  void setSubItems(std::vector<pal::Ref<KVPPlayerMenuItem>> items) { subItems_ = std::move(items); }
  bool enable() const { return enable_; }
  // The platform item's enabled and alternate flags and the row's look follow.
  void setEnable(bool enable);
  // Answers the platform item's enabled state.
  bool validateMenuItem(const pal::MenuItem& item) const { return item.isEnabled(); }
  // The application's validation of a row asks the same: the flag setEnable left (without it, every row
  // that sends an action, the speed label and a subtitle row without subtitles too, came up enabled).
  std::optional<bool> validateMenuItem(pal::MenuItem& item) override { return item.isEnabled(); }
  pal::Ref<pal::MenuItem> highlightItem() const { return highlightItem_.lock(); }
  // Unhighlights the previous row (when it still exists) and highlights the new one (none: nothing).
  void setHighlightItem(const pal::Ref<pal::MenuItem>& item);
  // Passes the flag to the item's row when it is a KVPPlayerMenuItemView.
  void updateMenuItem(const pal::Ref<pal::MenuItem>& item, bool highlighted);

  // ---- Delegate of the submenu ----
  // Refreshes every child, then gives each child's row the largest child size.
  void menuWillOpen(pal::Menu& menu) override;
  void willHighlightItem(pal::Menu& menu, const pal::Ref<pal::MenuItem>& item) override;

  // The current entry's video streams: at once when there is no entry (none) or the media item knows them;
  // otherwise after the manager's media-info generator has run, on the main thread. Never called when the
  // manager has no generator for the media item.
  void currentPlayItemVideoInfo(VideoInfoHandler handler);

  std::string className() const override { return "KVPPlayerMenuItem"; }

 private:
  std::vector<pal::Ref<KVPPlayerMenuItem>> subItems_;
  bool enable_ = false;
  pal::Ref<pal::MenuItem> menuItem_;
  pal::Ref<KVPPlayerMenuItemView> menuItemView_;
  std::weak_ptr<KVPPlayerContext> playerContext_;
  pal::Weak<pal::MenuItem> highlightItem_;
  pal::Rect menuItemViewFrame_{0, 0, 150, 35};
};
