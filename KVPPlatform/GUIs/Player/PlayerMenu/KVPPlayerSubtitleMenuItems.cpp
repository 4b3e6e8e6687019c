/*
 * Lets the user pick, turn off or load subtitles. The switch row reads the player's subtitle list
 * and builds a submenu whose rows each carry their subtitle as a represented object; a chosen row
 * sends its action back to the switch row, which reads that object to decide what to do. The load
 * row opens a file panel and hands the chosen paths to the controller it finds once the panel
 * answers.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerSubtitleMenuItems.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuSupport.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/Subtitle/SubtitleAlert.h"
#include "pal/dispatch/DispatchQueue.h"

namespace support = KVPPlayerMenuSupport;

// ---- Subtitle Switch ----

void KVPPlayerSubtitleSwitchMenuItem::menuItemViewDidLoad() {
  KVPPlayerPlacedMenuItem::menuItemViewDidLoad();
  updateSubtitleState();
}

void KVPPlayerSubtitleSwitchMenuItem::updateSubtitleState() {
  const auto controller = support::playerController(*this);
  // No controller gives an empty list, so past the check below the controller is known to be
  // non-null.
  subtitleItems_ =
      controller ? PlayerSubtitle::subtitleItems(*controller) : std::vector<pal::Ref<ZNPSubtitleItem>>{};
  const auto& item = menuItem();
  const auto& view = menuItemView();
  if (subtitleItems_.empty()) {
    item->setEnabled(false);
    view->setEnable(false);
    // Drops the submenu of an earlier build, whose rows would still offer the old subtitles.
    item->setSubmenu(nullptr);
    return;
  }
  const auto current = PlayerSubtitle::currentSubtitleItem(*controller);
  auto submenu = pal::Menu::make();
  auto addRow = [&](const std::string& title, bool ticked, const pal::Value& choice) {
    auto row = pal::MenuItem::make("");
    // The target and the action name work together: the row calls back into this item, whose
    // performAction matches the name and passes the row on.
    row->setTarget(sharedFrom<pal::Object>());
    support::setRepresentedObject(row, choice);
    row->setActionName(kSwitchSubtitleAction);
    auto rowView = std::make_shared<KVPPlayerMenuItemView>(menuItemViewFrame());
    // The view is attached before its title is set because setTitle also titles the enclosing menu
    // item.
    KVPMenuAdditions::setView(row, rowView);
    rowView->setTitle(title);
    rowView->setSelected(ticked);
    submenu->addItem(row);
  };
  for (std::size_t i = 0; i < subtitleItems_.size(); ++i) {
    const auto& subtitle = subtitleItems_[i];
    // The tick compares identifiers, not pointers. With three subtitles and the second one
    // current, four rows are built and the second is ticked; with none current, the off row is.
    addRow(PlayerSubtitle::subtitleTitle(subtitle.get(), i),
           current && subtitle->identifier() == current->identifier(), pal::Value(subtitle));
  }
  addRow(support::localized("Subtitle None"), !current, pal::Value());
  KVPMenuAdditions::setDelegate(submenu, sharedFrom<pal::Object>());
  item->setEnabled(true);
  view->setEnable(true);
  item->setSubmenu(submenu);
}

void KVPPlayerSubtitleSwitchMenuItem::switchSubtitleAction(pal::MenuItem& sender) {
  const auto controller = support::playerController(*this);
  if (!controller) {
    return;
  }
  // The off row carries a null value, so finding no subtitle on the sender means turning subtitles
  // off.
  if (auto subtitle = support::representedObject(sender).asObject<ZNPSubtitleItem>()) {
    PlayerSubtitle::switchSubtitle(*controller, subtitle->identifier());
  } else {
    PlayerSubtitle::nonuseSubtitle(*controller);
  }
}

// ---- Subtitle Load ----

void KVPPlayerSubtitleLoadMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  const pal::Ref<KVPOpenPanel> panel = KVPOpenPanel::captionFileOpenPanel();
  // The handler holds the panel: nothing else keeps it while its sheet is up.
  panel->beginMediaFileOpenPanelSheetModalForWindow(
      support::playerWindow(*this),
      [panel, weak = pal::Weak<KVPPlayerSubtitleLoadMenuItem>(sharedFrom<KVPPlayerSubtitleLoadMenuItem>())](
          const std::vector<pal::URL>& urls) {
        std::vector<std::string> paths;
        for (const pal::URL& url : urls) {
          // URLs that are not files have no local path to load and are skipped.
          if (url.isFileURL()) {
            paths.push_back(url.path());
          }
        }
        // The row may be gone by the time the panel answers. In that case, or when no file path is
        // left, nothing is loaded.
        auto self = weak.lock();
        const auto controller = self ? support::playerController(*self) : nullptr;
        if (paths.empty() || !controller) {
          return;
        }
        PlayerSubtitle::loadSubtitleFiles(
            *controller, paths, [](bool, const std::vector<std::string>& unpaired) {
              if (unpaired.empty()) {
                return;
              }
              MZR_LOG_WARN("Not paired files:" +
                           pal::Value(pal::Array(unpaired.begin(), unpaired.end())).description());
              // The alert is queued to the main thread, where UI work belongs. It is raised once
              // per load, so five unpaired files give one log entry and one alert.
              pal::DispatchQueue::main()->async(
                  [] { SubtitleAlert::showNotPairedCaptionFileAlertSheetModalForWindow(nullptr, nullptr); });
            });
      });
}
