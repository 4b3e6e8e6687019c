#pragma once
// KVPPlayerControlFieldViewController: builds the control bar: the bar view with a rounded, dark,
// translucent background and the layout that fills it with control elements. A mouse-up on the bar's
// background that ends outside the player content view hides the scene's controls. Main thread only.

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldView.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "KVPView/View/MZRColoredView.h"
#include "pal/ui/ViewController.h"

class KVPPlayerControlFieldViewController : public pal::ViewController {
 public:
  // The bar's size before a layout mode gives it one.
  static constexpr pal::Size kInitialSize{480, 50};

  // Keeps the context weakly.
  static pal::Ref<KVPPlayerControlFieldViewController> initWithPlayerContext(
      const pal::Ref<KVPPlayerContext>& context);
  explicit KVPPlayerControlFieldViewController(const pal::Ref<KVPPlayerContext>& context);

  // The bar view with its background view filling it.
  void loadView() override;
  // Report parent name, rounded background, the translucent backdrop and the layout, in that order.
  void viewDidLoad() override;
  void mouseUp(const pal::Event& event) override;
  // The bar's superview: events the controller leaves climb on from there.
  pal::Responder* nextResponder() const override;

  // The bar view (loaded when needed).
  pal::Ref<KVPPlayerControlFieldView> fieldView();
  pal::Ref<MZRColoredView> backgroudView() const { return backgroudView_.lock(); }
  pal::Ref<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }

  std::string className() const override { return "KVPPlayerControlFieldViewController"; }

 private:
  std::weak_ptr<KVPPlayerContext> playerContext_;
  pal::Weak<MZRColoredView> backgroudView_;
  pal::Weak<KVPPlayerControlFieldView> fieldView_;
};
