/*
 * Turns a match journal into JSON text and back. The text holds the starting board and the moves
 * but not the current position, which is found by replaying them. Reading checks the fields in
 * turn and then replays the match, so a journal is returned only when play can go on from it; a
 * refusal leaves as an exception with its reason.
 */
#include "match/match_journal.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "boards/serialize.h"
#include "rules/notation.h"

namespace {

constexpr int kVersion = 1;

[[noreturn]] void Refuse(const std::string& reason) {
    throw std::runtime_error(reason);
}

// The check must come first: on a const JSON object, operator[] with a missing key is undefined
// behaviour.
const nlohmann::json& Field(const nlohmann::json& save, const char* name) {
    if (!save.contains(name))
        Refuse(std::string("no \"") + name + "\"");
    return save[name];
}

std::vector<Tafl::Move> ParseMoves(const nlohmann::json& list, const Tafl::Board& board) {
    if (!list.is_array())
        Refuse("\"moves\" is not a list");
    std::vector<Tafl::Move> moves;
    for (const nlohmann::json& m : list) {
        if (!m.is_string())
            Refuse("move " + std::to_string(moves.size() + 1) + " is not a text");
        try {
            // Moves already read are in the list, so size() + 1 is the number, counted from one,
            // of the move an error is about.
            moves.push_back(Notation::ParseMove(m.get<std::string>(), board.width, board.height));
        } catch (const std::invalid_argument& e) {
            Refuse("move " + std::to_string(moves.size() + 1) + ": " + e.what());
        }
    }
    return moves;
}

}  // namespace

GameRecord::Record MatchJournal::AsRecord() const {
    GameRecord::Record record;
    for (const Tafl::Move& m : moves)
        record.moves.push_back({m, {}, 0});
    return record;
}

GameRecord::Replay MatchJournal::Position(size_t count) const {
    return GameRecord::Play(AsRecord(), start, count);
}

std::string MatchSaveText(const MatchJournal& journal) {
    nlohmann::json moves = nlohmann::json::array();
    for (const Tafl::Move& m : journal.moves)
        moves.push_back(Notation::MoveNotation(m));
    // The board's text is parsed again so that it is nested as an object and not as a quoted
    // string.
    const nlohmann::json save = {
        {"version", kVersion},
        {"mode", journal.mode},
        {"difficulty", journal.difficulty},
        {"player_team", journal.player_team},
        {"board", nlohmann::json::parse(Serialize::BoardToJson(*journal.start))},
        {"moves", moves}};
    return save.dump() + "\n";
}

MatchJournal ParseMatchSave(const std::string& text) {
    // With exceptions off, broken JSON comes back as a discarded value and gets the same refusal
    // as a text that is no object.
    const nlohmann::json save = nlohmann::json::parse(text, nullptr, false);
    if (save.is_discarded() || !save.is_object())
        Refuse("not a saved match");
    if (Field(save, "version") != kVersion)
        Refuse("a saved match of another version");
    MatchJournal j;
    const nlohmann::json& mode = Field(save, "mode");
    if (mode != "AI" && mode != "Local")
        Refuse("\"mode\" is neither \"AI\" nor \"Local\"");
    j.mode = mode.get<std::string>();
    const nlohmann::json& difficulty = Field(save, "difficulty");
    // The type is tested first, because get<double>() throws on a value that is not a number.
    if (!difficulty.is_number() || !std::isfinite(difficulty.get<double>()) ||
        difficulty.get<double>() < 0 || difficulty.get<double>() > 1)
        Refuse("\"difficulty\" is no number from 0 to 1");
    j.difficulty = difficulty.get<float>();
    const nlohmann::json& team = Field(save, "player_team");
    // A local match may hold -1, no side; against the computer only 0 or 1 will do.
    if (!team.is_number_integer() || team.get<int>() < -1 || team.get<int>() > 1 ||
        (j.mode == "AI" && team.get<int>() == -1))
        Refuse("\"player_team\" is no side");
    j.player_team = team.get<int>();
    try {
        j.start = Serialize::JsonToBoard(Field(save, "board").dump());
    } catch (const std::exception& e) {
        Refuse(std::string("the board is damaged: ") + e.what());
    }
    // Comes after the board, whose width and height the notation is checked against.
    j.moves = ParseMoves(Field(save, "moves"), *j.start);
    GameRecord::Replay replay;
    try {
        replay = j.Position();
    } catch (const GameRecord::RecordError& e) {
        Refuse("move " + e.Reason());
    }
    if (replay.winner != Tafl::kNoTeam)
        Refuse("the saved match is over");
    return j;
}
