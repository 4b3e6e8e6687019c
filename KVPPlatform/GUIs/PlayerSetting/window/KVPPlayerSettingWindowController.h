#pragma once
// KVPPlayerSettingWindowController: the playback-effects panel. It owns the panel window (made on first
// use), the panel's data source over the player manager and the root list. The panel grows in from its
// origin when shown and closes itself, leaving its parent, as soon as it stops being the key window or its
// parent window is about to close. Main thread only.

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPPlayerSettingDataSource.h"
#include "KVPPlatform/GUIs/PlayerSetting/root/KVPPlayerSettingRootViewController.h"
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingWindow.h"
#include "pal/foundation/NotificationCenter.h"

class KVPPlayerSettingWindowController : public pal::Object {
 public:
  static constexpr const char* kWindowLayoutName = "KVPPlayerSettingWindowController";
  static constexpr const char* kBackgroundColorHex = "#00070D";

  // A panel whose data source is a KVPZenbarPlayerSettingDataSource over the manager.
  static pal::Ref<KVPPlayerSettingWindowController> initWithPlayerManager(
      const pal::Ref<ZNPPlayerManager>& manager);
  // A panel over any data source.
  static pal::Ref<KVPPlayerSettingWindowController> initWithDataSource(
      pal::Ref<KVPPlayerSettingDataSource> dataSource);

  // Loaded on first use (windowDidLoad runs then).
  const pal::Ref<KVPPlayerSettingWindow>& window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  void windowDidLoad();
  // Grows the window from a zero size at its origin to its frame and brings it to the front.
  void showWindow();

  // The window's resign-key and any window's will-close notices.
  void windowDidResignKey(const pal::Notification& notification);
  void windowWillClose(const pal::Notification& notification);

  const pal::Ref<KVPPlayerSettingDataSource>& settingDataSource() const { return settingDataSource_; }
  const pal::Ref<KVPPlayerSettingRootViewController>& rootViewController() const {
    return rootViewController_;
  }

  std::string className() const override { return "KVPPlayerSettingWindowController"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  KVPPlayerSettingWindowController(PrivateTag, pal::Ref<KVPPlayerSettingDataSource> dataSource);

 private:
  void observeWillClose();
  void detachAndClose();

  pal::Ref<KVPPlayerSettingDataSource> settingDataSource_;
  pal::Ref<KVPPlayerSettingRootViewController> rootViewController_;
  pal::Ref<KVPPlayerSettingWindow> window_;
  pal::ObservationToken willCloseObservation_;
  pal::ObservationToken resignKeyObservation_;
};
