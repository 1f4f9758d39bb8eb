#pragma once

#include <sys/types.h>
#include <cstdio>
#include <string>

#include "ai/strong/search.h"

// Another build of this tool playing through its `engine` command, so two versions of the
// engine can meet in `match` (the level "engine:PATH"). Throws std::runtime_error when the
// program cannot be started or answers something else than a best move.
class ExternalEngine {
  public:
    ExternalEngine(const std::string& program, const std::string& assets);
    ~ExternalEngine();
    ExternalEngine(const ExternalEngine&) = delete;
    ExternalEngine& operator=(const ExternalEngine&) = delete;

    // The best move text ("3,0-3,3") for the side to move after `moves` on `board`.
    std::string BestMove(const std::string& board, const std::vector<std::string>& moves,
                         const Strong::Limits& limits);

  private:
    void Send(const std::string& line);

    std::string program_;
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};
