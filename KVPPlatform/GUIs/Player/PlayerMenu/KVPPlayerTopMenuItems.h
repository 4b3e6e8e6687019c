#pragma once
// The top-level rows of the player's context menu: opening files, full screen, pin on top, the Playback,
// Content Mode, Audio and Subtitles submenus, and the media information window.

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlacedMenuItem.h"

// A top-level row (base size): filled, refreshed, then, when it fits, sized to its title.
class KVPPlayerTopMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerTopMenuItem(std::int64_t index, Look look, bool fits);
  void menuItemViewDidLoad() override;

 protected:
  // The look of the row now; the one given at construction unless a class chooses.
  virtual Look currentLook() const { return look(); }
  // Called after the row is filled and before it is fitted.
  virtual void refreshState() {}
  void enableUnlessPlayerInError();

 private:
  bool fits_;
};

class KVPPlayerFinderMenuItem : public KVPPlayerTopMenuItem {
 public:
  KVPPlayerFinderMenuItem();
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPPlayerFinderMenuItem"; }
};

// "Enter FullScreen", or "Exit FullScreen" while the player window is in full screen.
class KVPEnterFullScreenMenuItem : public KVPPlayerTopMenuItem {
 public:
  KVPEnterFullScreenMenuItem();
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPEnterFullScreenMenuItem"; }

 protected:
  Look currentLook() const override;
};

// "Pin Window", or "Unpin Window" while the player window is pinned on top.
class KVPWindowFontMenuItem : public KVPPlayerTopMenuItem {
 public:
  KVPWindowFontMenuItem();
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPWindowFontMenuItem"; }

 protected:
  Look currentLook() const override;
};

class KVPPlayerPlayMenu : public KVPPlayerTopMenuItem {
 public:
  KVPPlayerPlayMenu();
  std::string className() const override { return "KVPPlayerPlayMenu"; }

 protected:
  void refreshState() override { enableUnlessPlayerInError(); }
};

class KVPPlayerScreenMenuItem : public KVPPlayerTopMenuItem {
 public:
  KVPPlayerScreenMenuItem();
  std::string className() const override { return "KVPPlayerScreenMenuItem"; }

 protected:
  void refreshState() override { enableByVideoStreams(); }
};

class KVPPlayerVoiceMenuItem : public KVPPlayerTopMenuItem {
 public:
  KVPPlayerVoiceMenuItem();
  std::string className() const override { return "KVPPlayerVoiceMenuItem"; }

 protected:
  void refreshState() override { enableUnlessPlayerInError(); }
};

class KVPPlayerSubtitleMenuItem : public KVPPlayerTopMenuItem {
 public:
  KVPPlayerSubtitleMenuItem();
  std::string className() const override { return "KVPPlayerSubtitleMenuItem"; }

 protected:
  void refreshState() override { enableByVideoStreams(); }
};

// Shows the file information window over the player window, once the current entry's streams are known.
class KVPFileInfomationMenuItem : public KVPPlayerTopMenuItem {
 public:
  KVPFileInfomationMenuItem();
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPFileInfomationMenuItem"; }

 private:
  void showInformation(const pal::Ref<ZNPMediaItem>& mediaItem);
};
