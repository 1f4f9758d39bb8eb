/*
 * Loads game records, replays them under the rules and reports the outcome, the moves or the board
 * reached. Check, Show and the replay action share Load, which parses the text, finds the start
 * board and plays the moves, and which reports trouble by throwing. Check catches that for each
 * file; the others let it reach the caller.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/board_text.h"
#include "app/tafl_board/commands.h"
#include "boards/game_record.h"
#include "rules/notation.h"
#include "rules/rules_match.h"

namespace fs = std::filesystem;

namespace {

struct Loaded {
    GameRecord::Record record;
    GameRecord::Replay replay;
};

std::string ReadText(const std::string& path) {
    std::error_code ec;
    // With the error code a failed lookup returns false instead of throwing, so it gives the same
    // message as a missing file.
    if (!fs::is_regular_file(path, ec))
        throw std::runtime_error("no record file " + path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened fails here. An empty one passes and returns an empty text.
    if (!in && !in.eof())
        throw std::runtime_error("cannot read " + path);
    return text.str();
}

// Throws GameRecord::RecordError for a damaged record.
Loaded Load(const std::string& path, const std::string& assets, size_t count) {
    Loaded out{GameRecord::Parse(ReadText(path)), {}};
    const std::string maps = (fs::path(AssetsDir(assets)) / "maps").string();
    const Tafl::BoardPtr start =
        GameRecord::StartBoard(out.record, fs::path(path).parent_path().string(), maps);
    out.replay = GameRecord::Play(out.record, start, count);
    return out;
}

std::string Outcome(const GameRecord::Replay& r) {
    if (r.winner == Tafl::kNoTeam)
        return "the match goes on, " + TeamName(r.current_team) + " to move";
    return TeamName(r.winner) + " wins, " + r.end_reason;
}

int Check(const std::vector<std::string>& files, const std::string& assets) {
    int status = 0;
    for (const std::string& file : files) {
        try {
            const Loaded l = Load(file, assets, SIZE_MAX);
            std::cout << file << ": ok, " << l.replay.played << " moves, " << Outcome(l.replay)
                      << '\n';
        } catch (const std::exception& e) {
            std::cout << file << ": " << e.what() << '\n';
            // One bad file makes the status 1, but the remaining files are still checked.
            status = 1;
        }
    }
    return status;
}

int Show(const std::string& file, const std::string& assets) {
    // The whole game is replayed, because the notation below needs the captures of each move.
    const Loaded l = Load(file, assets, SIZE_MAX);
    for (const GameRecord::Tag& t : l.record.tags)
        std::cout << t.name << ": " << t.value << '\n';
    const auto& moves = l.record.moves;
    for (size_t i = 0; i < moves.size(); ++i) {
        const std::string text = Notation::MoveNotation(moves[i].move, l.replay.captures[i]);
        // Two moves share a line, so indices 0 and 1 print after "1." and index 2 opens "2.". An
        // odd count leaves the last line open, and it is ended after the loop.
        if (i % 2 == 0)
            std::cout << i / 2 + 1 << ". " << text;
        else
            std::cout << ' ' << text << '\n';
    }
    if (moves.size() % 2 == 1)
        std::cout << '\n';
    std::cout << "result: " << Outcome(l.replay) << '\n';
    return 0;
}

}  // namespace

int RunRecord(const RecordOptions& o) {
    if (o.action == "check")
        return Check(o.files, o.assets);
    if (o.files.size() != 1)
        throw std::invalid_argument("record " + o.action + " takes one record file");
    if (o.action == "show")
        return Show(o.files[0], o.assets);
    // A negative count replays the whole game, and 0 leaves the start board.
    const Loaded l = Load(o.files[0], o.assets, o.moves < 0 ? SIZE_MAX : size_t(o.moves));
    std::cout << BoardDescription(*l.replay.board);
    return 0;
}
