/*
 * Runs one match on its home executor, from the first messages to a single end reported to the
 * lobby. Messages enter through Take and Hear and go on to Move or Report. The end has two stages:
 * decided_ means the winner is known and moves are refused, ended_ means the lobby has been told.
 * Calls back to the lobby go through a weak owner token, so a play that outlives its lobby drops
 * them. The move list has a lock because the lobby reads it from its own thread.
 */
#include "server/match_play.h"

#include <asio/dispatch.hpp>
#include <asio/post.hpp>

#include "boards/serialize.h"
#include "net/decode_error.h"
#include "net/move_json.h"
#include "net/protocol_actions.h"
#include "net/sync_info.h"

namespace {

int Other(int team) {
    return 1 - team;
}

std::string Result(int team, int winner) {
    return team == winner ? Actions::kWin : Actions::kDefeat;
}

}  // namespace

// An unknown value is logged as "?", which keeps a client's own text out of the log.
std::string IgnoredReport(const std::string& who, const std::string& value) {
    const bool known = value == Actions::kWin || value == Actions::kDefeat;
    return who + ": ignored matchend " + (known ? value : "?");
}

// The referee must already stand after the moves in played; nothing is replayed here. decided_ and
// report_timer_ are built from referee_ and setup_, so those two must be declared before them.
MatchPlay::MatchPlay(MatchSetup setup, std::unique_ptr<RulesMatch> referee,
                     std::vector<std::string> played)
    : setup_(std::move(setup)),
      referee_(std::move(referee)),
      played_(std::move(played)),
      decided_(!referee_->Active()),
      report_timer_(setup_.home) {}

// Runs at once when the caller is already on the home executor, otherwise it is queued there. The
// captured self keeps the play alive until then, which requires the play to be owned by a
// shared_ptr.
void MatchPlay::Take(const std::shared_ptr<Link>& link, const Message& message,
                     Clock::time_point arrived) {
    asio::dispatch(setup_.home, [self = shared_from_this(), link, message, arrived] {
        self->Hear(link, message, arrived);
    });
}

void MatchPlay::Begin(std::array<std::shared_ptr<Link>, 2> links, const std::string& map,
                      const std::array<std::string, 2>& aliases) {
    if (Orphaned()) {
        return;
    }
    links_ = std::move(links);
    for (int team = 0; team < 2; ++team) {
        Send(team, {Actions::kTeam, std::to_string(team)});
        Send(team, {Actions::kMap, map});
    }
    Send(1, {Actions::kWaitMove, ""});  // the attackers move first
    for (int team = 0; team < 2; ++team) {
        Send(team, {Actions::kOpponent, aliases[size_t(Other(team))]});
    }
    // A map can be decided before its first move, and then the report timer has to start now.
    Resume();
}

// The constructor can set decided_ but cannot start the timer, as weak_from_this is still empty
// there. A play restored after its last move therefore gets its report timer here.
void MatchPlay::Resume() {
    if (Orphaned()) {
        return;
    }
    if (!referee_->Active()) {
        BoardDecided();
    }
}

// Links are compared by pointer. A null link would match the empty slot of a player who is away,
// so Hear rules null out first.
int MatchPlay::TeamOf(const std::shared_ptr<Link>& link) const {
    return links_[0] == link ? 0 : links_[1] == link ? 1 : -1;
}

void MatchPlay::Hear(const std::shared_ptr<Link>& link, const Message& message,
                     Clock::time_point arrived) {
    const int team = link ? TeamOf(link) : -1;
    if (team == -1 || Orphaned()) {
        return;  // a replaced or closed connection's last words
    }
    if (message.action == Actions::kMakeMove) {
        Move(team, message.value, arrived);
    } else if (message.action == Actions::kMatchEnd) {
        Report(team, message.value);
    }
}

// A move counts only when it comes from the side on turn and the server's board accepts it;
// only then does the opponent see it.
void MatchPlay::Move(int team, const std::string& value, Clock::time_point arrived) {
    if (Decided()) {
        Refuse(team, Refusal::MoveAfterEnd, "the match is over");
        return;
    }
    Tafl::Move move;
    try {
        move = MoveFromJson(value);
    } catch (const DecodeError& e) {
        Refuse(team, Refusal::MoveMalformed, std::string("malformed move: ") + e.what());
        return;
    }
    // Asked before Play, so that a move out of turn never reaches the board and is counted under
    // its own cause. The sender is told again to wait.
    if (team != referee_->CurrentTeam()) {
        Refuse(team, Refusal::MoveOutOfTurn, "out of turn: " + move.ToString());
        Send(team, {Actions::kWaitMove, ""});
        return;
    }
    std::vector<std::string> events;
    if (std::string refusal = referee_->Play(move, events); !refusal.empty()) {
        Refuse(team, Refusal::MoveIllegal, "illegal " + move.ToString() + ": " + refusal);
        return;
    }
    // Written anew from the decoded move, so the opponent and the store get the server's form of
    // it, not the client's text.
    std::string text = ToJson(move);
    size_t before = 0;
    {
        const std::lock_guard lock(played_lock_);
        // The count before the move lets the store check the order: the third move carries 2.
        before = played_.size();
        played_.push_back(text);
    }
    if (setup_.keep_moves) {
        // At home on the lobby's executor the store hears of the move before anything else does.
        auto moved = [owner = setup_.owner, id = setup_.id, before, text] {
            if (const auto lobby = owner.lock()) {
                lobby->MatchMoved(id, before, text);
            }
        };
        // Posting from here would let other lobby work run before the store hears of the move.
        // From another executor the call has to be posted, since lobby state belongs to the
        // lobby's executor.
        if (setup_.home == setup_.lobby) {
            moved();
        } else {
            asio::post(setup_.lobby, std::move(moved));
        }
    }
    setup_.metrics->moves_relayed.Add();
    // Framed once, on its way to the one opponent.
    Send(Other(team), {Actions::kMakeMove, std::move(text)}, arrived);
    if (!referee_->Active()) {
        BoardDecided();
    }
}

// Every refusal is counted here, but the log line goes through the lobby, whose throttle is shared
// by all matches and may be touched only on its executor.
void MatchPlay::Refuse(int team, Refusal cause, const std::string& why) {
    setup_.metrics->Refused(cause);
    asio::post(setup_.lobby, [owner = setup_.owner, who = setup_.who[size_t(team)], cause, why] {
        if (const auto lobby = owner.lock()) {
            lobby->MoveRefused(who, cause, why);
        }
    });
}

// The server's board decides the end when it can; a "defeat" report while it has not is a
// resignation; a "win" the board does not show counts for nothing.
void MatchPlay::Report(int team, const std::string& value) {
    const std::string& who = setup_.who[size_t(team)];
    if (ended_ || (value != Actions::kWin && value != Actions::kDefeat)) {
        setup_.log(IgnoredReport(who, value));
        return;
    }
    if (!Decided()) {
        if (value == Actions::kWin) {
            setup_.log(who + ": claims a win the board does not show; ignored");
            return;
        }
        // If team 0 reports a defeat while the board is open, team 1 wins at once, without the
        // report wait.
        reports_[size_t(team)] = value;
        Force(Other(team), TeamName(team) + " resigned");
        return;
    }
    // A report that contradicts the board still counts as that side's report, so it cannot hold up
    // the end.
    reports_[size_t(team)] = value;
    if (value != Result(team, Winner())) {
        setup_.log(who + ": reports " + value + " but the board says " + Result(team, Winner()) +
                   "; the board stands");
    }
    // A side without a link will not report, so the match waits only for a side that is connected.
    if (reports_[size_t(Other(team))] || !links_[size_t(Other(team))]) {
        End();
    }
}

void MatchPlay::BoardDecided() {
    // Atomic because the lobby reads Decided() from its own thread when a player leaves.
    decided_.store(true, std::memory_order_release);
    // Both clients find the end themselves (the opponent only after replaying the last move);
    // their reports, or this timer, close the match.
    report_timer_.expires_after(setup_.report_wait);
    // The weak pointer keeps the timer from holding the play alive. A handler already queued when
    // End cancels the timer still runs, and End then returns early.
    report_timer_.async_wait([weak = weak_from_this()](asio::error_code ec) {
        if (auto self = weak.lock(); !ec && self) {
            self->End();
        }
    });
}

// For ends the board does not show, a resignation or a forfeit. The winner and reason are stored
// before decided_, so a thread that sees the flag can also read them. Callers check first that
// nothing is decided yet.
void MatchPlay::Force(int winner, std::string reason) {
    forced_winner_ = winner;
    forced_reason_ = std::move(reason);
    decided_.store(true, std::memory_order_release);
    End();
}

void MatchPlay::Returned(int team, std::shared_ptr<Link> link, const std::string& opponent_alias,
                         const std::optional<std::string>& other_gone) {
    if (ended_ || Orphaned()) {
        return;  // the lobby has the end on its way, or is gone
    }
    links_[size_t(team)] = std::move(link);
    // The result is known, so the returning player gets the end instead of a board to play on.
    if (Decided()) {
        End();
        return;
    }
    setup_.log(setup_.who[size_t(team)] + " is back in match " + std::to_string(setup_.id));
    // The whole board is sent, so moves relayed while the player was away need not be repeated.
    const SyncInfo info{"Game", team, referee_->CurrentTeam(),
                        Serialize::BoardToJson(*referee_->Board().board)};
    Send(team, {Actions::kSync, ToJson(info)});
    Send(team, {Actions::kOpponent, opponent_alias});
    if (other_gone) {
        Send(team, {Actions::kOpponentGone, *other_gone});
    }
    Send(Other(team), {Actions::kOpponentBack, ""});
}

void MatchPlay::Left(int team) {
    if (Orphaned()) {
        return;
    }
    links_[size_t(team)].reset();
    // If the other side has already reported, there is nobody left to wait for.
    if (!ended_ && Decided() && reports_[size_t(Other(team))]) {
        End();
    }
}

void MatchPlay::Forfeit(int team) {
    if (Orphaned()) {
        return;
    }
    // Checked again here because the player may have come back, or the match been decided, after
    // the lobby's grace timer posted this.
    if (!ended_ && !Decided() && !links_[size_t(team)]) {
        Force(Other(team), TeamName(team) + " stayed away");
    }
}

void MatchPlay::Tell(int team, const Message& message) {
    if (Orphaned()) {
        return;
    }
    if (!ended_) {
        Send(team, message);
    }
}

// A message to a player who is away is dropped; Returned brings them up to date.
void MatchPlay::Send(int team, const Message& message, Clock::time_point relayed_from) {
    if (const std::shared_ptr<Link>& link = links_[size_t(team)]) {
        link->Relay(message, relayed_from);
    }
}

// Once: the lobby sends the result and takes the players back.
void MatchPlay::End() {
    if (std::exchange(ended_, true)) {
        return;
    }
    report_timer_.cancel();
    // -1 means nothing was forced, so the reason comes from the board. The move count is filled in
    // below, under the lock.
    MatchResult result{Winner(), forced_winner_ != -1 ? forced_reason_ : referee_->EndReason(), 0};
    {
        const std::lock_guard lock(played_lock_);
        result.moves = long(played_.size());
    }
    // Posted even when the play is at home on the lobby's executor: a direct call would finish the
    // match inside PlayerReturned, which would then seat the player on a play that is over.
    asio::post(setup_.lobby, [owner = setup_.owner, id = setup_.id, result] {
        if (const auto lobby = owner.lock()) {
            lobby->MatchEnded(id, result);
        }
    });
}

// Returns a copy, so the caller can use it after the lock is released while the play goes on
// adding moves.
std::vector<std::string> MatchPlay::Moves() const {
    const std::lock_guard lock(played_lock_);
    return played_;
}

size_t MatchPlay::MoveCount() const {
    const std::lock_guard lock(played_lock_);
    return played_.size();
}
