#pragma once
// NoDestructor lives in pal/foundation so that the lowest layer's own registries can use it; this header
// keeps the dispatch layer's include path working.

#include "pal/foundation/NoDestructor.h"
