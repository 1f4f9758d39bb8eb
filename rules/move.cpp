/*
 * Writes a move for messages, leaving each square's form to Point::ToString.
 */
#include "rules/move.h"

namespace Tafl {

std::string Move::ToString() const {
    return "{ from " + from.ToString() + ", to " + to.ToString() + " }";
}

}  // namespace Tafl
