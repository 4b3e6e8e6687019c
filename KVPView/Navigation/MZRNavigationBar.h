#pragma once
// MZRNavigationBar: the bar on top of a navigation controller: a stack of navigation items whose titles
// slide and fade as items are pushed and popped, a back button shown from the second item on, and the top
// item's right bar view. Main thread only, except items(), which any thread may call.

#include <mutex>
#include <optional>
#include <vector>

#include "KVPView/Navigation/MZRNavigationBarContainerView.h"
#include "KVPView/Navigation/MZRNavigationBarDelegate.h"
#include "KVPView/Navigation/MZRNavigationItem.h"
#include "pal/ui/Button.h"
#include "pal/ui/View.h"

class MZRNavigationBar : public pal::View {
 public:
  static pal::Rect defaultFrame() { return pal::Rect(0, 0, 320, 40); }
  // The key under which a title layer's running animation is kept; a new one replaces it.
  static constexpr const char* kTitleAnimationKey = "animation";

  explicit MZRNavigationBar(pal::Rect frame = defaultFrame());

  // Held weakly.
  void setDelegate(pal::Weak<MZRNavigationBarDelegate> delegate) { delegate_ = std::move(delegate); }
  pal::Ref<MZRNavigationBarDelegate> delegate() const { return delegate_.lock(); }

  // The first push onto an empty bar is never animated.
  void pushNavigationItem(const pal::Ref<MZRNavigationItem>& item, bool animated);
  // The popped item, or nullptr when the top item is the first one or the delegate refuses.
  pal::Ref<MZRNavigationItem> popNavigationItemAnimated(bool animated);
  // A copy of the stack (last = top), taken under the stack's lock, so any thread may ask.
  std::vector<pal::Ref<MZRNavigationItem>> items() const;
  void setItems(const std::optional<std::vector<pal::Ref<MZRNavigationItem>>>& items) {
    setItems(items, false);
  }
  // Has no effect.
  void setItems(const std::optional<std::vector<pal::Ref<MZRNavigationItem>>>& items, bool animated);

  // Hooks around pushes and pops, for subclasses.
  virtual void willPushItem(MZRNavigationItem& item);
  virtual void didPushItem(MZRNavigationItem& item);
  virtual void willPopItem(MZRNavigationItem& item);
  virtual void didPopItem(MZRNavigationItem& item);

  // Made on first access: 14 x 14 at (spacing left, centred), hidden below two items.
  const pal::Ref<pal::Button>& backButton();
  const pal::Ref<pal::View>& navigationBarBackgroundView() const { return backgroundView_; }
  const pal::Ref<MZRNavigationBarContainerView>& navigationBarContainerView() const { return containerView_; }
  pal::EdgeInsets spacing() const { return spacing_; }
  void setSpacing(pal::EdgeInsets spacing) { spacing_ = spacing; }

  // A faint separator along the bottom edge.
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "MZRNavigationBar"; }

 private:
  pal::Rect offscreenRightFrame(const pal::Layer& title) const;
  pal::Rect centreFrame(const pal::Layer& title) const;
  pal::Point centrePosition() const;
  void updateBackButtonVisibility();
  bool holdsItem(const MZRNavigationItem& item) const;

  pal::Weak<MZRNavigationBarDelegate> delegate_;
  mutable std::mutex stackMutex_;  // guards stack_ for items() from other threads
  std::vector<pal::Ref<MZRNavigationItem>> stack_;
  pal::Ref<pal::View> backgroundView_;
  pal::Ref<MZRNavigationBarContainerView> containerView_;
  pal::Ref<pal::Button> backButton_;
  pal::EdgeInsets spacing_{0, 20, 0, 20};
};
