#pragma once
// MZRNavigationItem: what the navigation bar shows for one page: its title (as a text layer made once) and
// an optional view at the bar's right end.

#include <optional>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/AttributeDictionary.h"
#include "pal/ui/TextLayer.h"
#include "pal/ui/View.h"

class MZRNavigationItem : public pal::Object {
 public:
  MZRNavigationItem() : MZRNavigationItem(std::string()) {}
  // Defaults: system font 14 pt, white 234/255.
  explicit MZRNavigationItem(std::optional<std::string> title);

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const pal::AttributeDictionary& titleAttributes() const { return titleAttributes_; }
  void setTitleAttributes(pal::AttributeDictionary attributes) { titleAttributes_ = std::move(attributes); }
  const pal::Ref<pal::View>& rightBarView() const { return rightBarView_; }
  void setRightBarView(pal::Ref<pal::View> view) { rightBarView_ = std::move(view); }

  // Made on first access from the title and attributes of that moment, at its preferred size; later
  // changes of either do not rebuild it.
  const pal::Ref<pal::TextLayer>& titleLayer();
  void setTitleLayer(pal::Ref<pal::TextLayer> layer) { titleLayer_ = std::move(layer); }

  std::string className() const override { return "MZRNavigationItem"; }

 private:
  std::optional<std::string> title_;
  pal::AttributeDictionary titleAttributes_;
  pal::Ref<pal::TextLayer> titleLayer_;
  pal::Ref<pal::View> rightBarView_;
};
