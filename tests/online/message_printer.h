#pragma once

#include <ostream>

#include "net/message.h"

// Messages in test failures as "action: A, value: V" rather than bytes.
inline void PrintTo(const Message& message, std::ostream* out) {
    *out << '{' << message.ToString() << '}';
}
