/*
 * Holds plain row data that the list controller reads when it builds a row. The setters only
 * store, without telling a cell or a table, so a change made after a row is shown appears once the
 * cell is given the item again. Two fields steer the table: a set itemView is used as the row's
 * cell, and otherwise the presence of contentViewController picks the cascade cell over the plain
 * one.
 */
#pragma once
// MZRNavigationListItem: the model of one row of a navigation list: title, image, value text, an optional
// page to open (content view controller) and an optional prepared cell used instead of a table-made one.

#include <optional>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/AttributeDictionary.h"
#include "pal/ui/AttributedString.h"
#include "pal/ui/Image.h"
#include "pal/ui/TableCellView.h"
#include "pal/ui/View.h"
#include "pal/ui/ViewController.h"

class MZRNavigationListItem : public pal::Object {
 public:
  // Passes an empty string, not std::nullopt, so title() holds a value and attributedTitle()
  // returns an empty attributed string instead of none.
  MZRNavigationListItem() : MZRNavigationListItem(std::string()) {}
  explicit MZRNavigationListItem(std::optional<std::string> title,
                                 pal::Ref<pal::ViewController> contentViewController = nullptr);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const pal::Ref<pal::Image>& imgae() const { return imgae_; }
  void setImgae(pal::Ref<pal::Image> image) { imgae_ = std::move(image); }
  const pal::Ref<pal::View>& control() const { return control_; }
  void setControl(pal::Ref<pal::View> control) { control_ = std::move(control); }
  const std::optional<std::string>& valueString() const { return valueString_; }
  void setValueString(std::optional<std::string> value) { valueString_ = std::move(value); }
  const pal::Ref<pal::ViewController>& contentViewController() const { return contentViewController_; }
  void setContentViewController(pal::Ref<pal::ViewController> controller) {
    contentViewController_ = std::move(controller);
  }
  const pal::Ref<pal::TableCellView>& itemView() const { return itemView_; }
  // A view has one superview at a time, so a prepared cell must not be shared between items shown
  // together.
  void setItemView(pal::Ref<pal::TableCellView> view) { itemView_ = std::move(view); }
  const pal::AttributeDictionary& titleAttributes() const { return titleAttributes_; }
  // Replaces the whole dictionary, including the font and colour the constructor set; to alter one
  // attribute, change a copy of titleAttributes() and pass it back.
  void setTitleAttributes(pal::AttributeDictionary attributes) { titleAttributes_ = std::move(attributes); }
  const pal::AttributeDictionary& valueAttributes() const { return valueAttributes_; }
  void setValueAttributes(pal::AttributeDictionary attributes) { valueAttributes_ = std::move(attributes); }

  // The title with titleAttributes; no value without a title.
  std::optional<pal::AttributedString> attributedTitle() const;
  // The value string with valueAttributes; no value without one.
  std::optional<pal::AttributedString> attributedValue() const;

  std::string className() const override { return "MZRNavigationListItem"; }

 private:
  bool enabled_ = true;
  std::optional<std::string> title_;
  pal::Ref<pal::Image> imgae_;
  pal::Ref<pal::View> control_;
  std::optional<std::string> valueString_;
  pal::Ref<pal::ViewController> contentViewController_;
  pal::Ref<pal::TableCellView> itemView_;
  pal::AttributeDictionary titleAttributes_;
  pal::AttributeDictionary valueAttributes_;
};
