#pragma once
// What an abstract component's hooks and accessors raise when they are reached without a subclass
// supplying them. The two texts differ by one word and are kept as they are.

#include "pal/foundation/Exception.h"

// "Sub class MUST override this method."
[[noreturn]] inline void ZNPRaiseSubClassMustOverride() {
  throw pal::InternalInconsistencyException("Sub class MUST override this method.");
}

// "Sub classes MUST override this method."
[[noreturn]] inline void ZNPRaiseSubClassesMustOverride() {
  throw pal::InternalInconsistencyException("Sub classes MUST override this method.");
}
