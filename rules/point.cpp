/*
 * Writes a square as its column and row in parentheses.
 */
#include "rules/point.h"

namespace Tafl {

std::string Point::ToString() const {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace Tafl
