#pragma once
// pal::TableViewDataSource: what a table view asks of the object that supplies its rows.

#include <cstdint>

namespace pal {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual std::int64_t numberOfRowsInTableView(TableView& /*tableView*/) { return 0; }
};

}  // namespace pal
