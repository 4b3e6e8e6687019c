#pragma once
// KVPMainWindowPlayerMonitor: the main window's monitor of the player. When an entry starts to load it
// shows the player scene and restores the entry's rate, picture transform and colours and the gravity and
// enhancement preferences; once loaded it keeps the display awake, restores the audio track and notes a
// recent document (unless incognito); at unload and at the end of playback it writes the entry's state back
// and saves the archive; it keeps the gravity and enhancement choices as preferences.
//
// Messages arrive on the thread that sent them (the engine's event thread at the end of playback). The
// write-back runs there at once, while the finished entry is still current; the window-side steps (scene,
// recent documents) are moved to the main queue.

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowPlayerHost.h"
#include "pal/foundation/Object.h"

class KVPMainWindowPlayerMonitor : public pal::Object, public ZNPPlayerMonitor {
 public:
  // The manager and the host are held weakly.
  static pal::Ref<KVPMainWindowPlayerMonitor> monitorWithPlayerManager(
      const pal::Ref<ZNPPlayerManager>& manager,
      const pal::Ref<KVPMainWindowPlayerHost>& host);
  KVPMainWindowPlayerMonitor(const pal::Ref<ZNPPlayerManager>& manager,
                             const pal::Ref<KVPMainWindowPlayerHost>& host);

  // Registers with the player controller for the loader, subtitle, status and picture components.
  void registerPlayerControllerMonitor();

  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;

  std::string className() const override { return "KVPMainWindowPlayerMonitor"; }

 private:
  void loadWillStart(ZNPPlayerManager& manager);
  void loadDidFinish(ZNPPlayerManager& manager);
  // Runs the block on the main thread: at once when called there, else posted to the main queue.
  void onMain(std::function<void(KVPMainWindowPlayerHost&)> block) const;

  pal::Weak<ZNPPlayerManager> manager_;
  pal::Weak<KVPMainWindowPlayerHost> host_;
};
