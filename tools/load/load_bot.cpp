/*
 * Drives one bot as a state machine on its thread's loop: socket events feed Read, which decodes
 * messages and hands them to Handle, and timers feed OnTimer, which makes a move or tries to queue
 * again. Outgoing messages pass through Send into an outbox that Flush empties as the socket
 * allows. One generation counter covers all pauses, so starting a new pause, ending a match or
 * closing the socket makes older timers void. State stays on the bot's thread except for the
 * atomics and the locked list of sent moves, which the opponent's thread consumes to measure
 * latency.
 */
#include "tools/load/load_bot.h"

#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "boards/serialize.h"
#include "net/compression.h"
#include "net/move_json.h"
#include "net/protocol_actions.h"
#include "rules/board_fixtures.h"

namespace {

// How long a bot that wants to play on waits for its last moves to reach their receiver: it
// queues only once they have, so that each move it sends next is for its next opponent.
constexpr auto kRequeueWait = std::chrono::seconds(2);
constexpr auto kRequeuePoll = std::chrono::milliseconds(1);

}  // namespace

// The thread and roster are kept by reference and must outlive the bot's use of them. The index
// has to be the bot's own place in the roster, since MeetOpponent looks bots up by the number in
// their alias.
LoadBot::LoadBot(BotThread& thread, const Roster& roster, size_t index, std::string identity,
                 uint32_t seed, int move_cap, std::chrono::milliseconds think)
    : thread_(thread),
      roster_(roster),
      identity_(std::move(identity)),
      alias_(AliasOf(index)),
      rng_(seed),
      move_cap_(move_cap),
      think_(think) {}

LoadBot::~LoadBot() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

// The first few failures are printed; the rest are only counted.
void LoadBot::Fail(const std::string& what) {
    // The counter belongs to the thread, so the limit of five printed lines is shared by its bots.
    if (++thread_.stats.errors <= 5) {
        std::fprintf(stderr, "bot error: %s %s\n", identity_.c_str(), what.c_str());
    }
}

void LoadBot::Connect(const sockaddr_in& server) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        Drop(std::string("socket: ") + std::strerror(errno));
        return;
    }
    const int one = 1;
    // Sends small frames at once instead of letting the system hold them back to join them, which
    // would show up in the measured latency.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 &&
        errno != EINPROGRESS) {
        Drop(std::string("connect: ") + std::strerror(errno));
        return;
    }
    if (!thread_.loop.Watch(fd_, EPOLLOUT, *this)) {  // writable once connected
        Drop(std::string("epoll: ") + std::strerror(errno));
        return;
    }
    // Go out once connected; the alias before the queue, so the opponent hears it.
    Send({Actions::kConnect, identity_});
    Send({Actions::kRegister, alias_});
}

void LoadBot::EnterQueue() {
    queued_ = true;
    Send({Actions::kEnterQueue, ""});
}

void LoadBot::StopWaiting() {
    // A bot already matched is left alone: its match ends it through MatchOver.
    if (queued_ && !finished_) {
        Send({Actions::kLeaveQueue, ""});
        queued_ = false;
        Finish();
    }
}

void LoadBot::Finish() {
    if (finished_.exchange(true)) {
        return;  // counted once, whatever else happens to it
    }
    if (on_finished) {
        on_finished();
    }
}

// A bot whose connection is gone plays no more: it stops, so that the run ends with the error
// counted instead of waiting for its time limit.
void LoadBot::Drop(const std::string& what) {
    // A connection lost after the bot has finished is no error, so it is closed without being
    // counted.
    if (!finished_) {
        Fail(what);
    }
    Close();
    if (!finished_) {
        Finish();
    }
}

void LoadBot::Close() {
    // Voids pauses still in the loop's heap, which has no cancel.
    ++pause_generation_;
    if (fd_ >= 0) {
        // Taken out of epoll while the descriptor is still open, as epoll_ctl needs a valid one.
        thread_.loop.Forget(fd_);
        close(fd_);
        fd_ = -1;
    }
}

size_t LoadBot::Unseen() const {
    std::lock_guard guard(unseen_lock_);
    return unseen_.size();
}

void LoadBot::OnEvents(uint32_t epoll_events) {
    if (!connected_) {
        int error = 0;
        socklen_t length = sizeof error;
        // The first event only says that the connection attempt is over; SO_ERROR tells whether it
        // worked. On success the bot switches to waiting for input and flushes what was queued
        // meanwhile.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            Drop(std::string("connect: ") + std::strerror(error));
            return;
        }
        connected_ = true;
        want_write_ = false;
        thread_.loop.Change(fd_, EPOLLIN, *this);
        Flush();
        return;
    }
    // Hang-ups and errors go through Read too, so that recv reports the cause and Drop handles it.
    if (epoll_events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        Read();
    }
    // Read may have closed the socket, hence the second look at fd_.
    if (fd_ >= 0 && (epoll_events & EPOLLOUT)) {
        Flush();
    }
}

void LoadBot::Read() {
    // One recv of at most 4096 bytes per event; if more is waiting, the level-triggered loop calls
    // again.
    const ssize_t n = recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        Drop(n == 0 ? std::string("closed by the server")
                    : std::string("receive: ") + std::strerror(errno));
        return;
    }
    // The try covers Handle as well as decoding, so a team number that std::stoi cannot parse also
    // drops the bot.
    try {
        for (const Message& m :
             decoder_.Decode(std::span<const uint8_t>(buffer_.data(), size_t(n)))) {
            Handle(m);
            // A failed send inside Handle closes the socket; the remaining messages of this batch
            // are then abandoned.
            if (fd_ < 0) {
                return;
            }
        }
    } catch (const std::exception& e) {
        Drop(std::string("bad message: ") + e.what());
    }
}

void LoadBot::Handle(const Message& message) {
    const std::string& action = message.action;
    if (action == Actions::kMatchFound) {
        queued_ = false;
        Send({Actions::kMatchFound, Actions::kConfirmed});
        if (matches_begun_++ == 0 && on_matched) {
            on_matched();
        }
    } else if (action == Actions::kTeam) {
        // Needed before the map arrives, because StartMatch compares it with the side to move.
        team_ = std::stoi(message.value);
    } else if (action == Actions::kMap) {
        StartMatch(message.value);
    } else if (action == Actions::kRegister && message.value != Actions::kConfirmed) {
        Fail("alias refused: " + message.value);
    } else if (action == Actions::kOpponent) {
        MeetOpponent(message.value);
    } else if (action == Actions::kMakeMove) {
        Send({Actions::kConfirm, ""});
        if (!message.value.empty()) {
            ReceiveMove(message.value);
        }
    } else if (action == Actions::kWaitMove) {
        Send({Actions::kConfirm, ""});
    } else if (action == Actions::kMatchEnd) {
        Send({Actions::kConfirm, ""});
        MatchOver();
    }
}

void LoadBot::StartMatch(const std::string& board_text) {
    // Compares the compressed text, so a repeated map costs neither decompression nor parsing.
    if (!thread_.map || thread_.map_text != board_text) {
        auto board = std::make_unique<BoardRules>();
        board->board = Serialize::JsonToBoard(Compression::Decompress(board_text));
        ApplyRuleFixtures(*board);
        thread_.map = std::move(board);
        thread_.map_text = board_text;
    }
    // Counted only when there was no board, so a second map before the match end does not count
    // the bot twice.
    if (!board_) {
        thread_.in_match.fetch_add(1, std::memory_order_relaxed);
    }
    board_ = std::make_unique<RulesMatch>(Serialize::DeepClone(thread_.map->board));
    moves_made_ = 0;
    reported_ = false;
    if (board_->CurrentTeam() == team_) {
        ThinkThenMove();
    }
}

// Unique to this run: a server that outlives runs keeps the aliases of the last one.
std::string LoadBot::AliasOf(size_t index) {
    return std::to_string(getpid()) + "-" + std::to_string(index);
}

void LoadBot::MeetOpponent(const std::string& alias) {
    opponent_ = nullptr;
    // For "4211-17" the dash is at 4 and the index is 17; the bot at 17 is accepted only if its
    // whole alias matches, which rules out one from another process.
    const size_t dash = alias.find('-');
    if (dash != std::string::npos && dash + 1 < alias.size()) {
        const size_t index = std::strtoul(alias.c_str() + dash + 1, nullptr, 10);
        if (index < roster_.size() && roster_[index]->alias_ == alias) {
            opponent_ = roster_[index].get();
        }
    }
    if (opponent_ == nullptr) {
        Fail("an opponent that is not a bot: " + alias);
    }
}

void LoadBot::ReceiveMove(const std::string& value) {
    // Taken before the JSON is parsed, to keep the bot's own work out of the latency.
    const auto now = Clock::now();
    const Tafl::Move move = MoveFromJson(value);
    const auto sent = opponent_ ? opponent_->TakeFromUnseen(move) : std::nullopt;
    if (!sent) {
        ++thread_.stats.out_of_order;
    } else {
        thread_.stats.latency_us.push_back(static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(now - *sent).count()));
        // Pushed together with the latency, so equal positions in the two vectors describe the
        // same move.
        thread_.stats.received.push_back(now);
    }
    ++thread_.stats.moves_relayed;
    if (!board_) {
        Fail("a move before the map");
        return;
    }
    events_.clear();
    if (!board_->Play(move, events_).empty()) {
        Fail("relayed move refused by our rules: " + move.ToString());
        return;
    }
    if (!board_->Active()) {
        Report();
    } else if (board_->CurrentTeam() == team_) {
        ThinkThenMove();
    }
}

// Called by the receiver, on its thread.
std::optional<LoadBot::Clock::time_point> LoadBot::TakeFromUnseen(const Tafl::Move& move) {
    std::lock_guard guard(unseen_lock_);
    // Only the oldest move is compared. On a mismatch the list stays as it is, and what remains is
    // counted as lost when the sender queues again after its wait.
    if (unseen_.empty() || !(unseen_.front().first == move)) {
        return std::nullopt;
    }
    const Clock::time_point sent = unseen_.front().second;
    unseen_.pop_front();
    return sent;
}

void LoadBot::MatchOver() {
    ++thread_.stats.match_ends;
    ++pause_generation_;  // a pause for a move in this match is over
    if (board_) {
        thread_.in_match.fetch_sub(1, std::memory_order_relaxed);
        board_.reset();
    }
    team_ = -1;
    if (play_on && play_on()) {
        // Set once per match end, so the repeated polls in Requeue share one deadline.
        requeue_since_ = Clock::now();
        Requeue();
        return;
    }
    Finish();
}

void LoadBot::Requeue() {
    const size_t unseen = Unseen();
    // With one move unseen after 1.5 s this pauses another 1 ms; from 2 s on, the move is added to
    // lost, the list is cleared and the bot queues anyway.
    if (unseen > 0 && Clock::now() - requeue_since_ < kRequeueWait) {
        PauseFor(kRequeuePoll, Pause::Requeue);
        return;
    }
    if (unseen > 0) {
        std::lock_guard guard(unseen_lock_);
        // The size is read again under the lock, as the opponent may have taken a move since the
        // check above.
        thread_.stats.lost += long(unseen_.size());
        unseen_.clear();
    }
    EnterQueue();
}

void LoadBot::PauseFor(Clock::duration pause, Pause kind) {
    pause_kind_ = kind;
    // The new generation replaces any earlier pause, so one is live at a time and a single
    // pause_kind_ is enough.
    thread_.loop.At(Clock::now() + pause, *this, ++pause_generation_);
}

void LoadBot::OnTimer(uint64_t generation) {
    if (generation != pause_generation_ || fd_ < 0) {
        return;
    }
    if (pause_kind_ == Pause::Requeue) {
        Requeue();
        return;
    }
    if (finished_ || !board_) {
        return;
    }
    // The gate holds back just the bot's first move of its first match; later matches start
    // without asking.
    if (matches_begun_ == 1 && moves_made_ == 0 && start_gate && !start_gate()) {
        ThinkThenMove();  // ask again after another pause
        return;
    }
    MakeMove();
}

// A mean of 100 ms gives a pause from 50 to 150 ms, both ends included.
void LoadBot::ThinkThenMove() {
    // Spread around the mean so that the bots do not move in lockstep.
    const auto pause = std::chrono::milliseconds(
        std::uniform_int_distribution<long>(think_.count() / 2, think_.count() * 3 / 2)(rng_));
    PauseFor(pause, Pause::Think);
}

void LoadBot::MakeMove() {
    // The cap counts this bot's own moves, not those of both sides.
    if (moves_made_ >= move_cap_) {
        // Long enough: resign, which the server turns into the end of the match.
        ++thread_.stats.matches_resigned;
        // Keeps Report from sending a second result. The board stays until the server's match end
        // arrives.
        reported_ = true;
        Send({Actions::kMatchEnd, Actions::kDefeat});
        return;
    }
    // The referee's own position lists the moves in the order of the tiles board's generator.
    const Tafl::Position& position = board_->GetPosition();
    legal_.clear();
    position.GenerateMoves(team_, legal_);
    const Tafl::Move move = position.ToMove(
        legal_.at(std::uniform_int_distribution<size_t>(0, legal_.size() - 1)(rng_)));
    events_.clear();
    board_->Play(move, events_);
    ++moves_made_;
    {
        // Recorded before sending: the opponent may run on another thread, and could otherwise
        // receive the move before it is listed and count it as out of order.
        std::lock_guard guard(unseen_lock_);
        unseen_.emplace_back(move, Clock::now());
    }
    Send({Actions::kMakeMove, ToJson(move)});
    if (!board_->Active()) {
        ++thread_.stats.matches_won_by_board;
        Report();
    }
}

void LoadBot::Report() {
    // One result per match; StartMatch clears the flag.
    if (!reported_) {
        reported_ = true;
        Send({Actions::kMatchEnd, board_->Winner() == team_ ? Actions::kWin : Actions::kDefeat});
    }
}

void LoadBot::Send(const Message& message) {
    const std::vector<uint8_t> bytes = encoder_.Encode(message);
    outbox_.insert(outbox_.end(), bytes.begin(), bytes.end());
    // Equal sizes mean the outbox was empty before. With 30 bytes waiting and 20 added, 50 differs
    // from 20, and the bytes go out with the flush already due.
    if (outbox_.size() == bytes.size()) {
        Flush();  // nothing was waiting: try the socket now
    }
}

void LoadBot::Flush() {
    // Messages sent before the connection is up stay in the outbox until OnEvents flushes them.
    if (!connected_ || fd_ < 0 || outbox_.empty()) {
        return;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the process.
    const ssize_t sent = send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) {
        Drop(std::string("send: ") + std::strerror(errno));
        return;
    }
    // The socket may take only part: of 50 bytes with 30 taken, 20 stay and EPOLLOUT is requested.
    // After EAGAIN or EINTR nothing is erased.
    outbox_.erase(outbox_.begin(), outbox_.begin() + (sent > 0 ? sent : 0));
    // Wait for room only while something is left: a writable socket would wake us for nothing.
    if (want_write_ != !outbox_.empty()) {
        want_write_ = !outbox_.empty();
        thread_.loop.Change(fd_, want_write_ ? EPOLLIN | EPOLLOUT : EPOLLIN, *this);
    }
}
