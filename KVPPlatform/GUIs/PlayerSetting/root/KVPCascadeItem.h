/*
 * Stores what a row shows and opens as a shared object. KVPCascadeItemView copies the title and
 * image out when it is given the item, while the root controller reads the page at each click. The
 * setters only store, so a row already on screen keeps its old title and icon until it is given
 * the item again.
 */
#pragma once
// KVPCascadeItem: one row of the effects panel's root list: a title, an icon and the page the row opens.

#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/Image.h"
#include "pal/ui/ViewController.h"

class KVPCascadeItem : public pal::Object {
 public:
  KVPCascadeItem() : KVPCascadeItem("", nullptr) {}
  KVPCascadeItem(std::string title,
                 pal::Ref<pal::Image> image,
                 pal::Ref<pal::ViewController> content = nullptr)
      : title_(std::move(title)), image_(std::move(image)), contentViewController_(std::move(content)) {}

  static pal::Ref<KVPCascadeItem> cascadeItemWithTitle(std::string title,
                                                       pal::Ref<pal::Image> image,
                                                       pal::Ref<pal::ViewController> content = nullptr) {
    return std::make_shared<KVPCascadeItem>(std::move(title), std::move(image), std::move(content));
  }

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const pal::Ref<pal::Image>& image() const { return image_; }
  void setImage(pal::Ref<pal::Image> image) { image_ = std::move(image); }
  // Null for a row that opens nothing: the row view then shows no arrow and the root controller
  // ignores the click.
  const pal::Ref<pal::ViewController>& contentViewController() const { return contentViewController_; }
  void setContentViewController(pal::Ref<pal::ViewController> controller) {
    contentViewController_ = std::move(controller);
  }

  std::string className() const override { return "KVPCascadeItem"; }

 private:
  std::string title_;
  pal::Ref<pal::Image> image_;
  pal::Ref<pal::ViewController> contentViewController_;
};
