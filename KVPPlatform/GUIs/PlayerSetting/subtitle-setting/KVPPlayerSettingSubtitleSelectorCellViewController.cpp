/*
 * Builds the subtitle selector cell in code and keeps its look in step with the data source.
 * loadView creates the controls, viewDidLoad styles them once, and viewWillAppear chooses between
 * the cascade button and the note that takes its place. The choice is also stored in the cell,
 * because the list can set the item again between appearances. The add button takes a separate
 * path: its action opens a file sheet, whose answer goes to the data source.
 */
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectorCellViewController.h"

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingWindow.h"

namespace {

// The selector's cell. The list gives its row to the cell again whenever it lays the row out, and the
// cascade cell then shows its button for a row that opens a page; while there is no subtitle to choose the
// button stays hidden all the same.
class SelectorCellView : public MZRNavigationExpandableItemView {
 public:
  using MZRNavigationExpandableItemView::MZRNavigationExpandableItemView;

  // Passing false only stops the hiding and does not show the button; viewWillAppear does that
  // itself right afterwards.
  void setNothingToChoose(bool value) {
    nothingToChoose_ = value;
    applyButtonVisibility();
  }
  void setItem(pal::Ref<MZRNavigationListItem> item) override {
    // The base goes first because it may show the button, which the second step then hides again.
    MZRNavigationExpandableItemView::setItem(std::move(item));
    applyButtonVisibility();
  }

 private:
  void applyButtonVisibility() {
    // Does nothing until a cascade button has been set, so the order of setup in loadView does not
    // matter here.
    if (pal::Button* button = cascadeButton(); button && nothingToChoose_) {
      button->setHidden(true);
    }
  }

  bool nothingToChoose_ = false;
};

}  // namespace

void KVPPlayerSettingSubtitleSelectorCellViewController::loadView() {
  // The frame is as wide as the navigation stack the root list opens (230) and as high as the
  // expanded cell (100).
  auto cell = std::make_shared<SelectorCellView>(pal::Rect(0, 0, 230, 100));
  auto title = pal::TextField::labelWithString("");
  title->setFrame({15, 68, 150, 20});
  title->setTextColor(pal::Color::whiteColor());
  title->setDrawsBackground(false);
  auto cascade = std::make_shared<MZRHoverButton>(pal::Rect(15, 18, 160, 28));
  auto add = std::make_shared<MZRHoverButton>(pal::Rect(185, 20, 24, 24));
  add->setTitle("");
  add->setTarget(shared_from_this());
  add->setAction(kAddAction);
  // Shares its place with the cascade button, as only one of the two shows at a time: 18 + 28 / 2
  // and 22 + 20 / 2 both give a centre line of 32, which the add button (20 + 24 / 2) shares.
  auto tips = pal::TextField::labelWithString("");
  tips->setFrame({15, 22, 160, 20});
  tips->setTextColor(pal::Color::whiteColor().withAlphaComponent(0.4));
  tips->setDrawsBackground(false);
  cell->addSubview(title);
  cell->addSubview(cascade);
  cell->addSubview(tips);
  cell->addSubview(add);
  // The base class works on the title and the button through these two; without the second,
  // SelectorCellView would find no button to hide.
  cell->setTextField(title);
  cell->setCascadeButton(cascade);
  // These members are weak: the cell owns its subviews, so the accessors return null before
  // loadView and once the cell is gone.
  addButton_ = add;
  noneSubtitleTips_ = tips;
  cascadeButton_ = cascade;
  setView(cell);
}

void KVPPlayerSettingSubtitleSelectorCellViewController::viewDidLoad() {
  using KVPPlayerSettingLayouts::colorWithHex;
  MZRNavigationExpandableItemViewController::viewDidLoad();
  if (auto cell = expandableItemView()) {
    cell->setExpandedHeight(100);
    cell->setCollapsedHeight(45);
    cell->setMonopolizeExpand(true);
    cell->expand();
  }
  if (MZRHoverButton* add = addButton()) {
    add->setFourStatusImages(
        {KVPBundleImage::imageNamed("btn_add_normal"), KVPBundleImage::imageNamed("btn_add_selected"),
         KVPBundleImage::imageNamed("btn_add_highlight"), KVPBundleImage::imageNamed("btn_add_normal")});
  }
  if (MZRHoverButton* cascade = cascadeButton()) {
    const pal::Color blue = colorWithHex("#0096FF");
    // One list serves both title and border, so text and frame change colour together in each of
    // the button's four states.
    const std::vector<std::optional<pal::Color>> colours = {
        pal::Color::whiteColor().withAlphaComponent(0.4), blue, blue.withAlphaComponent(0.6),
        KVPPlayerSettingLayouts::disabledControlTextColor()};
    cascade->setBorderWidth(1);
    cascade->setCornerRadius(4.0);
    std::vector<std::optional<pal::AttributeDictionary>> titles;
    for (const auto& colour : colours) {
      pal::AttributeDictionary attributes;
      attributes.foregroundColor = colour;
      titles.push_back(attributes);
    }
    cascade->setFourStatusTitleAttributes(titles);
    cascade->setFourStatusBorderColor(colours);
  }
  if (pal::TextField* tips = noneSubtitleTips()) {
    tips->setStringValue(KVPPlayerSettingLayouts::localized("no available subtitle"));
  }
}

void KVPPlayerSettingSubtitleSelectorCellViewController::viewWillAppear() {
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  // The names include the "no subtitle" entry, so one name means nothing to choose and two mean
  // one real subtitle. A missing data source counts as nothing to choose and is tested first,
  // before it would be dereferenced.
  const bool onlyNoSubtitle = !source || source->subtitleNames().size() < 2;
  if (pal::TextField* tips = noneSubtitleTips()) {
    tips->setHidden(!onlyNoSubtitle);
  }
  // The cell has to know as well, since hiding the button below would not last past the next
  // setItem.
  if (auto* cell = dynamic_cast<SelectorCellView*>(view().get())) {
    cell->setNothingToChoose(onlyNoSubtitle);
  }
  if (MZRHoverButton* cascade = cascadeButton()) {
    // Also brings the button back once subtitles have been added, which the cell's flag alone does
    // not do.
    cascade->setHidden(onlyNoSubtitle);
    cascade->setTitle(source ? source->currentSubtitleName() : std::string());
  }
}

void KVPPlayerSettingSubtitleSelectorCellViewController::clickAddSubtitleButton() {
  pal::Window* cellWindow = view()->window();
  // The cell sits in the panel window, whose parent is the player window. In any other window the
  // cast fails and the sheet is given a null window.
  auto* panelWindow = dynamic_cast<KVPPlayerSettingWindow*>(cellWindow);
  const pal::Ref<pal::Window> playerWindow = panelWindow ? panelWindow->parentWindow() : nullptr;
  const pal::Ref<KVPOpenPanel> panel = KVPOpenPanel::captionFileOpenPanel();
  // The handler keeps the cell, and so the data source, until the sheet answers: files chosen after the
  // panel closed are still added. It keeps the open panel too, which nothing else holds while the sheet
  // is up; the sheet drops the handler once it has answered.
  auto self =
      std::static_pointer_cast<KVPPlayerSettingSubtitleSelectorCellViewController>(shared_from_this());
  panel->beginMediaFileOpenPanelSheetModalForWindow(playerWindow.get(),
                                                    [self, panel](const std::vector<pal::URL>& urls) {
                                                      std::vector<std::string> paths;
                                                      // Keeps only file URLs, so two files and one other
                                                      // URL give two paths, sent in a single call. An
                                                      // empty answer, or one with no file URL, leaves the
                                                      // data source untouched.
                                                      for (const pal::URL& url : urls) {
                                                        if (url.isFileURL()) {
                                                          paths.push_back(url.path());
                                                        }
                                                      }
                                                      if (paths.empty()) {
                                                        return;
                                                      }
                                                      // Asked for when the sheet answers, not when the
                                                      // button is clicked, so the files go to the data
                                                      // source set at that time.
                                                      if (auto source = self->dataSource()) {
                                                        source->addSubtitleFiles(paths);
                                                      }
                                                    });
}

bool KVPPlayerSettingSubtitleSelectorCellViewController::performAction(std::string_view action,
                                                                       pal::Control&) {
  if (action != kAddAction) {
    return false;
  }
  clickAddSubtitleButton();
  return true;
}
