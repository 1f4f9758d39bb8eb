/*
 * Carries started matches and held aliases from one lobby to another: matches are reduced to plain
 * records, and a lobby builds them up again from such records. Restore replays a record's moves on
 * a fresh board before it touches the lobby's players, queue or matches, so a refused record
 * changes nothing. After that it fills in the players, builds the play and treats each side as
 * having just returned or just left, depending on whether it has a session.
 */
#include "boards/serialize.h"
#include "net/decode_error.h"
#include "net/identity_tag.h"
#include "net/move_json.h"
#include "rules/board_fixtures.h"
#include "server/alias_rules.h"
#include "server/lobby.h"

// The server's own board of a new match: a deep copy of the map with the fixtures its rules ask
// for, as the game builds it.
std::unique_ptr<RulesMatch> Lobby::FreshReferee() const {
    BoardRules board;
    board.board = Serialize::DeepClone(map_.board);
    ApplyRuleFixtures(board);
    return std::make_unique<RulesMatch>(board.board);
}

// Works for a pending match too, whose moves come out empty. Moves() copies under the play's lock,
// so the lobby may call this while the play runs on another thread.
StoredMatch Lobby::Stored(const Match& match) const {
    StoredMatch stored;
    stored.id = match.id;
    stored.identities = match.identities;
    for (size_t team = 0; team < 2; ++team) {
        const auto it = players_.find(match.identities[team]);
        stored.aliases[team] = it == players_.end() ? "" : it->second.alias;
    }
    stored.moves = match.play ? match.play->Moves() : std::vector<std::string>();
    return stored;
}

// Pending matches are left out: their teams are not drawn yet and they have no moves.
std::vector<StoredMatch> Lobby::Running() const {
    std::vector<StoredMatch> running;
    for (const auto& [id, match] : matches_) {
        if (match->Started()) {
            running.push_back(Stored(*match));
        }
    }
    return running;
}

// False means not taken over; true covers a match that was already decided when it arrived.
bool Lobby::Restore(const StoredMatch& stored) {
    const std::string name = "stored match " + std::to_string(stored.id);
    for (const std::string& identity : stored.identities) {
        const Player* player = Find(identity);
        if (matches_.count(stored.id) != 0 || (player != nullptr && player->match) ||
            identity.empty()) {
            Log(name + " not taken over: it or a player of it is already in play here");
            return false;
        }
    }
    std::unique_ptr<RulesMatch> referee = FreshReferee();
    // Every move must replay. If the third one fails, played is 2 and the log names move 3.
    for (size_t played = 0; played < stored.moves.size(); ++played) {
        std::vector<std::string> events;
        std::string refusal;
        try {
            refusal = referee->Play(MoveFromJson(stored.moves[played]), events);
        } catch (const DecodeError& e) {
            refusal = e.what();
        }
        if (!refusal.empty()) {
            Log(name + " not taken over: move " + std::to_string(played + 1) +
                " does not replay (" + refusal + ")");
            return false;
        }
    }
    auto match = std::make_shared<Match>(stored.id, executor_);
    match->identities = stored.identities;
    match->accepted = {true, true};
    // The players must be in place before NewPlay, which looks them up for the names it logs.
    // Index is team here, so nothing is drawn.
    for (int team = 0; team < 2; ++team) {
        const std::string& identity = stored.identities[size_t(team)];
        auto [it, fresh] = players_.try_emplace(identity);
        Player& player = it->second;
        if (fresh) {
            player.identity = identity;
            player.tag = IdentityTag(identity);
        }
        // A player in a match must be neither forgotten as idle nor paired a second time.
        idle_.Remove(identity);
        RemoveFromQueue(identity);
        const std::string key = AliasKey(stored.aliases[size_t(team)]);
        // An alias the player already has wins, and one held by somebody else is not taken from
        // them.
        if (player.alias.empty() && !key.empty() && aliases_.count(key) == 0) {
            player.alias = stored.aliases[size_t(team)];
            aliases_[key] = identity;
        }
        player.state = PlayerState::Game;
        player.match = match;
        player.team = team;
    }
    // Taken over on this strand: the players' connections come and go meanwhile.
    match->play = NewPlay(*match, executor_, std::move(referee), stored.moves);
    matches_.emplace(match->id, match);
    // Keeps new ids clear of restored ones: with next id 7, restoring match 41 makes it 42, while
    // restoring match 5 leaves it at 7.
    next_match_id_ = std::max(next_match_id_, match->id + 1);
    Gauges();
    Log("match " + std::to_string(match->id) + " taken over after " +
        std::to_string(stored.moves.size()) + " moves");
    // The play is at home on this executor, so Resume has run by the time Decided is read below. A
    // match that is already decided gets no grace periods; the report timer closes it.
    AtPlay(*match, [](MatchPlay& play) { play.Resume(); });
    if (match->play->Decided()) {
        return true;
    }
    for (int team = 0; team < 2; ++team) {
        Player& player = *Find(stored.identities[size_t(team)]);
        if (player.session) {
            PlayerReturned(player);
        } else {
            PlayerLeft(player);
        }
    }
    return true;
}

// Does nothing when the identity is already known, so the state of a connected or restored player
// is not overwritten.
void Lobby::RestoreAlias(const std::string& identity, const std::string& alias) {
    const std::string key = AliasKey(alias);
    if (key.empty() || players_.count(identity) != 0 || aliases_.count(key) != 0 ||
        players_.size() >= config_.max_players) {
        return;
    }
    Player player;
    player.identity = identity;
    player.tag = IdentityTag(identity);
    player.alias = alias;
    players_.emplace(identity, std::move(player));
    aliases_[key] = identity;
    // The idle time counts from now, as the pair does not say when the player was last here.
    idle_.Add(identity, IdlePlayers::Clock::now());
}

std::vector<std::pair<std::string, std::string>> Lobby::Aliases() const {
    std::vector<std::pair<std::string, std::string>> held;
    for (const auto& [identity, player] : players_) {
        if (!player.alias.empty()) {
            held.emplace_back(identity, player.alias);
        }
    }
    return held;
}
