#pragma once
// MZRTabbarItem: one tab of a tab bar: a title with its text attributes, an optional background colour
// and the kind of view that shows it. An item belongs to at most one bar (a weak back-reference).

#include <cfloat>
#include <functional>
#include <optional>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/AttributedString.h"
#include "pal/ui/Color.h"
#include "pal/ui/View.h"

class MZRTabbar;

class MZRTabbarItem : public pal::Object {
 public:
  // Makes the view that shows an item; an empty factory stands for the plain MZRTabbarItemView. The bar
  // refuses a view that is not an MZRTabbarItemView.
  using ViewFactory = std::function<pal::Ref<pal::View>()>;
  // The content size before the title has been measured.
  static constexpr pal::Size kContentDefaultSize{DBL_MAX, DBL_MAX};

  static pal::Ref<MZRTabbarItem> make(std::string title, pal::TextAttributes attributes = {});
  MZRTabbarItem(std::string title, pal::TextAttributes attributes);

  const std::string& title() const { return title_; }
  const pal::TextAttributes& attributes() const { return attributes_; }

  // The measured size of the title (measured once, on the first read; zero without a title).
  pal::Size contentSize();
  void setContentSize(pal::Size size) { contentSize_ = size; }

  bool isFixed() const { return fixed_; }
  void setFixed(bool fixed) { fixed_ = fixed; }

  // Both throw pal::InternalInconsistencyException while the item belongs to a bar.
  const ViewFactory& viewClass() const { return viewClass_; }
  void setViewClass(ViewFactory factory);
  const std::optional<pal::Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<pal::Color> color);

  pal::Ref<MZRTabbar> tabbar() const { return tabbar_.lock(); }
  // For the bar.
  void setTabbar(const pal::Ref<MZRTabbar>& tabbar) { tabbar_ = tabbar; }
  // Leaves the bar it belongs to, if any.
  void removeFromTabbar();

  std::string className() const override { return "MZRTabbarItem"; }

 private:
  void refuseWhileInTabbar(const char* operation) const;

  std::string title_;
  pal::TextAttributes attributes_;
  pal::Size contentSize_ = kContentDefaultSize;
  bool fixed_ = false;
  ViewFactory viewClass_;
  std::optional<pal::Color> backgroundColor_;
  pal::Weak<MZRTabbar> tabbar_;
};
