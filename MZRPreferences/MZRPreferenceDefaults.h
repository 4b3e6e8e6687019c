#pragma once
// MZRPreferenceDefaults: the abstract assembler of one preferences window. It owns the window controller and
// the page manager, answers the controller's questions about pages, builds the pages once through the
// loadDefaults hook from the item classes of its data source, and shows the window. The application
// subclasses it once per window. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "MZRPreferences/MZRPreferenceDefaultsDataSource.h"
#include "MZRPreferences/MZRPreferenceManager.h"
#include "MZRPreferences/MZRPreferencesWindowController.h"
#include "pal/foundation/Exception.h"
#include "pal/ui/Event.h"

class MZRPreferenceItemSet;

class MZRPreferenceDefaults : public pal::Object,
                              public MZRPreferencesWindowControllerDelegate,
                              public pal::ToolbarActionTarget {
 public:
  static constexpr const char* kTestAction = "testAction:";

  // A new assembler of subclass T (constructed from the controller, the manager identifier and the rest),
  // made the controller's delegate; nullptr when the controller is null or the identifier empty. The base
  // class itself cannot be made: it throws pal::InternalInconsistencyException.
  template <class T, class... Args>
  static pal::Ref<T> make(const pal::Ref<MZRPreferencesWindowController>& controller,
                          const std::string& managerIdentifier,
                          Args&&... args) {
    static_assert(std::is_base_of_v<MZRPreferenceDefaults, T>);
    if constexpr (std::is_same_v<T, MZRPreferenceDefaults>) {
      throw pal::InternalInconsistencyException("Inherit and override methods.");
    } else {
      if (!controller || managerIdentifier.empty()) {
        return nullptr;
      }
      auto defaults = std::make_shared<T>(controller, managerIdentifier, std::forward<Args>(args)...);
      controller->setDelegate(defaults);
      return defaults;
    }
  }

  std::string className() const override { return "MZRPreferenceDefaults"; }

  // Builds the pages; the base throws pal::InternalInconsistencyException.
  virtual void loadDefaults();
  // Whether this key-down event opens this window; the base answers false.
  virtual bool canAcceptEvent(const pal::Event& event);
  // Loads the pages the first time, lists every page in the toolbar and shows the window.
  void showPreferenceWindow(const pal::Ref<pal::Object>& sender);

  std::size_t numberOfPreferenceItemSet() const;
  pal::Ref<MZRPreferenceItemSet> preferenceItemSetAtIndex(std::size_t index) const;
  // The data source's classes that are item classes, in its order; none without a data source.
  std::optional<std::vector<pal::Class*>> validFilterPreferenceClasses();
  // Adds to the page every item the classes make for this manager and page.
  void confirmPreferenceWithClasses(const std::vector<pal::Class*>& classes,
                                    const pal::Ref<MZRPreferenceItemSet>& setItem);
  void awakeDefaultsIfNeeded();
  void innerLoadDefaults();
  // The page's toolbar item, with this assembler as target and "testAction:" as action.
  pal::Ref<pal::ToolbarItem> toolbarItemForPreferenceItemSet(const pal::Ref<MZRPreferenceItemSet>& setItem);
  // Runs on every toolbar click before the page switches; the base does nothing.
  virtual void testAction(const pal::Ref<pal::Object>& sender);
  pal::Ref<MZRPreferenceItemSet> preferenceItemSetForIdentifier(const std::string& identifier) const;
  bool didLoad() const { return (flags_ & kDidLoadFlag) != 0; }

  // MZRPreferencesWindowControllerDelegate.
  pal::Ref<pal::ToolbarItem> toolbarItemForIdentifier(MZRPreferencesWindowController& controller,
                                                      const std::string& identifier) override;
  pal::Ref<pal::View> contentViewForIdentifier(MZRPreferencesWindowController& controller,
                                               const std::string& identifier) override;
  bool selectableForIdentifier(MZRPreferencesWindowController& controller,
                               const std::string& identifier) override;

  // pal::ToolbarActionTarget: "testAction:".
  bool performToolbarAction(std::string_view action, const pal::Ref<pal::Object>& sender) override;

  const pal::Ref<MZRPreferenceManager>& preferenceManager() const { return preferenceManager_; }
  const pal::Ref<MZRPreferencesWindowController>& preferenceWindowController() const {
    return preferenceWindowController_;
  }
  std::shared_ptr<MZRPreferenceDefaultsDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<MZRPreferenceDefaultsDataSource>& dataSource) {
    dataSource_ = dataSource;
  }

 protected:
  MZRPreferenceDefaults(pal::Ref<MZRPreferencesWindowController> controller,
                        const std::string& managerIdentifier);

 private:
  static constexpr std::uint8_t kDidLoadFlag = 0x01;

  pal::Ref<MZRPreferenceManager> preferenceManager_;
  std::uint8_t flags_{0};
  pal::Ref<MZRPreferencesWindowController> preferenceWindowController_;
  std::weak_ptr<MZRPreferenceDefaultsDataSource> dataSource_;
};
