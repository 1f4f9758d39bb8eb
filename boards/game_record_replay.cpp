// The record's board and its moves played by the rules of a match.
#include <algorithm>
#include <filesystem>

#include "boards/board_format_error.h"
#include "boards/game_record.h"
#include "boards/map_lookup.h"
#include "boards/serialize.h"
#include "rules/board_fixtures.h"
#include "rules/notation.h"
#include "rules/rules_match.h"

namespace fs = std::filesystem;

namespace GameRecord {

namespace {

// Gives the first tag of that name, or a shared blank tag when there is none. The blank one is
// static so that the returned reference outlives the call; CheckResult spots it by its line of 0.
// Otherwise the reference points into record.tags and lasts as long as they do.
const Tag& FindTag(const Record& record, const std::string& name) {
    static const Tag kNone;
    for (const Tag& t : record.tags) {
        if (t.name == name)
            return t;
    }
    return kNone;
}

// Turns whatever goes wrong while loading into a RecordError at the Map tag's line, so the reader
// of the record is pointed at the tag that named the board.
Tafl::BoardPtr ReadBoardFile(const Tag& map, const std::string& path) {
    try {
        const bool binary = fs::path(path).extension() == ".bin";
        if (Tafl::BoardPtr board = Serialize::LoadBoard(path, binary, [](auto&) {}))
            return board;
        // A null board means that no file exists at the path; other failures arrive as exceptions.
        throw RecordError(map.line, "cannot read the board " + path);
    } catch (const RecordError&) {
        // RecordError is itself a std::exception, so without this clause the error thrown just
        // above would be caught below and reworded as a damaged board.
        throw;
    } catch (const BoardFormatError& e) {
        throw RecordError(map.line, "the board " + path + " is damaged: " + e.Problems().front());
    } catch (const std::exception& e) {
        // Text that is not JSON at all, or a read error.
        throw RecordError(map.line, "the board " + path + " is damaged: " + e.what());
    }
}

// A board file beside the record wins over a built-in map of that name.
Tafl::BoardPtr LoadMap(const Tag& map, const std::string& record_dir, const MapLookup& built_in,
                       const std::string& names) {
    // With an error_code the file test gives false instead of throwing, so a missing path falls
    // through to the built-in maps.
    std::error_code ec;
    const fs::path beside = fs::path(record_dir.empty() ? "." : record_dir) / map.value;
    if (fs::is_regular_file(beside, ec))
        return ReadBoardFile(map, beside.string());
    if (Tafl::BoardPtr board = built_in(map.value))
        return board;
    throw RecordError(map.line, "no board file or built-in map named \"" + map.value + "\"" +
                                    (names.empty() ? "" : " (built-in maps: " + names + ")"));
}

// A Rules tag replaces the board's own rules as a whole, because ParseRules starts from default
// rules; without the tag the board keeps what it was loaded with. The rules are set before the
// fixtures are applied.
Tafl::BoardPtr LaidOut(const Record& record, Tafl::BoardPtr board) {
    if (record.Has("Rules"))
        board->rules = ParseRules(FindTag(record, "Rules"));
    BoardRules laid;
    laid.board = board;
    ApplyRuleFixtures(laid);
    return board;
}

// One flag per tile, in the order of board.tiles. Taken matches them up by index, so that order
// must be the same before and after the move.
std::vector<bool> Occupied(const Tafl::Board& board) {
    std::vector<bool> out;
    for (const Tafl::TilePtr& tile : board.tiles)
        out.push_back(tile->piece != nullptr);
    return out;
}

// The squares emptied by the move other than its origin: the pieces taken.
std::vector<Tafl::Point> Taken(const std::vector<bool>& before, const Tafl::Board& after,
                               const Tafl::Move& move) {
    std::vector<Tafl::Point> out;
    for (size_t i = 0; i < before.size(); ++i) {
        const Tafl::Tile& tile = *after.tiles[i];
        // The mover's origin is emptied too and has to be skipped. If d1-d4 takes a piece on d5,
        // both d1 and d5 go from occupied to empty, and d5 alone is listed.
        if (before[i] && tile.piece == nullptr && !(tile.x == move.from.x && tile.y == move.from.y))
            out.emplace_back(tile.x, tile.y);
    }
    return out;
}

// Sorts its own copy by row, then column, so two lists of the same squares give the same text
// whatever order they were written in. Play compares captures this way.
std::string SquareList(std::vector<Tafl::Point> squares) {
    std::sort(squares.begin(), squares.end(),
              [](auto a, auto b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::string out;
    for (const Tafl::Point& p : squares)
        out += (out.empty() ? "" : ", ") + Notation::SquareName(p);
    return out.empty() ? "nothing" : out;
}

// Two moves share a number: index 4 gives "3." for the attacker and index 5 gives "3." for the
// defender.
std::string MoveLabel(size_t index, const RecordMove& m) {
    return std::to_string(index / 2 + 1) + ". " + Notation::MoveNotation(m.move, m.captures) +
           " (" + (index % 2 == 0 ? "attacker" : "defender") + ")";
}

void CheckResult(const Record& record, const Replay& replay) {
    const Tag& result = FindTag(record, "Result");
    if (replay.winner == -1 || result.line == 0)
        return;
    const std::string won = replay.winner == 0 ? kAttackerWins : kDefenderWins;
    if (result.value != won)
        throw RecordError(result.line, "the Result says \"" + result.value +
                                           "\" but the moves end the match: " + won + ", " +
                                           replay.end_reason);
}

}  // namespace

Tafl::BoardPtr StartBoard(const Record& record, const std::string& record_dir,
                          const std::string& maps_dir) {
    const std::vector<BuiltInMap> maps = BuiltInMaps(maps_dir);
    const Tag& map = FindTag(record, "Map");
    // Null here leads LoadMap to its error listing the built-in names, while a map that is found
    // but cannot be read throws from ReadBoardFile.
    const MapLookup lookup = [&](const std::string& name) -> Tafl::BoardPtr {
        const BuiltInMap* m = FindBuiltInMap(maps, name);
        return m != nullptr ? ReadBoardFile(map, m->path) : nullptr;
    };
    return LaidOut(record, LoadMap(map, record_dir, lookup, BuiltInNames(maps)));
}

Tafl::BoardPtr StartBoard(const Record& record, const std::string& record_dir,
                          const MapLookup& built_in) {
    return LaidOut(record, LoadMap(FindTag(record, "Map"), record_dir, built_in, ""));
}

// Plays the first `count` moves, or as many as there are, on a deep copy, so `start` stays as it
// was. A count of 0 gives the starting position.
Replay Play(const Record& record, const Tafl::BoardPtr& start, size_t count) {
    RulesMatch match(Serialize::DeepClone(start));
    Replay replay;
    const size_t n = std::min(count, record.moves.size());
    for (size_t i = 0; i < n; ++i) {
        const RecordMove& m = record.moves[i];
        // Noted before the move is played, since captures are worked out by comparing the board
        // before and after.
        const std::vector<bool> before = Occupied(*match.Board().board);
        std::vector<std::string> events;
        const std::string refusal = match.Play(m.move, events);
        if (!refusal.empty())
            throw RecordError(m.line, MoveLabel(i, m) + ": " + refusal);
        std::vector<Tafl::Point> taken = Taken(before, *match.Board().board, m.move);
        // Captures are checked when the record writes some; a move written without them is
        // accepted whatever it takes.
        if (!m.captures.empty() && SquareList(taken) != SquareList(m.captures))
            throw RecordError(m.line, MoveLabel(i, m) + " takes " + SquareList(taken) + ", not " +
                                          SquareList(m.captures));
        replay.captures.push_back(std::move(taken));
    }
    replay.board = match.Board().board;
    replay.played = n;
    replay.current_team = match.CurrentTeam();
    replay.winner = match.Winner();
    replay.end_reason = match.EndReason();
    // A replay that stops early says nothing about how the match ended, so the Result is compared
    // after the last move alone.
    if (n == record.moves.size())
        CheckResult(record, replay);
    return replay;
}

std::vector<std::string> RecordFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // Errors end the scan instead of throwing: a missing folder gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".txt" && it->is_regular_file(ec))
            files.push_back(it->path().string());
    }
    // Descending order, so among names that begin with a date, 2026-12-24 comes before 2026-01-05.
    std::sort(files.begin(), files.end(), std::greater<>());
    return files;
}

}  // namespace GameRecord
