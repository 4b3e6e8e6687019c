/*
 * Assembles the control bar and ties it into the responder chain. loadView builds the bar and its
 * background; viewDidLoad then adds the report name, the backdrop and the layout, which needs both
 * the finished bar and the player context. Events the bar does not handle come to this controller
 * and go on to the bar's superview.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldViewController.h"

#include "KVPEngine/DataReport/MZRDataReportResponder.h"

namespace {

// The bar keeps its size and follows nothing of its superview; every resize of the scene still sets its
// frame, which re-places it from its anchor.
constexpr unsigned kBarAutoresizing =
    pal::ViewMinXMargin | pal::ViewMaxXMargin | pal::ViewMinYMargin | pal::ViewMaxYMargin;
constexpr unsigned kFillAutoresizing = pal::ViewWidthSizable | pal::ViewHeightSizable;
// Shared by the background and its backdrop, so that their corners coincide.
constexpr double kCornerRadius = 4.0;

}  // namespace

pal::Ref<KVPPlayerControlFieldViewController> KVPPlayerControlFieldViewController::initWithPlayerContext(
    const pal::Ref<KVPPlayerContext>& context) {
  return std::make_shared<KVPPlayerControlFieldViewController>(context);
}

KVPPlayerControlFieldViewController::KVPPlayerControlFieldViewController(
    const pal::Ref<KVPPlayerContext>& context)
    : playerContext_(context) {}

void KVPPlayerControlFieldViewController::loadView() {
  auto bar = std::make_shared<KVPPlayerControlFieldView>(pal::Rect({0, 0}, kInitialSize));
  bar->setAutoresizingMask(kBarAutoresizing);
  // Puts this controller after the bar in the responder chain, which is how the bar's unhandled
  // mouse events get to mouseUp.
  bar->setViewControllerResponder(sharedFrom<pal::Responder>());
  auto background = std::make_shared<MZRColoredView>(bar->bounds());
  background->setAutoresizingMask(kFillAutoresizing);
  bar->addSubview(background);
  backgroudView_ = background;
  fieldView_ = bar;
  setView(bar);
}

void KVPPlayerControlFieldViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  const pal::Ref<pal::View>& bar = view();
  MZRDataReportResponder::setDataReportActionParentName(bar, std::string("播控区"));
  auto background = backgroudView();
  if (background) {
    background->setCornerRadius(kCornerRadius);
    // A dark, translucent backdrop under everything else on the background.
    auto backdrop = std::make_shared<MZRColoredView>(bar->frame());
    backdrop->setAutoresizingMask(kFillAutoresizing);
    backdrop->setBackgroundColor(pal::Color::deviceWhite(0.08, 0.85));
    backdrop->setCornerRadius(kCornerRadius);
    background->addSubview(backdrop, pal::WindowOrderingMode::Below, nullptr);
  }
  if (auto field = fieldView()) {
    // Set only now, so frame changes before this point run without a layout; the bar checks for a
    // null one.
    field->setLayout(std::make_shared<KVPPlayerControlLayout>(bar, playerContext()));
  }
}

pal::Ref<KVPPlayerControlFieldView> KVPPlayerControlFieldViewController::fieldView() {
  // Called for its effect: it loads the view if needed, and loadView is what fills fieldView_.
  view();
  return fieldView_.lock();
}

void KVPPlayerControlFieldViewController::mouseUp(const pal::Event& event) {
  const auto context = playerContext();
  const auto content = context ? context->playerContentView() : nullptr;
  // Nothing to do once the context has gone or while it has no content view.
  if (!content) {
    return;
  }
  // The null view stands for window coordinates, in which the event gives its location.
  const pal::Point point = content->convertPointFromView(event.locationInWindow(), nullptr);
  if (!content->frame().containsPoint(point)) {
    context->focusActiveChanged(false);
  }
}

pal::Responder* KVPPlayerControlFieldViewController::nextResponder() const {
  // Reads the weak field rather than fieldView(), so that walking the responder chain never loads
  // the view. The answer skips the bar, whose own next responder is this controller; returning it
  // would make the chain circle forever.
  const auto field = fieldView_.lock();
  return field ? field->superview() : nullptr;
}
