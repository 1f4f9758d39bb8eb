/*
 * Plays a series of games between two levels, a and b, on one map, then prints each game and the
 * score of a. RunMatch hands out game indices to threads, and PlayGame derives sides, opening and
 * seeds from the index and the options, so the setup does not depend on which thread takes a game.
 * Each side gets its own Player, which proposes a move; the RulesMatch decides whether it stands
 * and when the game is over. Tally and Summary turn the finished games into scores.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "ai/ai.h"
#include "ai/strong/level.h"
#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "app/tafl_board/external_player.h"
#include "app/tafl_board/strong_play.h"
#include "rules/move_generation.h"
#include "rules/move_text.h"

using Tafl::Move;

namespace {

// One side of a game: a computer player of some level.
class Player {
  public:
    virtual ~Player() = default;
    // May throw: PlayGame counts a std::exception from here as a loss for the side to move.
    virtual Move Choose(const RulesMatch& match) = 0;
};

class StandardPlayer : public Player {
  public:
    StandardPlayer(const Strong::Level& level, const RulesMatch& match, uint64_t seed)
        : ai_(level.difficulty, match.Board().Width(), match.Board().Height(), match.Board()) {
        ai_.Seed(seed);
    }
    Move Choose(const RulesMatch& match) override {
        // The search gets its own copy of the tiles, since the match's are read-only here. The AI
        // lives for the whole game, so UseRules hands it the current board before each move.
        Tafl::Tiles copy = AI::CopyTiles(match.Board().GetTiles());
        ai_.UseRules(match.Board());
        return ai_.GetMove(copy, match.CurrentTeam());
    }

  private:
    AI ai_;
};

class StrongPlayer : public Player {
  public:
    StrongPlayer(const Strong::Level& level, uint64_t seed) : limits_(level.limits) {
        engine_.Seed(seed);
    }
    Move Choose(const RulesMatch& match) override {
        return engine_
            .Think(*match.Board().board, match.CurrentTeam(), Strong::PlayedMoves(match.Board()),
                   limits_)
            .best;
    }

  private:
    Strong::Engine engine_{16};
    Strong::Limits limits_;
};

// Another build of the tool, through its engine command.
class ExternalPlayer : public Player {
  public:
    ExternalPlayer(const Strong::Level& level, const MatchOptions& o)
        : engine_(level.program, AssetsDir(o.assets)), limits_(level.limits), map_(o.map) {}
    // The current tiles are not sent: the other program gets the map and the moves played so far
    // and has to reach the position from them.
    Move Choose(const RulesMatch& match) override {
        std::vector<std::string> moves;
        for (const Move& m : Strong::PlayedMoves(match.Board()))
            moves.push_back(MoveText(m));
        return ParseMove(engine_.BestMove(map_, moves, limits_));
    }

  private:
    ExternalEngine engine_;
    Strong::Limits limits_;
    std::string map_;
};

std::unique_ptr<Player> MakePlayer(const Strong::Level& level, const RulesMatch& match,
                                   const MatchOptions& o, uint64_t seed) {
    // The program is tested first because LevelWithMovetime sets no other kind of level for
    // "engine:PATH". An external player gets no seed.
    if (!level.program.empty())
        return std::make_unique<ExternalPlayer>(level, o);
    if (level.standard)
        return std::make_unique<StandardPlayer>(level, match, seed);
    return std::make_unique<StrongPlayer>(level, seed);
}

struct Game {
    bool a_attacks = true;
    int winner = Tafl::kNoTeam;  // none: a draw at the move cap
    std::string reason;
    int moves = 0;
};

// A few random moves that end nothing, the same for both games of a pair.
void PlayOpening(RulesMatch& match, uint64_t seed) {
    std::mt19937_64 rng(seed);
    // Gives 2, 3 or 4 plies.
    const int plies = 2 + int(rng() % 3);
    std::vector<Move> moves;
    for (int i = 0; i < plies; ++i) {
        moves.clear();
        GenerateMoves(match.Board(), match.Board().GetTiles(), match.CurrentTeam(), moves);
        std::shuffle(moves.begin(), moves.end(), rng);
        // Candidates are tried on a scratch position, so only an accepted move reaches the match.
        // It is built anew for each candidate from the match's board.
        Strong::Position pos;
        pos.Build(*match.Board().board, match.CurrentTeam());
        for (const Move& m : moves) {
            Strong::Position::Undo undo;
            Strong::MoveList replies;
            if (pos.Make(pos.FromMove(m), undo) != Strong::Outcome::None)
                continue;
            pos.Generate(replies);
            // The move is kept only if the other side can answer it. If no candidate passes, this
            // ply is left out and the opening is shorter.
            if (replies.can_step) {
                std::vector<std::string> events;
                match.Play(m, events);
                break;
            }
            pos.Unmake(undo);
        }
    }
}

Game PlayGame(const MatchOptions& o, const Strong::Level& a, const Strong::Level& b, int index) {
    Game game;
    // Games come in pairs with the sides swapped: with 4 openings, games 4 and 5 both use opening
    // 2, and a attacks in game 4 and defends in game 5.
    game.a_attacks = index % 2 == 0;
    const int opening = (index / 2) % std::max(1, o.openings);
    RulesMatch match(ReadBoard(o.map, BoardForm::Auto, o.assets));
    // The factor keeps the openings of neighbouring seeds apart: seed 1 with opening 2 gives
    // 1000005, seed 2 starts at 2000006.
    PlayOpening(match, o.seed * 1000003 + uint64_t(opening));
    const uint64_t seed = o.seed + uint64_t(index);
    std::unique_ptr<Player> attacker = MakePlayer(game.a_attacks ? a : b, match, o, seed);
    std::unique_ptr<Player> defender = MakePlayer(game.a_attacks ? b : a, match, o, seed + 7);
    while (match.Active() && game.moves < o.max_moves) {
        const int team = match.CurrentTeam();
        Move m;
        try {
            m = (team == Tafl::kAttackers ? attacker : defender)->Choose(match);
        } catch (const std::exception& e) {
            game.winner = 1 - team;
            game.reason = "the " + TeamName(team) + " could not move: " + e.what();
            return game;
        }
        std::vector<std::string> events;
        const std::string refusal = match.Play(m, events);
        // Counted before the refusal is looked at, so a refused move is part of the total.
        ++game.moves;
        if (!refusal.empty()) {
            game.winner = 1 - team;
            game.reason = "the " + TeamName(team) + " played " + m.ToString() + ": " + refusal;
            return game;
        }
    }
    game.winner = match.Winner();
    // A match still active here left the loop through the move cap.
    game.reason = match.Active() ? "a draw at the move cap" : match.EndReason();
    return game;
}

struct Tally {
    int wins = 0;
    int losses = 0;
    int draws = 0;
    int Games() const { return wins + losses + draws; }
    void Add(const Game& g) {
        // The winner is a side, not a level: when b attacks and the attackers win, a_team is the
        // defenders and a gets a loss.
        const int a_team = g.a_attacks ? Tafl::kAttackers : Tafl::kDefenders;
        (g.winner == Tafl::kNoTeam ? draws : g.winner == a_team ? wins : losses) += 1;
    }
};

std::string Percent(double p) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * p);
    return text;
}

// Wins, losses and draws, and the score (a draw counts half) with its 95 % interval.
std::string Summary(const Tally& t) {
    // At least 1, because a tally can be empty: after a single game, a has no games as defender.
    const double n = std::max(1, t.Games());
    const double p = (t.wins + 0.5 * t.draws) / n;
    // With 6 wins, 2 losses and 2 draws, p is 0.7 and half about 0.284, so the interval prints as
    // 41.6 % to 98.4 %. At p = 0 or 1 it shrinks to a point.
    const double half = 1.96 * std::sqrt(p * (1 - p) / n);
    return std::to_string(t.Games()) + " games, " + std::to_string(t.wins) + " wins, " +
           std::to_string(t.losses) + " losses, " + std::to_string(t.draws) + " draws, score " +
           Percent(p) + " (95 % interval " + Percent(std::max(0.0, p - half)) + " to " +
           Percent(std::min(1.0, p + half)) + ")";
}

// A level, or "engine:PATH" (that program's engine command at `movetime`, else 300 ms).
Strong::Level LevelWithMovetime(const std::string& text, int movetime) {
    if (text.rfind("engine:", 0) == 0) {
        Strong::Level level;
        level.name = text;
        level.program = text.substr(7);
        // Tested while the levels are read, so a wrong path stops the command before the first
        // game.
        if (access(level.program.c_str(), X_OK) != 0)
            throw std::invalid_argument("level \"" + text + "\": no program to run there");
        level.limits.movetime_ms = movetime > 0 ? movetime : Strong::kStrongMoveMs;
        return level;
    }
    Strong::Level level = Strong::ParseLevel(text);
    // Replaces a time limit only; a level without one keeps its own limits.
    if (movetime > 0 && level.limits.movetime_ms > 0)
        level.limits.movetime_ms = movetime;
    return level;
}

}  // namespace

int RunMatch(const MatchOptions& o) {
    const Strong::Level a = LevelWithMovetime(o.a, o.movetime);
    const Strong::Level b = LevelWithMovetime(o.b, o.movetime);
    ReadBoard(o.map, BoardForm::Auto, o.assets);  // a bad map fails before any game
    // Sized before the threads start: each game writes its own slot and the vector never grows, so
    // no lock is needed.
    std::vector<Game> games(size_t(o.games));
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic counter gives each index to one thread, and a thread that finishes early
        // takes the next game.
        for (int i = next++; i < o.games; i = next++)
            games[size_t(i)] = PlayGame(o, a, b, i);
    };
    std::vector<std::thread> jobs;
    // Starts at 1 because the calling thread works too: 4 jobs and 10 games start 3 threads.
    for (int j = 1; j < std::min(o.jobs, o.games); ++j)
        jobs.emplace_back(work);
    work();
    for (std::thread& t : jobs)
        t.join();

    Tally all, as_attacker, as_defender;
    // Printed after all threads have joined, so the lines follow the game index and not the order
    // of finishing.
    for (size_t i = 0; i < games.size(); ++i) {
        const Game& g = games[i];
        all.Add(g);
        (g.a_attacks ? as_attacker : as_defender).Add(g);
        std::cout << "game " << i + 1 << ": " << a.name << " as "
                  << (g.a_attacks ? "attacker" : "defender") << ", "
                  << (g.winner == Tafl::kNoTeam ? "draw" : TeamName(g.winner) + " wins") << ", "
                  << g.reason << ", " << g.moves << " moves\n";
    }
    std::cout << a.name << " against " << b.name << " on " << o.map << ": " << Summary(all) << '\n'
              << a.name << " as attacker: " << Summary(as_attacker) << '\n'
              << a.name << " as defender: " << Summary(as_defender) << '\n';
    return 0;
}
