#pragma once
// Two helpers over the class runtime that load-time hooks and extension loaders use: exchanging two
// instance methods of a class, and a strict subclass test.

#include <string_view>

namespace pal {
class Class;
}

// Makes the class run the second selector's implementation for the first and the first's for the
// second. Either method may be inherited: the class then gets its own entries and its superclasses keep
// what they had. Answers false, changing nothing, when the class is null, either selector has no method
// on it, or the two methods have different signatures.
bool instanceMethodSwizzling(pal::Class* cls,
                             std::string_view firstSelector,
                             std::string_view secondSelector);

// True when superclass is a proper superclass of cls; a class is not a subclass of itself, and a null
// argument answers false.
bool is_subclass_of(const pal::Class* cls, const pal::Class* superclass);
