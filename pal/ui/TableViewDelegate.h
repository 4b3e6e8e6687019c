#pragma once
// pal::TableViewDelegate: the views and heights of a view-based table's rows. Every operation is optional;
// the defaults answer "not implemented" (nullptr or no value), and the table then uses its own.
// Selection changes are not sent here: interested objects observe kTableViewSelectionDidChangeNotification.

#include <cstdint>
#include <optional>

#include "pal/foundation/Object.h"

namespace pal {

class TableColumn;
class TableRowView;
class TableView;
class View;

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual Ref<TableRowView> rowViewForRow(TableView& /*tableView*/, std::int64_t /*row*/) { return nullptr; }
  virtual Ref<View> viewForTableColumn(TableView& /*tableView*/,
                                       TableColumn* /*column*/,
                                       std::int64_t /*row*/) {
    return nullptr;
  }
  virtual std::optional<double> heightOfRow(TableView& /*tableView*/, std::int64_t /*row*/) {
    return std::nullopt;
  }
};

}  // namespace pal
