/*
 * Reads commands line by line from stdin and answers on stdout, while a search may be running on a
 * second thread. A position command builds the match, and a later go command starts a worker that
 * thinks about it, prints info lines and ends with a best move or an error. The two threads share
 * the match, the engine, two atomic flags and the output lock. While searching_ is set, position
 * and go are refused, so the match stays fixed under the search, but stop and isready still work.
 */
#include <atomic>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ai/strong/level.h"
#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "app/tafl_board/strong_play.h"

namespace {

// Words of a line; a board's name with spaces goes in double quotes.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        if (word.front() == '"') {
            std::string rest;
            // The stream splits at whitespace, so a quoted name arrives in pieces that are joined
            // with one space each: "my and board" become "my board", and a run of spaces inside
            // the quotes shrinks to one. The size test keeps a lone quote mark from counting as
            // both the opening and the closing one.
            while (word.size() < 2 || word.back() != '"') {
                if (!(in >> rest))
                    throw std::invalid_argument("a quoted name is not closed");
                word += " " + rest;
            }
            word = word.substr(1, word.size() - 2);
        }
        words.push_back(word);
    }
    return words;
}

// Reads the value after a go keyword and throws if it is absent, malformed or outside 1 to max.
long long Number(const std::string& key, const std::vector<std::string>& words, size_t i,
                 long long max) {
    if (i >= words.size())
        throw std::invalid_argument("go " + key + " needs a number");
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(words[i], &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoll stops at the first character it cannot use, so "12x" gives 12 with used at 2 of 3
    // characters and is refused. An empty word passes the length test with used at 0, but n is
    // still 0 and fails the range.
    if (used != words[i].size() || n < 1 || n > max)
        throw std::invalid_argument("go " + key + ": \"" + words[i] +
                                    "\" is not a whole number from 1 to " + std::to_string(max));
    return n;
}

// One engine over stdin and stdout. A search runs on its own thread so that "stop" is read
// while it thinks; the board may not change until it has answered.
class Session {
  public:
    Session(std::string assets, int threads) : assets_(std::move(assets)) {
        engine_.Threads(threads);
    }
    // Destroying a std::thread that is still joinable ends the process, so the worker is joined
    // before the members it uses go away.
    ~Session() { Finish(true); }

    // False once the session should end.
    bool Handle(const std::string& line) {
        // A bad command becomes an error line and the session goes on; only quit returns false.
        try {
            return Dispatch(Words(line));
        } catch (const std::exception& e) {
            Say(std::string("error ") + e.what());
        }
        return true;
    }

    // Waits for a running search; stops it first when `now`.
    void Finish(bool now) {
        if (now)
            stop_ = true;
        // A worker that has already answered stays joinable until it is joined here. A second call
        // finds nothing to join and does nothing.
        if (worker_.joinable())
            worker_.join();
    }

  private:
    bool Dispatch(const std::vector<std::string>& words) {
        if (words.empty())
            return true;
        const std::string& verb = words[0];
        if (verb == "quit")
            return false;
        if (verb == "stop") {
            Finish(true);  // its best move comes before the next line is read
        } else if (verb == "isready") {
            Say("readyok");
        } else if (verb == "position") {
            Position(words);
        } else if (verb == "go") {
            Go(words);
        } else {
            throw std::invalid_argument("unknown command \"" + verb +
                                        "\": position FILE [moves ...], go [movetime MS | "
                                        "depth N | nodes N], stop, isready, quit");
        }
        return true;
    }

    void Position(const std::vector<std::string>& words) {
        if (searching_)
            throw std::invalid_argument("a search is running: stop it first");
        if (words.size() < 2)
            throw std::invalid_argument("position needs a board file or a built-in map's name");
        size_t first = 2;
        if (first < words.size() && words[first] == "moves")
            ++first;
        // The new match is built aside and replaces match_ only after its last move is accepted,
        // so a bad file or move leaves the previous position in place.
        auto match = std::make_unique<RulesMatch>(ReadBoard(words[1], BoardForm::Auto, assets_));
        PlayMoveTexts(*match, std::vector<std::string>(words.begin() + long(first), words.end()));
        match_ = std::move(match);
        engine_.ClearTable();
    }

    void Go(const std::vector<std::string>& words) {
        if (searching_)
            throw std::invalid_argument("a search is running");
        if (match_ == nullptr)
            throw std::invalid_argument("no position: send position FILE first");
        if (!match_->Active())
            throw std::invalid_argument("the match is over: " + TeamName(match_->Winner()) +
                                        " won, " + match_->EndReason());
        Strong::Limits limits;
        // Arguments come in pairs, so "go depth 6 nodes 1000" sets both limits, and a repeated
        // keyword keeps its last value.
        for (size_t i = 1; i < words.size(); i += 2) {
            if (words[i] == "movetime")
                limits.movetime_ms = int(Number("movetime", words, i + 1, 3'600'000));
            else if (words[i] == "depth")
                limits.depth = int(Number("depth", words, i + 1, Strong::kMaxPly - 2));
            else if (words[i] == "nodes")
                limits.nodes = uint64_t(Number("nodes", words, i + 1, 1'000'000'000'000LL));
            else
                throw std::invalid_argument("go takes movetime MS, depth N or nodes N, not \"" +
                                            words[i] + "\"");
        }
        if (words.size() == 1)
            limits = Strong::ParseLevel("master").limits;
        // The last worker may have cleared searching_ but not been joined, and assigning over a
        // joinable std::thread ends the process.
        Finish(false);
        // An earlier stop leaves the flag set, which would carry over into this search. Both flags
        // are set before the thread starts, so the next line read already sees a search running.
        stop_ = false;
        searching_ = true;
        worker_ = std::thread([this, limits] { Search(limits); });
    }

    void Search(const Strong::Limits& limits) {
        engine_.OnInfo([this](const Strong::Info& info) { Say(InfoLine(info)); });
        const Strong::Result r =
            engine_.Think(*match_->Board().board, match_->CurrentTeam(),
                          Strong::PlayedMoves(match_->Board()), limits, &stop_);
        // Done before the answer: a client may send its next position the moment it reads it.
        searching_ = false;
        Say(r.found ? BestMoveLine(r.best) : "error the side to move has no move");
    }

    void Say(const std::string& line) {
        // Info lines come from the worker while replies such as readyok come from the reading
        // thread; the lock keeps each line whole, and endl flushes it so that a client on a pipe
        // gets it at once.
        const std::lock_guard<std::mutex> lock(out_);
        std::cout << line << std::endl;
    }

    std::string assets_;
    std::unique_ptr<RulesMatch> match_;
    Strong::Engine engine_{kThinkTableMegabytes};
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> searching_{false};
    std::mutex out_;
};

}  // namespace

int RunEngine(const EngineOptions& o) {
    Session session(o.assets, o.threads);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!session.Handle(line)) {
            session.Finish(true);
            return 0;
        }
    }
    // At end of input the search runs to its own limits, so commands piped in from a file still
    // get their full answer, whereas quit cuts it short.
    session.Finish(false);
    return 0;
}
