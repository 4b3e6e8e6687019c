#pragma once
// The platform's autoresizing rule for one axis, shared by views and layers.

namespace pal {

// The change of the container's length is shared among the flexible parts (leading margin, length,
// trailing margin) in proportion to their lengths, or equally when those add up to nothing (so a part
// that has collapsed can grow again).
void autoresizeAxis(double oldContainer,
                    double newContainer,
                    double& position,
                    double& length,
                    bool minMarginFlexible,
                    bool lengthFlexible,
                    bool maxMarginFlexible);

}  // namespace pal
