#pragma once
// MZRMatrixViewDelegate: gives a matrix view the view of each item and hears its selection and double
// clicks. viewAtIndex is required; respondsTo says which optional operations the delegate implements
// (all, unless it says otherwise).

#include <cstddef>
#include <optional>

#include "pal/foundation/IndexSet.h"
#include "pal/ui/View.h"

class MZRMatrixView;

class MZRMatrixViewDelegate {
 public:
  enum class Operation { IsCellAtIndexCanSelected, SelectionDidChange, DidDoubleClickAtIndex };

  virtual ~MZRMatrixViewDelegate() = default;
  virtual bool respondsTo(Operation) const { return true; }

  // The view for the item, ready to show (the matrix view positions it); nullptr when there is none.
  virtual pal::Ref<pal::View> viewAtIndex(MZRMatrixView& matrixView, std::size_t index) = 0;
  // Declared for delegates; the matrix view does not ask it.
  virtual bool isCellAtIndexCanSelected(MZRMatrixView&, std::size_t) { return true; }
  // The new selection; no value means none.
  virtual void selectionDidChange(MZRMatrixView&, const std::optional<pal::IndexSet>&) {}
  // view: the cell view on screen at that index, or nullptr.
  virtual void didDoubleClickAtIndex(MZRMatrixView&, std::size_t, pal::View*) {}
};
