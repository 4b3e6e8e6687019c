#pragma once
// MZRPreferencesWindowController: the preferences window with one toolbar button per page. It shows the
// selected page's view as the window's content and resizes the window to it while the window's top-left
// corner stays put. Toolbar clicks come to the controller first and are then replayed to the target the item
// had. The layout is built in code. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "MZRPreferences/MZRPreferenceToolBarItemContext.h"
#include "MZRPreferences/MZRPreferencesWindow.h"
#include "MZRPreferences/MZRPreferencesWindowControllerDelegate.h"
#include "pal/ui/Responder.h"
#include "pal/ui/Toolbar.h"

class MZRPreferencesWindowController : public pal::Responder,
                                       public pal::ToolbarDelegate,
                                       public pal::ToolbarActionTarget {
 public:
  static constexpr const char* kWindowLayoutName = "MZRPreferencesWindowController";
  static constexpr const char* kToolbarItemDidClickAction = "toolbarItemDidClick:";
  // The window's shape when it loads, before a page sizes it.
  static constexpr double kToolbarHeight = 56;
  static constexpr pal::Size kPlaceholderSize{400, 120};

  explicit MZRPreferencesWindowController(std::string title, std::vector<std::string> identifiers = {});
  std::string className() const override { return "MZRPreferencesWindowController"; }

  // The window, loaded (built) on first use: the title is set, the toolbar loads its items and the first
  // page is selected.
  const pal::Ref<MZRPreferencesWindow>& window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  // Loads the window, puts it on screen and makes it key.
  void showWindow(const pal::Ref<pal::Object>& sender);

  virtual void awakeFromNib();
  virtual void windowDidLoad();

  // Ignores empty identifiers and identifiers already listed; an index past the end appends.
  void insertToolbarItem(const std::string& identifier, std::size_t index);
  void addToolbarItem(const std::string& identifier);
  void selectPreferenceSetAtIndex(std::size_t index);
  void selectPreferenceSetWithIdentifier(const std::string& identifier);

  pal::Ref<pal::ToolbarItem> toolbarItemForIdentifier(const std::string& identifier);
  void redirectToolbarItemContextIfNeeded(const pal::Ref<pal::ToolbarItem>& item);
  pal::Ref<pal::View> preferenceContentViewForIdentifier(const std::string& identifier);
  bool selectableForIdentifier(const std::string& identifier);
  void layoutPreferenceContentView(const pal::Ref<pal::View>& view);
  // Throws pal::InternalInconsistencyException for a sender that is not a toolbar item.
  void toolbarItemDidClick(const pal::Ref<pal::Object>& sender);

  // pal::ToolbarDelegate; each throws pal::InvalidArgumentException for a toolbar other than this one's.
  pal::Ref<pal::ToolbarItem> itemForItemIdentifier(pal::Toolbar& toolbar,
                                                   const std::string& identifier,
                                                   bool willBeInsertedIntoToolbar) override;
  std::vector<std::string> toolbarDefaultItemIdentifiers(pal::Toolbar& toolbar) override;
  std::vector<std::string> toolbarAllowedItemIdentifiers(pal::Toolbar& toolbar) override;
  std::vector<std::string> toolbarSelectableItemIdentifiers(pal::Toolbar& toolbar) override;

  // pal::ToolbarActionTarget: "toolbarItemDidClick:".
  bool performToolbarAction(std::string_view action, const pal::Ref<pal::Object>& sender) override;

  std::shared_ptr<MZRPreferencesWindowControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MZRPreferencesWindowControllerDelegate>& delegate) {
    delegate_ = delegate;
  }
  const std::string& title() const { return title_; }
  const pal::Ref<pal::Toolbar>& toolbar() const { return toolbar_; }
  void setToolbar(pal::Ref<pal::Toolbar> toolbar) { toolbar_ = std::move(toolbar); }
  const pal::Ref<pal::View>& placeholderView() const { return placeholderView_; }
  void setPlaceholderView(pal::Ref<pal::View> view) { placeholderView_ = std::move(view); }
  const std::vector<std::string>& toolbarItemIdentifiers() const { return toolbarItemIdentifiers_; }
  void setToolbarItemIdentifiers(std::vector<std::string> identifiers) {
    toolbarItemIdentifiers_ = std::move(identifiers);
  }
  const std::map<std::string, pal::Ref<MZRPreferenceToolBarItemContext>>& redirectionContexts() const {
    return redirectionContexts_;
  }
  void setRedirectionContexts(std::map<std::string, pal::Ref<MZRPreferenceToolBarItemContext>> contexts) {
    redirectionContexts_ = std::move(contexts);
  }

 private:
  void loadWindow();
  void checkToolbar(const pal::Toolbar& toolbar) const;
  void enterKeyViewLoop(pal::View& pageView);
  bool isListed(const std::string& identifier) const;

  std::weak_ptr<MZRPreferencesWindowControllerDelegate> delegate_;
  std::string title_;
  pal::Ref<MZRPreferencesWindow> window_;
  // The window's toolbar: kept here, since the headless window only reserves the toolbar's band.
  pal::Ref<pal::Toolbar> toolbar_;
  pal::Ref<pal::View> placeholderView_;
  std::vector<std::string> toolbarItemIdentifiers_;
  std::map<std::string, pal::Ref<MZRPreferenceToolBarItemContext>> redirectionContexts_;
};
