#pragma once
// The one place that puts every row class of the player's context menu into the process's registry, in
// the fixed order that decides between rows of equal index. Safe to call more than once: the classes go in
// on the first call only.

namespace KVPPlayerMenuRegistration {

void registerPlayerMenuItemClasses();

}  // namespace KVPPlayerMenuRegistration
