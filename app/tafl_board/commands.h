#pragma once

#include <string>
#include <vector>

// Each subcommand's options and its work; a Run function returns the exit status and throws with
// a one-line message on bad input. main.cpp alone binds these to the command line, so the
// command-line library is compiled once for the whole tool.
//
// A board argument is a file or a built-in map's name; `assets` is the folder the names are
// looked up in (empty: TAFL_ASSETS, else the installed or source tree's assets).

struct ConvertOptions {
    std::string in;
    std::string out;
    std::string from = "auto";
    std::string to = "auto";
    std::string assets;
};
int RunConvert(const ConvertOptions& o);

struct CheckOptions {
    std::vector<std::string> files;
    std::string form = "auto";
    std::string assets;
};
int RunCheck(const CheckOptions& o);

struct ShowOptions {
    std::string file;
    std::string form = "auto";
    std::string assets;
};
int RunShow(const ShowOptions& o);

struct MovesOptions {
    std::string file;
    std::string form = "auto";
    int team = 0;  // attackers
    std::string from;
    std::string assets;
};
int RunMoves(const MovesOptions& o);

struct PlayOptions {
    std::string file;
    std::string form = "auto";
    std::vector<std::string> moves;
    bool json = false;
    std::string assets;
};
int RunPlay(const PlayOptions& o);

struct PerftOptions {
    std::string file;
    std::string form = "auto";
    int depth = 1;
    bool divide = false;
    std::string assets;
};
int RunPerft(const PerftOptions& o);

struct BenchOptions {
    std::string assets;
};
int RunBench(const BenchOptions& o);

// Game records: `check` every file (one line each, exit 1 if any is refused), `show` the tags
// and the moves with what they took, `replay` prints the board after the moves (or the first
// `moves` of them) as `show` prints a board.
struct RecordOptions {
    std::string action;  // check, show, replay
    std::vector<std::string> files;
    int moves = -1;  // all
    std::string assets;
};
int RunRecord(const RecordOptions& o);
