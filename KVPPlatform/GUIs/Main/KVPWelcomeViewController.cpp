/*
 * Builds the start page in code and runs its animations. loadView creates the views and wires both
 * buttons to clickAddButton; viewDidLoad then fills in images and title colours and starts the
 * logo animation. The end of that animation drives the rest: playWaveAnimation swaps in the
 * looping wave, the add button gets its full image set and the open button fades in. Chosen files
 * leave through the delegate, which is held weakly. The callbacks hold the controller weakly too,
 * so it has to be owned by a shared pointer, as init makes it.
 */
#include "KVPPlatform/GUIs/Main/KVPWelcomeViewController.h"

#include <cmath>
#include <filesystem>

#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/AnimationContext.h"
#include "pal/ui/Layer.h"
#include "pal/ui/ViewAnimator.h"
#include "pal/ui/Window.h"

namespace {
// Where the animations play and the buttons sit: a box centred in the scene.
constexpr pal::Size kContainerSize{400, 300};
constexpr pal::Size kAddButtonSize{120, 120};
constexpr pal::Size kOpenButtonSize{220, 32};
constexpr double kOpenButtonGap = 8;
constexpr unsigned kFloating = pal::ViewMinXMargin | pal::ViewMaxXMargin | pal::ViewMinYMargin | pal::ViewMaxYMargin;

// A text that does not parse as a colour falls back to white. The alpha is applied afterwards, so
// it holds for the fallback as well.
pal::Color hexColor(const char* hex, double alpha = 1) {
  return Additionals::colorWithHexString(hex).value_or(pal::Color::whiteColor()).withAlphaComponent(alpha);
}
}  // namespace

pal::Ref<KVPWelcomeViewController> KVPWelcomeViewController::init() {
  return std::make_shared<KVPWelcomeViewController>();
}

void KVPWelcomeViewController::loadView() {
  const pal::Rect bounds{{0, 0}, kWindowMinSize};
  auto root = std::make_shared<pal::View>(bounds);
  root->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);

  backgroundImageView_ = std::make_shared<MZRImageView>(bounds);
  backgroundImageView_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  root->addSubview(backgroundImageView_);

  // For the 980 x 552 start size, x is (980 - 400) / 2 = 290 and y is (552 - 300) / 2 + 32 = 158.
  // The extra 32 is the open button's height, which moves the box off the exact centre to make
  // room for that button.
  const pal::Rect container{{std::round((bounds.size.width - kContainerSize.width) / 2),
                             std::round((bounds.size.height - kContainerSize.height) / 2 + kOpenButtonSize.height)},
                            kContainerSize};
  offsetContainerView_ = std::make_shared<pal::View>(container);
  offsetContainerView_->setAutoresizingMask(kFloating);
  root->addSubview(offsetContainerView_);

  // Centred on the container, whose middle is (490, 308), so the button starts at (430, 248). It
  // is a child of the root, not of the container, so both need the same floating mask to stay
  // aligned when the window is resized.
  addButton_ = std::make_shared<MZRHoverButton>(
      pal::Rect{{container.midX() - kAddButtonSize.width / 2, container.midY() - kAddButtonSize.height / 2},
                kAddButtonSize});
  addButton_->setAutoresizingMask(kFloating);
  addButton_->setBordered(false);
  addButton_->setImage(KVPBundleImage::imageNamed("img_add_normal"));
  root->addSubview(addButton_);

  // Spans y 118 to 150, which leaves the gap of 8 before the container begins at 158.
  openButton_ = std::make_shared<MZRHoverButton>(
      pal::Rect{{container.midX() - kOpenButtonSize.width / 2, container.minY() - kOpenButtonSize.height - kOpenButtonGap},
                kOpenButtonSize});
  openButton_->setAutoresizingMask(kFloating);
  openButton_->setBordered(false);
  openButton_->setTitle(pal::Bundle::mainBundle()->localizedString("Open File", "", ""));
  root->addSubview(openButton_);

  logoImageView_ = std::make_shared<MZRImageView>();
  logoImageView_->setAutoresizingMask(pal::ViewMinXMargin | pal::ViewMinYMargin);
  root->addSubview(logoImageView_);

  std::weak_ptr<KVPWelcomeViewController> weak = sharedFrom<KVPWelcomeViewController>();
  for (const auto& button : {addButton_, openButton_}) {
    // The button keeps this handler and the controller keeps the button, so a strong capture would
    // be a cycle that frees neither.
    button->setActionHandler([weak](pal::Control&) {
      if (auto self = weak.lock()) {
        self->clickAddButton();
      }
    });
  }
  setView(root);
}

void KVPWelcomeViewController::viewDidLoad() {
  const pal::Ref<pal::View>& root = view();
  backgroundImageView_->setImage(KVPBundleImage::imageNamed(kBackgroundImageName));
  backgroundImageView_->setContentsGravity(std::string(kMZRImageViewGravityResizeAspectFill));

  // The open button waits, invisible, for the logo animation (which may end at once when there is none).
  openButton_->setWantsLayer(true);
  // Must come before playLogoAnimation. Its completion fades the button in, and setting zero after
  // that would hide the button again.
  openButton_->layer()->setOpacity(0);
  playLogoAnimation();

  // Without the image the view keeps its empty frame. With a logo of 100 x 30 in the 980 x 552
  // root, the origin is (980 - 100 - 12, 552 - 30 - 12) = (868, 510). The flexible minimum margins
  // set in loadView then keep the 12 points to the corner.
  if (auto logo = KVPBundleImage::imageNamed(kLogoImageName)) {
    const pal::Size size{static_cast<double>(logo->width()), static_cast<double>(logo->height())};
    const pal::Rect bounds = root->bounds();
    logoImageView_->setFrame(pal::Rect{
        {bounds.maxX() - size.width - kLogoMargin, bounds.maxY() - size.height - kLogoMargin}, size});
    logoImageView_->setImage(std::move(logo));
  }

  const auto coloured = [](const pal::Color& colour) {
    pal::AttributeDictionary attributes;
    attributes.foregroundColor = colour;
    return attributes;
  };
  openButton_->setFourStatusTitleAttributes({
      coloured(pal::Color::whiteColor().withAlphaComponent(0.7)),
      coloured(hexColor("#0096FF")),
      coloured(hexColor("#0096FF", 0.6)),
      coloured(pal::Color::grayColor()),
  });
}

void KVPWelcomeViewController::viewDidAppear() {
  pal::Window* window = view()->window();
  if (!window) {
    return;
  }
  window->setMinSize(kWindowMinSize);
  const pal::Size size = window->contentSize();
  if (size.width < kWindowMinSize.width || size.height < kWindowMinSize.height) {
    window->setContentSize(kWindowMinSize);
  }
}

// Asks for the window only once the view is loaded. With no window yet, the plain name is used, as
// on a screen with scale 1; the result is empty when the bundle has no such file.
std::optional<std::string> KVPWelcomeViewController::animationFilePathNamed(const std::string& name) {
  const pal::Window* window = isViewLoaded() ? view()->window() : nullptr;
  const std::string file = window && window->backingScaleFactor() > 1.0 ? name + "@2x" : name;
  const auto path = pal::Bundle::mainBundle()->pathForResource(file, "json");
  if (!path) {
    return std::nullopt;
  }
  return path->string();
}

std::optional<std::string> KVPWelcomeViewController::waveAnimationFilePath() const {
  const auto path =
      pal::Bundle::mainBundle()->resourcePath() / kAnimationFolder / kWaveAnimationFolder / "data.json";
  // The overload with an error code reports a failed lookup as false instead of throwing, so a
  // missing or unreadable path ends as "no file".
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::nullopt;
  }
  return path.string();
}

// Keeps the animation's own size, centres it across the container and puts it at the top edge. For
// a 200 x 100 animation in the 400 x 300 box, x is 100 and y is 200, or 0 when the container is
// flipped and y grows downwards.
void KVPWelcomeViewController::placeAnimationView(pal::VectorAnimationView& animation) const {
  animation.setAutoresizingMask(kFloating);
  const pal::Rect bounds = offsetContainerView_->bounds();
  const pal::Size size = animation.frame().size;
  const double x = bounds.origin.x + bounds.size.width / 2 - size.width / 2;
  const double y = offsetContainerView_->isFlipped() ? bounds.origin.y
                                                     : bounds.origin.y + bounds.size.height - size.height;
  animation.setFrame(pal::Rect{{std::round(x), std::round(y)}, size});
}

void KVPWelcomeViewController::playLogoAnimation() {
  logoAnimtionView_ = pal::VectorAnimationView::animationFromFile(animationFilePathNamed(kLogoAnimationName));
  logoAnimtionView_->setContentMode(pal::VectorAnimationView::ContentMode::AspectFit);
  placeAnimationView(*logoAnimtionView_);
  offsetContainerView_->addSubview(logoAnimtionView_, pal::WindowOrderingMode::Below, nullptr);
  std::weak_ptr<KVPWelcomeViewController> weak = sharedFrom<KVPWelcomeViewController>();
  // The animation view belongs to the controller, so its completion holds the controller weakly
  // and does nothing once the page is gone.
  logoAnimtionView_->playWithCompletion([weak](bool) {
    auto self = weak.lock();
    if (!self) {
      return;
    }
    self->playWaveAnimation();
    self->updateAddButtonImage();
    pal::ViewAnimator(self->openButton_).setAlphaValue(1.0);
  });
}

void KVPWelcomeViewController::playWaveAnimation() {
  waveAnimtionView_ = pal::VectorAnimationView::animationFromFile(waveAnimationFilePath());
  placeAnimationView(*waveAnimtionView_);
  // Only the view tree lets go of the logo animation here. The field still refers to it, so the
  // view outlives this removal, which happens inside its own completion.
  if (logoAnimtionView_) {
    logoAnimtionView_->removeFromSuperview();
  }
  offsetContainerView_->addSubview(waveAnimtionView_, pal::WindowOrderingMode::Below, nullptr);
  waveAnimtionView_->setLoopAnimation(true);
  waveAnimtionView_->playWithCompletion([](bool) {});
}

void KVPWelcomeViewController::updateAddButtonImage() {
  addButton_->setFourStatusImages({KVPBundleImage::imageNamed("img_add_normal"),
                                   KVPBundleImage::imageNamed("img_add_hover"),
                                   KVPBundleImage::imageNamed("img_add_highlight"),
                                   KVPBundleImage::imageNamed("img_add_normal")});
}

void KVPWelcomeViewController::clickAddButton() {
  auto panel = KVPOpenPanel::mediaFileOpenPanel();
  // The delegate is taken when the panel opens and held until the handler goes; one set later does
  // not receive this choice. The controller is held weakly, and the panel is captured so that it
  // lives as long as its handler.
  auto delegate = delegate_.lock();
  std::weak_ptr<KVPWelcomeViewController> weak = sharedFrom<KVPWelcomeViewController>();
  panel->beginMediaFileOpenPanelSheetModalForWindow(
      view()->window(), [weak, delegate, panel](const std::vector<pal::URL>& urls) {
        auto self = weak.lock();
        if (self && delegate) {
          delegate->welcomeViewControllerDidSelectFiles(*self, urls);
        }
      });
}
