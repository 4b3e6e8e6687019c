#pragma once
// The control-bar element classes that the layout resource may name, registered by name with the class
// registry. Registration is explicit so that it never depends on which objects the linker keeps.

namespace KVPPlayerControlElementClasses {

// Registers every element class once; later calls do nothing. Safe from any thread.
void registerElementClasses();

}  // namespace KVPPlayerControlElementClasses
