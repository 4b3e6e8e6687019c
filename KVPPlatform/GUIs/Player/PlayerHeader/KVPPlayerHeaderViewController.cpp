/*
 * Builds the title bar in code and keeps its text in step with the player. The constructor loads
 * the extensions, loadView makes the background and the label, and viewDidLoad adds the extension
 * views and subscribes to the player's load messages. A load message is passed on to the main
 * thread, where the current item's title is read and handed through setTitle to the label. The
 * player controller is remembered weakly, so that the destructor can end the subscription without
 * having kept the player alive.
 */
#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderViewController.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/MZRPlayerWindowPinExtension.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "pal/dispatch/MainThread.h"

KVPPlayerHeaderViewController::KVPPlayerHeaderViewController(
    const std::shared_ptr<KVPPlayerContext>& playerContext,
    const pal::Bundle& bundle)
    : playerContext_(playerContext) {
  // The system's own extension classes are registered before the resource is read.
  MZRPlayerWindowPinExtension::pinExtensionClass();
  extensions_ =
      MZRPlayerWindowExtension::loadExtensionsFromPlist(kExtensionResourceName, playerContext, bundle)
          .value_or(std::vector<pal::Ref<MZRPlayerWindowExtension>>{});
}

KVPPlayerHeaderViewController::~KVPPlayerHeaderViewController() {
  // The lock fails when the player controller has gone first, and then there is nothing to
  // unsubscribe from. The raw pointer is passed because no shared pointer to this object can be
  // had during destruction.
  if (auto controller = monitoredController_.lock()) {
    controller->removeMonitor(this, ZNPPlayerMediaLoaderComponentKey);
  }
}

void KVPPlayerHeaderViewController::loadView() {
  const pal::Rect bounds{0, 0, kDefaultWidth, kHeight};
  auto view = std::make_shared<pal::View>(bounds);
  backgroundView_ = std::make_shared<KVPPlayerHeaderBackgroundView>(bounds);
  backgroundView_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  // Added before the label, so that the label is drawn over it.
  view->addSubview(backgroundView_);
  // The label leaves room for the extensions at both ends, so that a centred title stays centred.
  constexpr double kTitleInset = 80;
  // As built, the label runs from x = 80 to 900, 820 wide. Only its width and height are flexible,
  // so both 80-point margins stay as the bar is stretched.
  titleTextField_ = std::make_shared<KVPPlayerHeaderTitleField>(
      pal::Rect{kTitleInset, 0, kDefaultWidth - 2 * kTitleInset, kHeight});
  titleTextField_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  view->addSubview(titleTextField_);
  setView(view);
}

void KVPPlayerHeaderViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  MZRDataReportResponder::setDataReportActionParentName(view(), std::string(kReportParentName));
  if (auto context = playerContext()) {
    if (auto manager = context->playerManager()) {
      if (const auto& controller = manager->playerController()) {
        // Subscribing waits until here because sharedFrom needs an object that a shared pointer
        // already owns, which is not yet so in the constructor.
        controller->addMonitor(sharedFrom<KVPPlayerHeaderViewController>(), ZNPPlayerMediaLoaderComponentKey);
        monitoredController_ = controller;
      }
    }
  }
  backgroundView_->setPatternImage(KVPBundleImage::imageNamed(kBackgroundImageName));
  for (const auto& extension : extensions_) {
    // An extension may have no view, as the base class has none; it then stays in the list but
    // adds nothing to the bar.
    if (pal::Ref<pal::View> entry = extension->entryView()) {
      entry->setAutoresizingMask(pal::ViewMinXMargin | pal::ViewMinYMargin);
      view()->addSubview(entry);
    }
  }
  layoutExtensionViews();
}

void KVPPlayerHeaderViewController::setTitle(const std::optional<std::string>& title) {
  pal::ViewController::setTitle(title.value_or(""));
  view();  // the label exists once the view has loaded
  titleTextField_->setAttributedTitle(titleAttributes(title.value_or("")));
}

KVPPlayerHeaderTitleField::Title KVPPlayerHeaderViewController::titleAttributes(const std::string& title) {
  pal::TextAttributes attributes;
  attributes.font = pal::Font::systemFont(kTitleFontSize);
  attributes.foregroundColor = pal::Color::whiteColor();
  attributes.paragraphStyle.alignment = pal::TextAlignment::Center;
  attributes.paragraphStyle.lineBreakMode = pal::LineBreakMode::ByTruncatingTail;
  KVPPlayerHeaderTitleField::Title result;
  result.text = pal::AttributedString(title, attributes);
  // The offset's y points upwards, so -2 drops the shadow below the text, and 2 moves it to the
  // right.
  result.shadow = {pal::Color::darkGrayColor(), 4.0, pal::Size{2.0, -2.0}};
  result.baselineOffset = 5;
  return result;
}

// x is the left edge of the last view placed and starts at the bar's right edge. With a bar 980 by
// 40, entries of 24 by 24 and spacing of 8 by 8, the first view lands at x = 980 - 8 - 24 = 948
// and the second at 916, both at y = 40 - 8 - 24 = 8, measured from the bottom.
void KVPPlayerHeaderViewController::layoutExtensionViews() {
  const pal::Rect bounds = view()->bounds();
  double x = bounds.origin.x + bounds.size.width;
  for (const auto& extension : extensions_) {
    pal::Ref<pal::View> entry = extension->entryView();
    // A view inside another parent must not be moved, since the frame worked out here is in the
    // bar's coordinates. This also passes over views brought in by setExtensions that were not
    // added to the bar.
    if (!entry || entry->superview() != view().get() || entry->isHidden()) {
      continue;
    }
    const pal::Size size = extension->entrySize();
    const pal::Size spacing = extension->spacing();
    x -= spacing.width;
    x -= size.width;
    entry->setFrame(
        {x, bounds.origin.y + bounds.size.height - spacing.height - size.height, size.width, size.height});
  }
}

void KVPPlayerHeaderViewController::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                         const ZNPPlayerActor&) {
  if (message.actionType() != ZNPPlayerLoadMediaActionType) {
    return;
  }
  // The message itself is not carried over: the title is looked up when the main thread runs this,
  // so it belongs to the item that is current then.
  pal::MainThread::run(sharedFrom<KVPPlayerHeaderViewController>(),
                       [](KVPPlayerHeaderViewController& self) { self.showCurrentEntryTitle(); });
}

void KVPPlayerHeaderViewController::showCurrentEntryTitle() {
  auto context = playerContext();
  auto manager = context ? context->playerManager() : nullptr;
  auto item = manager ? manager->currentPlayerItem() : nullptr;
  // With no context, manager or item the label is emptied, so the former entry's title does not
  // linger.
  setTitle(item ? std::optional<std::string>(item->title()) : std::nullopt);
}
