#include "tools/load/load_bot.h"

#include <cstdio>

#include <asio/write.hpp>

#include "boards/serialize.h"
#include "net/move_json.h"
#include "rules/board_fixtures.h"

namespace {

// The first few failures are printed; the rest are only counted.
void Fail(LoadStats& stats, const std::string& what) {
    if (++stats.errors <= 5) {
        std::fprintf(stderr, "bot error: %s\n", what.c_str());
    }
}

}  // namespace

LoadBot::LoadBot(asio::io_context& io, std::string identity, LoadStats& stats, uint32_t seed,
                 int move_cap, std::chrono::milliseconds think)
    : socket_(io),
      identity_(std::move(identity)),
      stats_(stats),
      rng_(seed),
      move_cap_(move_cap),
      think_(think),
      think_timer_(io) {}

void LoadBot::Connect(const asio::ip::tcp::endpoint& server) {
    socket_.async_connect(server, [this](const asio::error_code& ec) {
        if (ec) {
            Fail(stats_, "connect: " + ec.message());
            return;
        }
        socket_.set_option(asio::ip::tcp::no_delay(true));
        connected_ = true;
        Read();
        Write();
    });
    Send({"connect", identity_});  // goes out once connected
}

void LoadBot::Close() {
    think_timer_.cancel();
    asio::error_code ignored;
    socket_.close(ignored);
}

void LoadBot::Read() {
    socket_.async_read_some(asio::buffer(buffer_), [this](const asio::error_code& ec, size_t n) {
        if (ec) {
            if (!finished_ && ec != asio::error::operation_aborted) {
                Fail(stats_, identity_ + " receive: " + ec.message());
            }
            return;
        }
        try {
            for (const Message& m : decoder_.Decode(std::span<const uint8_t>(buffer_.data(), n))) {
                Handle(m);
            }
        } catch (const std::exception& e) {
            Fail(stats_, identity_ + " bad message: " + e.what());
            return;
        }
        Read();
    });
}

void LoadBot::Handle(const Message& message) {
    const std::string& action = message.action;
    if (action == "matchfound") {
        Send({"matchfound", "confirm"});
        if (on_matched) {
            on_matched();
        }
    } else if (action == "team") {
        team_ = std::stoi(message.value);
    } else if (action == "map") {
        StartMatch(message.value);
    } else if (action == "makemove") {
        Send({"confirm", ""});
        if (!message.value.empty()) {
            ReceiveMove(message.value);
        }
    } else if (action == "waitmove") {
        Send({"confirm", ""});
    } else if (action == "matchend") {
        Send({"confirm", ""});
        finished_ = true;
        if (on_finished) {
            on_finished();
        }
    }
}

void LoadBot::StartMatch(const std::string& board_text) {
    BoardRules board;
    board.board = Serialize::JsonToBoard(board_text);
    ApplyRuleFixtures(board);
    board_ = std::make_unique<RulesMatch>(board.board);
    if (board_->CurrentTeam() == team_) {
        ThinkThenMove();
    }
}

void LoadBot::ReceiveMove(const std::string& value) {
    const auto now = Clock::now();
    const Tafl::Move move = MoveFromJson(value);
    auto& sent = opponent_->unseen_;
    if (sent.empty() || !(sent.front().first == move)) {
        ++stats_.out_of_order;
    } else {
        stats_.latency_us.push_back(static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(now - sent.front().second)
                .count()));
        stats_.received.push_back(now);
        sent.pop_front();
    }
    ++stats_.moves_relayed;
    events_.clear();
    if (!board_->Play(move, events_).empty()) {
        Fail(stats_, identity_ + " relayed move refused by our rules: " + move.ToString());
        return;
    }
    if (!board_->Active()) {
        Report();
    } else if (board_->CurrentTeam() == team_) {
        ThinkThenMove();
    }
}

void LoadBot::ThinkThenMove() {
    // Spread around the mean so that 2,000 bots do not move in lockstep.
    const auto pause = std::chrono::milliseconds(
        std::uniform_int_distribution<long>(think_.count() / 2, think_.count() * 3 / 2)(rng_));
    think_timer_.expires_after(pause);
    think_timer_.async_wait([this](const asio::error_code& ec) {
        if (ec || finished_) {
            return;
        }
        if (moves_made_ == 0 && start_gate && !start_gate()) {
            ThinkThenMove();  // ask again after another pause
            return;
        }
        MakeMove();
    });
}

void LoadBot::MakeMove() {
    if (moves_made_ >= move_cap_) {
        // Long enough: resign, which the server turns into the end of the match.
        ++stats_.matches_resigned;
        reported_ = true;
        Send({"matchend", "defeat"});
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
    unseen_.emplace_back(move, Clock::now());
    Send({"makemove", ToJson(move)});
    if (!board_->Active()) {
        ++stats_.matches_won_by_board;
        Report();
    }
}

void LoadBot::Report() {
    if (!reported_) {
        reported_ = true;
        Send({"matchend", board_->Winner() == team_ ? "win" : "defeat"});
    }
}

void LoadBot::Send(const Message& message) {
    outbox_.push_back(encoder_.Encode(message));
    Write();
}

void LoadBot::Write() {
    if (writing_ || outbox_.empty() || !connected_) {
        return;
    }
    writing_ = true;
    asio::async_write(socket_, asio::buffer(outbox_.front()),
                      [this](const asio::error_code& ec, size_t) {
                          writing_ = false;
                          if (ec) {
                              if (!finished_) {
                                  Fail(stats_, identity_ + " send: " + ec.message());
                              }
                              return;
                          }
                          outbox_.pop_front();
                          Write();
                      });
}
