#pragma once
// TestDesktop: the desktop of the headless tests. It records what the screens ask of the desktop and
// answers as the test sets it: alerts wait for answer() unless an automatic answer is set, full screen
// is toggled headless unless a toggle is given. InstalledTestDesktop installs one for a scope and puts
// back the desktop before.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/Menu.h"
#include "pal/ui/Pasteboard.h"

class TestDesktop : public KVPHeadlessDesktop {
 public:
  struct ShownAlert {
    pal::Window* over = nullptr;
    Alert alert;
    bool onMainThread = false;
  };
  std::vector<ShownAlert> alerts;
  // Set: every alert is answered with it at once. Unset: the newest alert waits for answer().
  std::optional<long> automaticAnswer;

  std::vector<std::string> openedURLs;
  std::vector<std::string> revealedPaths;
  std::vector<pal::Menu*> cancelledMenus;
  // The types of the first item of each pasteboard put on the clipboard.
  std::vector<std::vector<std::string>> clipboardWrites;
  std::function<void(pal::Window&, const pal::Ref<pal::Object>&)> fullScreenToggle;
  pal::Rect screenFrame = KVPHeadlessDesktop::screenVisibleFrame();
  bool videoShown = true;
  int quits = 0;

  // Answers the newest waiting alert; false when none waits.
  bool answer(long response) {
    if (!pending_) {
      return false;
    }
    AlertCompletion completion = std::move(pending_);
    pending_ = nullptr;
    completion(response);
    return true;
  }

  void toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender) override {
    if (fullScreenToggle) {
      fullScreenToggle(window, sender);
    } else {
      KVPHeadlessDesktop::toggleFullScreen(window, sender);
    }
  }
  pal::Rect mainScreenVisibleFrame() override { return screenFrame; }
  void beginAlert(pal::Window* over, const Alert& alert, AlertCompletion completion) override {
    alerts.push_back({over, alert, pal::RunLoop::isMainThread()});
    if (automaticAnswer) {
      if (completion) {
        completion(*automaticAnswer);
      }
      return;
    }
    pending_ = completion ? std::move(completion) : [](long) {};
  }
  void copyToClipboard(const pal::Pasteboard& pasteboard) override {
    clipboardWrites.push_back(pasteboard.types());
  }
  bool openURL(const std::string& address) override {
    openedURLs.push_back(address);
    return true;
  }
  void revealFile(const std::string& path) override { revealedPaths.push_back(path); }
  void cancelMenuTracking(pal::Menu& menu) override { cancelledMenus.push_back(&menu); }
  bool canShowVideo() override { return videoShown; }
  void quit() override { ++quits; }

 private:
  AlertCompletion pending_;
};

class InstalledTestDesktop {
 public:
  InstalledTestDesktop()
      : desktop_(std::make_shared<TestDesktop>()), previous_(KVPDesktop::install(desktop_)) {}
  ~InstalledTestDesktop() { KVPDesktop::install(previous_); }
  InstalledTestDesktop(const InstalledTestDesktop&) = delete;
  InstalledTestDesktop& operator=(const InstalledTestDesktop&) = delete;

  TestDesktop* operator->() const { return desktop_.get(); }
  TestDesktop& operator*() const { return *desktop_; }

 private:
  std::shared_ptr<TestDesktop> desktop_;
  std::shared_ptr<KVPDesktop> previous_;
};
