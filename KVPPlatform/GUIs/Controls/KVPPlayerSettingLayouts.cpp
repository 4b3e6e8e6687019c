/*
 * Builds the effects panel's two kinds of list cell in code and supplies the panel's colours. Each
 * cell function lays out its subviews in a shared cell size, registers them with the cell, and
 * returns the cell inside a controller that presents it as its view.
 */
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"

#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPView/Category/ColorAdditionals.h"
#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/Navigation/MZRNavigationCascadeItemView.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Font.h"
#include "pal/ui/TextField.h"

namespace KVPPlayerSettingLayouts {

namespace {

const pal::Rect kCellFrame{0, 0, 230, 45};

// Starts with no text, and draws no background so that the cell behind it shows through.
pal::Ref<pal::TextField> makeLabel(pal::Rect frame, double fontSize, pal::Color color) {
  auto label = pal::TextField::labelWithString("");
  label->setFrame(frame);
  label->setFont(pal::Font::systemFont(fontSize));
  label->setTextColor(color);
  label->setDrawsBackground(false);
  return label;
}

// A controller whose view is the given cell, already in place (no layout resource to load).
class PreparedCellController : public MZRNavigationListItemViewController {
 public:
  explicit PreparedCellController(pal::Ref<MZRNavigationListItemView> cell) : cell_(std::move(cell)) {}
  // Hands over the cell built beforehand. The controller holds it strongly, so it stays alive
  // until the view is asked for.
  void loadView() override { setView(cell_); }
  // Reports the base class's name, so this private subclass does not show up by name.
  std::string className() const override { return "MZRNavigationListItemViewController"; }

 private:
  pal::Ref<MZRNavigationListItemView> cell_;
};

}  // namespace

pal::Ref<MZRNavigationListItemViewController> makeListItemCell() {
  auto cell = std::make_shared<MZRNavigationListItemView>(kCellFrame);
  cell->setIdentifier(kListItemCellLayoutName);
  auto title = makeLabel({15, 12, 175, 20}, 13, pal::Color::whiteColor());
  cell->addSubview(title);
  // Both calls are needed: addSubview puts the label into the view tree, while setTextField tells
  // the cell which label is its title.
  cell->setTextField(title);
  return std::make_shared<PreparedCellController>(cell);
}

pal::Ref<MZRNavigationListItemViewController> makeCascadeItemCell() {
  auto cell = std::make_shared<MZRNavigationCascadeItemView>(kCellFrame);
  cell->setIdentifier(kCascadeItemCellLayoutName);
  // The columns share the 230 width without overlapping: title 15 to 110, tips 110 to 195, arrow
  // 200 to 216. Widening one means moving its neighbours.
  auto title = makeLabel({15, 12, 95, 20}, 13, pal::Color::whiteColor());
  auto tips = makeLabel({110, 12, 85, 20}, 12, pal::Color::whiteColor().withAlphaComponent(0.6));
  tips->setAlignment(pal::TextAlignment::Right);
  auto arrow = std::make_shared<MZRHoverButton>(pal::Rect(200, 14, 16, 16));
  arrow->setTitle("");
  // The root list's arrow: drawn by its images alone (normal, hover, pressed, disabled).
  arrow->setBordered(false);
  arrow->setButtonType(pal::ButtonType::MomentaryChange);
  auto hover = KVPBundleImage::imageNamed("ico_settings_arrow_hover");
  auto normal = KVPBundleImage::imageNamed("ico_settings_arrow_normal");
  arrow->setFourStatusImages({hover, hover, normal, normal});
  cell->addSubview(title);
  cell->addSubview(tips);
  cell->addSubview(arrow);
  cell->setTextField(title);
  cell->setTipsField(tips);
  cell->setCascadeButton(arrow);
  return std::make_shared<PreparedCellController>(cell);
}

pal::Color colorWithHex(std::string_view hex) {
  // Text that cannot be read as a colour gives black instead of an error, so a mistyped constant
  // shows up as a black area.
  return Additionals::colorWithHexString(hex).value_or(pal::Color::blackColor());
}

pal::Color pageBackgroundColor() {
  // Red 31, green 35, blue 38: a very dark grey.
  return colorWithHex("#1F2326");
}

pal::Color itemHighlightColor() {
  // Mostly transparent, so it lightens what lies beneath: over the page background it comes to
  // about (49, 53, 55).
  return pal::Color::whiteColor().withAlphaComponent(0.08);
}

pal::Color disabledControlTextColor() {
  // Being translucent, the result depends on the background; over white it is a light grey of
  // about 191 in each channel.
  return pal::Color::blackColor().withAlphaComponent(0.25);
}

}  // namespace KVPPlayerSettingLayouts
