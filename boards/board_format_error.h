#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// A board text or file that cannot become a playable board. Carries one line per problem.
class BoardFormatError : public std::runtime_error {
  public:
    explicit BoardFormatError(std::vector<std::string> problems);
    const std::vector<std::string>& Problems() const { return problems_; }

  private:
    std::vector<std::string> problems_;
};
