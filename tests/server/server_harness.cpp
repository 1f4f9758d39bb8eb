/*
 * Runs a real TaflServer inside the test process and plays clients against it over sockets.
 * StartServer has to come first, since Join and StartMatch connect to the port it stores. The
 * server's log lines arrive from its own threads and are read by the test, so both sides go
 * through log_lock_. Mirror keeps a second copy of the match, which stays equal to the server's as
 * long as a test plays into it the moves the server accepted.
 */
#include "tests/server/server_harness.h"

#include <fstream>
#include <sstream>

#include "boards/serialize.h"
#include "net/move_json.h"
#include "rules/board_fixtures.h"
#include "rules/move_generation.h"

using namespace std::chrono_literals;

ServerConfig ServerTest::FastConfig() {
    ServerConfig config;
    // Port 0 lets the system pick a free one; the real number is known after Start.
    config.port = 0;
    config.assets = std::string(TAFL_SOURCE_DIR) + "/assets";
    config.map = "brandubh";
    config.grace = 400ms;
    config.idle = 3000ms;
    config.report_wait = 300ms;
    config.accept_wait = 1000ms;
    config.seed = 7;
    return config;
}

void ServerTest::StartServer(ServerConfig config) {
    config_ = config;
    // Called while the server runs, off the test's thread, hence the lock. It captures the
    // fixture, so the server must be gone before the fixture is.
    server_ = std::make_unique<TaflServer>(config, [this](const std::string& line) {
        std::lock_guard g(log_lock_);
        log_.push_back(line);
    });
    // Start comes before Port, and both before the thread, so a client can connect as soon as this
    // returns.
    server_->Start();
    port_ = server_->Port();
    thread_ = std::thread([this] { server_->Run(); });
}

void ServerTest::TearDown() {
    // Without a server there is no thread either, and joining an empty thread would throw.
    if (server_) {
        // Run has to return before the join can, and the thread still uses server_ until then, so
        // the reset comes last.
        server_->Stop();
        thread_.join();
        server_.reset();
    }
}

// Does not wait for an answer: the server may not have handled the connect when this returns.
RawPeer ServerTest::Join(const std::string& identity) {
    RawPeer peer = RawPeer::Connect(port_);
    peer.Send({"connect", identity});
    return peer;
}

ServerTest::Pair ServerTest::StartMatch(const std::string& id_a, const std::string& id_b,
                                        const std::string& alias_a, const std::string& alias_b) {
    RawPeer a = Join(id_a);
    RawPeer b = Join(id_b);
    // Aliases are confirmed before queueing, so they are in place when the opponents are
    // announced.
    for (auto [peer, alias] : {std::pair{&a, &alias_a}, std::pair{&b, &alias_b}}) {
        if (!alias->empty()) {
            peer->Send({"register", *alias});
            EXPECT_EQ(peer->ReadUntil("register"), (Message{"register", "confirm"}));
        }
    }
    a.Send({"enterqueue", ""});
    b.Send({"enterqueue", ""});
    for (RawPeer* p : {&a, &b}) {
        const auto found = p->ReadUntil("matchfound");
        EXPECT_TRUE(found);
        p->Send({"matchfound", "confirm"});
    }
    const auto team_a = a.ReadUntil("team");
    const auto team_b = b.ReadUntil("team");
    EXPECT_TRUE(team_a && team_b);
    EXPECT_NE(team_a->value, team_b->value);
    EXPECT_TRUE(a.ReadUntil("map"));
    EXPECT_TRUE(b.ReadUntil("map"));
    const bool a_attacks = team_a->value == "0";
    // Sides come from the "team" message, not from the queueing order: if a was told "1", b
    // becomes the attacker and attacker_id is id_b. Each peer is moved from once.
    Pair pair{a_attacks ? std::move(a) : std::move(b),
              a_attacks ? std::move(b) : std::move(a),
              a_attacks ? id_a : id_b,
              a_attacks ? id_b : id_a,
              "",
              ""};
    // Read here so that a test's next plain Read on the defender sees what the test itself caused.
    EXPECT_TRUE(pair.defender.ReadUntil("waitmove"));
    for (auto [peer, heard] : {std::pair{&pair.attacker, &pair.attacker_heard},
                               std::pair{&pair.defender, &pair.defender_heard}}) {
        const auto told = peer->ReadUntil("opponent");
        EXPECT_TRUE(told);
        *heard = told ? told->value : "(nothing)";
    }
    return pair;
}

bool ServerTest::LogHas(const std::string& fragment, RawPeer::Millis wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Looks at least once, even with a zero wait, then polls every 5 ms.
    do {
        for (const std::string& line : LogLines()) {
            if (line.find(fragment) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::vector<std::string> ServerTest::LogLines() {
    // Returns a copy, so callers walk it without holding the lock.
    std::lock_guard g(log_lock_);
    return log_;
}

Mirror::Mirror(const std::string& map_file) {
    std::ifstream in(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + map_file);
    std::ostringstream text;
    text << in.rdbuf();
    BoardRules board;
    board.board = Serialize::JsonToBoard(text.str());
    ApplyRuleFixtures(board);
    match_ = std::make_unique<RulesMatch>(board.board);
}

Tafl::Move Mirror::AnyLegalMove(std::mt19937& rng) {
    std::vector<Tafl::Move> moves;
    GenerateMoves(match_->Board(), match_->Board().GetTiles(), match_->CurrentTeam(), moves);
    // If the side has no move, at() throws whatever index is drawn.
    return moves.at(std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng));
}

Tafl::Move Mirror::AnIllegalMove() {
    const BoardRules& b = match_->Board();
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const Tafl::PiecePtr piece = b.GetPieceAt(x, y);
            // Needs a free column to the right and a row below, so the target stays on the board.
            if (piece && piece->team == match_->CurrentTeam() && x + 1 < b.Width() &&
                y + 1 < b.Height()) {
                return Tafl::Move(x, y, x + 1, y + 1);  // diagonal
            }
        }
    }
    return Tafl::Move(0, 0, 1, 1);
}

std::string Mirror::BoardText() const {
    return Serialize::BoardToJson(*match_->Board().board);
}

void Mirror::Play(const Tafl::Move& move) {
    std::vector<std::string> events;
    // An empty refusal means the move was taken.
    const std::string refusal = match_->Play(move, events);
    ASSERT_EQ(refusal, "") << move.ToString();
}

Message MoveMessage(const Tafl::Move& move) {
    return {"makemove", ToJson(move)};
}
