/*
 * Passes the request on to the cell's control; without one the answer is false.
 */
#include "pal/ui/ActionCell.h"

#include "pal/ui/Control.h"

namespace pal {

bool ActionCell::sendActionFromControl() const {
  Control* target = control();
  return target != nullptr && target->sendAction();
}

}  // namespace pal
