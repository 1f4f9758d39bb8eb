#include <chrono>

#include <asio/post.hpp>

#include "boards/serialize.h"
#include "net/decode_error.h"
#include "net/move_json.h"
#include "net/protocol_actions.h"
#include "net/sync_info.h"
#include "rules/board_fixtures.h"
#include "server/lobby.h"

namespace {

int Other(int team) {
    return 1 - team;
}

std::string Result(int team, int winner) {
    return team == winner ? Actions::kWin : Actions::kDefeat;
}

// The whole seconds a grace timer has left, rounded up: the value of "opponentgone".
std::string SecondsLeft(const asio::steady_timer& timer) {
    const auto left = timer.expiry() - asio::steady_timer::clock_type::now();
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    return std::to_string(seconds > 0 ? seconds : 0);
}

}  // namespace

// Step 1. Pairing: the two oldest queued players get "matchfound" and must both accept.
void Lobby::PairQueued() {
    while (queue_.size() >= 2) {
        auto match = std::make_shared<Match>(next_match_id_++, executor_);
        for (std::string& identity : match->identities) {
            identity = queue_.front();
            queue_.pop_front();
            Gauges();
            Player& player = *Find(identity);
            player.match = match;
            player.session->Send({Actions::kMatchFound, ""});
        }
        matches_.emplace(match->id, match);
        Gauges();
        match->accept_timer.expires_after(config_.accept_wait);
        match->accept_timer.async_wait([this, weak = std::weak_ptr(match)](asio::error_code ec) {
            if (auto m = weak.lock(); !ec && m) {
                CancelPending(m, "", "not accepted in time");
            }
        });
    }
}

// A pending match falls apart: `leaver` (or, on a timeout, whoever did not accept) goes back to
// the menu, the other goes back to the head of the queue.
void Lobby::CancelPending(std::shared_ptr<Match> match, std::string leaver,
                          const std::string& reason) {
    match->accept_timer.cancel();
    matches_.erase(match->id);
    Gauges();
    Log("match " + std::to_string(match->id) + " cancelled before it began: " + reason);
    for (size_t slot = 2; slot-- > 0;) {
        Player* player = Find(match->identities[slot]);
        if (player == nullptr) {
            continue;
        }
        player->match.reset();
        const bool out = leaver.empty() ? !match->accepted[slot] : player->identity == leaver;
        if (out || !player->session) {
            player->state = PlayerState::Menu;
            ForgetIfIdle(player->identity);
        } else {
            queue_.push_front(player->identity);
            Gauges();
        }
    }
    PairQueued();
}

void Lobby::HandleAccept(Player& player, const std::string& value) {
    const std::shared_ptr<Match> match = player.match;
    if (value != Actions::kConfirmed || !match || match->Started()) {
        return;
    }
    match->accepted[size_t(match->Slot(player.identity))] = true;
    if (match->accepted[0] && match->accepted[1]) {
        StartMatch(match);
    }
}

// Step 2. Both accepted: teams are drawn and the match is handed to its play, on the thread of
// the attackers' connection, which tells each side its team, the map and its opponent.
void Lobby::StartMatch(std::shared_ptr<Match> match) {
    match->accept_timer.cancel();
    if (std::uniform_int_distribution<int>(0, 1)(rng_) == 1) {
        std::swap(match->identities[0], match->identities[1]);
    }
    std::array<Player*, 2> players{};
    std::array<std::shared_ptr<Link>, 2> links;
    std::array<std::string, 2> aliases;
    for (size_t team = 0; team < 2; ++team) {
        players[team] = Find(match->identities[team]);
        links[team] = players[team]->session;
        aliases[team] = players[team]->alias;
    }
    match->play = NewPlay(*match, links[0]->Home(), FreshReferee(), {});
    if (store_ != nullptr) {
        store_->Started(Stored(*match));
    }
    for (int team = 0; team < 2; ++team) {
        players[size_t(team)]->state = PlayerState::Game;
        players[size_t(team)]->team = team;
    }
    AtPlay(*match, [links, aliases, &map = map_.compressed](MatchPlay& play) {
        play.Begin(links, map, aliases);
    });
    // After Begin is posted: a move that comes by the seat finds the match begun.
    for (const std::shared_ptr<Link>& link : links) {
        link->Sit(match->play);
    }
    Log("match " + std::to_string(match->id) + " began on " + map_.board->name + ": " +
        Who(*players[0]) + " attacks, " + Who(*players[1]) + " defends");
}

std::shared_ptr<MatchPlay> Lobby::NewPlay(const Match& match, const asio::any_io_executor& home,
                                          std::unique_ptr<RulesMatch> referee,
                                          std::vector<std::string> played) {
    MatchSetup setup;
    setup.id = match.id;
    setup.home = home ? home : executor_;
    setup.lobby = executor_;
    setup.owner = owner_token_;
    for (size_t team = 0; team < 2; ++team) {
        const Player* player = Find(match.identities[team]);
        setup.who[team] = player ? Who(*player) : "player ?";
    }
    setup.report_wait = config_.report_wait;
    setup.keep_moves = store_ != nullptr;
    setup.metrics = &metrics_;
    setup.log = log_;
    return std::make_shared<MatchPlay>(std::move(setup), std::move(referee), std::move(played));
}

// A match at home on the lobby's own executor (a cluster's, whose links are remote) is played at
// once, so that the coordinator sees a move's effects as the lobby takes it; any other is posted.
void Lobby::AtPlay(const Match& match, std::function<void(MatchPlay&)> work) {
    if (match.play->Home() == executor_) {
        work(*match.play);
        return;
    }
    asio::post(match.play->Home(), [play = match.play, work = std::move(work)] { work(*play); });
}

// Step 3. Moves and reports go to the match's play by the players' seats; one that came here
// (sent just as the match began, or relayed by a cluster) is passed on, in order.
void Lobby::HandleInMatch(Player& player, const Message& message, Clock::time_point arrived) {
    const std::shared_ptr<Match> match = player.match;
    if (player.state == PlayerState::Game && match && match->Started()) {
        AtPlay(*match, [link = player.session, message, arrived](MatchPlay& play) {
            play.Hear(link, message, arrived);
        });
    } else if (message.action == Actions::kMakeMove) {
        metrics_.Refused(Refusal::MoveOutOfMatch);
        MoveRefused(Who(player), Refusal::MoveOutOfMatch, "not in a match");
    } else {
        Log(IgnoredReport(Who(player), message.value));
    }
}

// A client that sends nonsense in a loop gets one line a second per cause, not one per move.
void Lobby::MoveRefused(const std::string& who, Refusal cause, const std::string& why) {
    size_t skipped = 0;
    if (refusal_log_[size_t(cause)].Allow(LogThrottle::Clock::now(), skipped)) {
        Log(who + ": move refused, " + why +
            (skipped ? " (and " + std::to_string(skipped) + " more such since the last line)"
                     : std::string()));
    }
}

void Lobby::MatchMoved(uint64_t id, size_t before, const std::string& move) {
    if (store_ != nullptr) {
        store_->Moved(id, before, move);
    }
}

// Step 4. A player away from a running match has `grace` to come back, or loses.
void Lobby::PlayerLeft(Player& player) {
    const std::shared_ptr<Match> match = player.match;
    const int team = player.team;
    AtPlay(*match, [team](MatchPlay& play) { play.Left(team); });
    if (match->play->Decided()) {
        return;  // the reports, or the report timer, end it
    }
    Log(Who(player) + " left match " + std::to_string(match->id) + "; " +
        std::to_string(config_.grace.count()) + " ms to come back");
    asio::steady_timer& timer = match->grace_timers[size_t(team)];
    timer.expires_after(config_.grace);
    timer.async_wait([this, team, weak = std::weak_ptr(match)](asio::error_code ec) {
        const auto m = weak.lock();
        const Player* away = m ? Find(m->identities[size_t(team)]) : nullptr;
        if (!ec && away != nullptr && !away->session) {
            AtPlay(*m, [team](MatchPlay& play) { play.Forfeit(team); });
        }
    });
    const Message gone{Actions::kOpponentGone, SecondsLeft(timer)};
    AtPlay(*match, [other = Other(team), gone](MatchPlay& play) { play.Tell(other, gone); });
}

void Lobby::PlayerReturned(Player& player) {
    const std::shared_ptr<Match> match = player.match;
    const int team = player.team;
    match->grace_timers[size_t(team)].cancel();
    const int other = Other(team);
    const Player* opponent = Find(match->identities[size_t(other)]);
    std::optional<std::string> other_gone;
    if (opponent != nullptr && !opponent->session) {
        other_gone = SecondsLeft(match->grace_timers[size_t(other)]);
    }
    AtPlay(*match, [team, link = player.session, alias = opponent ? opponent->alias : "",
                    other_gone](MatchPlay& play) { play.Returned(team, link, alias, other_gone); });
    player.session->Sit(match->play);  // after Returned is posted, as at the start
}

// Step 5. Every end comes here from the play: both players hear its result and return to the
// menu.
void Lobby::MatchEnded(uint64_t id, const MatchResult& result) {
    if (const auto it = matches_.find(id); it != matches_.end() && it->second->Started()) {
        Finish(it->second, result);
    }
}

void Lobby::Finish(std::shared_ptr<Match> match, const MatchResult& result) {
    for (asio::steady_timer& timer : match->grace_timers) {
        timer.cancel();
    }
    Log("match " + std::to_string(match->id) + " over after " + std::to_string(result.moves) +
        " moves: " + TeamName(result.winner) + " won, " + result.reason);
    for (int team = 0; team < 2; ++team) {
        const std::string identity = match->identities[size_t(team)];
        Player* player = Find(identity);
        if (player == nullptr || player->match != match) {
            continue;
        }
        player->state = PlayerState::Menu;
        player->match.reset();
        player->team = -1;
        if (player->session) {
            player->session->Sit({});
            player->session->Send({Actions::kMatchEnd, Result(team, result.winner)});
        }
        ForgetIfIdle(identity);
    }
    matches_.erase(match->id);
    ++matches_finished_;
    if (store_ != nullptr) {
        store_->Ended(match->id);
    }
    metrics_.matches_finished.fetch_add(1, std::memory_order_relaxed);
    Gauges();
    CheckDrained();
}
