/*
 * Replays a map's moves through a RulesMatch so that new ones can be judged. Reset, Add and Check
 * all reach the referee through Play, which records a move's text and its side together, so moves_
 * and teams_ stay the same length. A move accepted by Check stays last and tentative until Confirm
 * keeps it or Drop replays the others without it.
 */
#include "server/cluster/match_replica.h"

#include "boards/serialize.h"
#include "net/decode_error.h"
#include "net/move_json.h"
#include "net/sync_info.h"
#include "rules/board_fixtures.h"

MatchReplica::MatchReplica(const MapCatalogue::Entry& map) : map_(map) {
    std::string unused;
    Reset({}, unused);
}

// The same board the lobby's referee starts from: the map with its rule fixtures.
bool MatchReplica::Reset(const std::vector<std::string>& moves, std::string& why) {
    BoardRules board;
    // Cloned, since the fixtures and the moves must not alter the catalogue's board.
    board.board = Serialize::DeepClone(map_.board);
    ApplyRuleFixtures(board);
    referee_ = std::make_unique<RulesMatch>(board.board);
    moves_.clear();
    teams_.clear();
    tentative_ = false;
    for (const std::string& move : moves) {
        if (!Add(move, why)) {
            return false;
        }
    }
    return true;
}

bool MatchReplica::Play(const Tafl::Move& move, std::string& why) {
    // Read before playing, because an accepted move can pass the turn to the other side.
    const int team = referee_->CurrentTeam();
    std::vector<std::string> events;
    why = referee_->Play(move, events);
    if (!why.empty()) {
        return false;
    }
    moves_.push_back(ToJson(move));
    teams_.push_back(team);
    return true;
}

bool MatchReplica::Add(const std::string& move, std::string& why) {
    try {
        return Play(MoveFromJson(move), why);
    } catch (const DecodeError& e) {
        why = e.what();
        return false;
    }
}

MatchReplica::Verdict MatchReplica::Check(int team, const std::string& value) {
    if (!referee_->Active()) {
        return {Refusal::MoveAfterEnd, "the match is over", ""};
    }
    Tafl::Move move;
    try {
        move = MoveFromJson(value);
    } catch (const DecodeError& e) {
        return {Refusal::MoveMalformed, std::string("malformed move: ") + e.what(), ""};
    }
    // Tested after decoding, so a malformed move is refused as malformed even when it is out of
    // turn.
    if (team != referee_->CurrentTeam()) {
        return {Refusal::MoveOutOfTurn, "out of turn: " + move.ToString(), ""};
    }
    if (std::string why; !Play(move, why)) {
        return {Refusal::MoveIllegal, "illegal " + move.ToString() + ": " + why, ""};
    }
    tentative_ = true;
    return {std::nullopt, "", moves_.back()};
}

void MatchReplica::Drop() {
    if (!tentative_) {
        return;
    }
    // A copy, as Reset clears moves_ before replaying its argument: with a, b and a tentative c,
    // it holds a and b.
    std::vector<std::string> stored(moves_.begin(), moves_.end() - 1);
    std::string unused;
    Reset(stored, unused);  // they replayed before
}

std::string MatchReplica::Sync(int team) const {
    return ToJson(SyncInfo{"Game", team, referee_->CurrentTeam(),
                           Serialize::BoardToJson(*referee_->Board().board)});
}
