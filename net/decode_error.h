#pragma once

#include <stdexcept>
#include <string>

// A received frame that cannot become a message: bad JSON, a length over the limits, bad
// base64 or gzip. The connection it came from cannot be trusted to be in step any more.
class DecodeError : public std::runtime_error {
  public:
    explicit DecodeError(const std::string& what) : std::runtime_error(what) {}
};
