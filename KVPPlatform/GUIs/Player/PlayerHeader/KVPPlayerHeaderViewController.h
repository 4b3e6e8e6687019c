#pragma once
// KVPPlayerHeaderViewController: the player scene's title bar: the current entry's title, centred and
// shadowed over a patterned background, and the extensions of the "PlayerWindowExtension" resource at its
// right end. It follows every load of the player. Main thread only; messages from other threads are
// moved to the main queue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderBackgroundView.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderTitleField.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/MZRPlayerWindowExtension.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/ViewController.h"

class KVPPlayerHeaderViewController : public pal::ViewController, public ZNPPlayerMonitor {
 public:
  // The layout this controller stands for; it is built in code by loadView.
  static constexpr const char* kLayoutName = "KVPPlayerHeaderViewController";
  static constexpr const char* kExtensionResourceName = "PlayerWindowExtension";
  static constexpr const char* kBackgroundImageName = "image_player_headerBackground";
  static constexpr const char* kReportParentName = "上边栏";
  // The bar's size as built; the scene stretches it along its top edge.
  static constexpr double kDefaultWidth = 980;
  static constexpr double kHeight = 40;
  static constexpr double kTitleFontSize = 14;

  // Keeps the context weakly and loads the extensions from the bundle's resource (none when it is
  // missing or unreadable).
  explicit KVPPlayerHeaderViewController(const std::shared_ptr<KVPPlayerContext>& playerContext,
                                         const pal::Bundle& bundle = *pal::Bundle::mainBundle());
  ~KVPPlayerHeaderViewController() override;

  // The bar, the background filling it and the title label across it.
  void loadView() override;
  // Report name, load monitor, background pattern, extension views (kept at the top-right corner).
  void viewDidLoad() override;

  // Stores the title (nothing: empty) and shows it in the label with the bar's title look.
  void setTitle(const std::optional<std::string>& title);
  // Places the extension views from the right edge leftwards; hidden views and views that are not the
  // bar's own children take no room.
  void layoutExtensionViews();

  // Every load-media message, will and did, sets the title to the current entry's.
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;

  // The attributed title that the label shows for a title.
  static KVPPlayerHeaderTitleField::Title titleAttributes(const std::string& title);

  const pal::Ref<KVPPlayerHeaderTitleField>& titleTextField() const { return titleTextField_; }
  const pal::Ref<KVPPlayerHeaderBackgroundView>& backgroundView() const { return backgroundView_; }
  const std::vector<pal::Ref<MZRPlayerWindowExtension>>& extensions() const { return extensions_; }
  void setExtensions(std::vector<pal::Ref<MZRPlayerWindowExtension>> extensions) {
    extensions_ = std::move(extensions);
  }
  std::shared_ptr<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }

  std::string className() const override { return "KVPPlayerHeaderViewController"; }

 private:
  void showCurrentEntryTitle();

  std::weak_ptr<KVPPlayerContext> playerContext_;
  std::vector<pal::Ref<MZRPlayerWindowExtension>> extensions_;
  pal::Ref<KVPPlayerHeaderTitleField> titleTextField_;
  pal::Ref<KVPPlayerHeaderBackgroundView> backgroundView_;
  // The controller the monitor was added to, so that it can be taken off again.
  pal::Weak<ZNPPlayerController> monitoredController_;
};
