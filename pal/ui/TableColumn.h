#pragma once
// pal::TableColumn: one column of a table view: an identifier and a width.

#include <string>

#include "pal/foundation/Object.h"

namespace pal {

class TableColumn : public Object {
 public:
  explicit TableColumn(std::string identifier = {}, double width = 100)
      : identifier_(std::move(identifier)), width_(width) {}

  const std::string& identifier() const { return identifier_; }
  double width() const { return width_; }
  void setWidth(double width) { width_ = width < 0 ? 0 : width; }

  std::string className() const override { return "pal::TableColumn"; }

 private:
  std::string identifier_;
  double width_;
};

}  // namespace pal
