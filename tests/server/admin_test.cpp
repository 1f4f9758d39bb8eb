/*
 * Checks the server's admin port, first the request parser on its own and then a running server
 * over real sockets. The parser test feeds literal request heads to ParseAdminRequest and needs no
 * server. The others share a fixture that starts a server with the admin port enabled, and they
 * send raw HTTP text through a helper that returns whatever came back before the close. For the
 * metrics test, a match is started and moves are sent through the player connections first, so
 * that the figures read afterwards have known values.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "server/admin_request.h"
#include "tests/net/loopback_ports.h"
#include "tests/server/server_harness.h"

using namespace std::chrono_literals;

namespace {

// Sends `request` to the loopback port and reads until the server closes (at most 3 s).
std::string Exchange(uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in addr = LoopbackAddress(port);
    std::string response;
    // A failed connect or a short send leaves the response empty, so the caller's expectation
    // fails on the text instead of here. MSG_NOSIGNAL makes a send to a closed peer return an
    // error; without it SIGPIPE would kill the whole test process.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[4096];
        pollfd p{fd, POLLIN, 0};
        ssize_t n = 0;
        // The 3 s apply to each wait, not to the exchange as a whole. A recv of 0 is the server's
        // close and ends the loop, as does an error or a timeout, so a response cut short is
        // returned as far as it came.
        while (::poll(&p, 1, 3000) > 0 && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            response.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    return response;
}

// Returns what follows the first blank line, skipping its four characters, or "" when the head
// never ended.
std::string Body(const std::string& response) {
    const size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? "" : response.substr(end + 4);
}

}  // namespace

TEST(AdminRequest, OnlyTheTwoGetsAreUnderstood) {
    const struct {
        const char* head;
        AdminRequest expected;
    } cases[] = {
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", AdminRequest::Metrics},
        {"GET /metrics HTTP/1.0\r\n\r\n", AdminRequest::Metrics},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n", AdminRequest::Health},
        {"POST /metrics HTTP/1.1\r\n\r\n", AdminRequest::Bad},
        {"GET /metrics?x=1 HTTP/1.1\r\n\r\n", AdminRequest::Bad},
        {"GET  /metrics HTTP/1.1\r\n\r\n", AdminRequest::Bad},
        {"GET /metrics HTTP/2.0\r\n\r\n", AdminRequest::Bad},
        {"get /metrics HTTP/1.1\r\n\r\n", AdminRequest::Bad},
        {"GET /metrics\r\n\r\n", AdminRequest::Bad},
        {"GET /metrics HTTP/1.1\r\n", AdminRequest::Bad},  // no end of head
        {"GET /metricsX HTTP/1.1\r\n\r\n", AdminRequest::Bad},
        {"", AdminRequest::Bad},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAdminRequest(c.head), c.expected) << c.head;
    }
    // Well formed and properly ended, so only its length can make it bad: the padding alone is
    // kMaxAdminHead characters, and the request line comes on top.
    const std::string huge =
        "GET /metrics HTTP/1.1\r\nX: " + std::string(kMaxAdminHead, 'a') + "\r\n\r\n";
    EXPECT_EQ(ParseAdminRequest(huge), AdminRequest::Bad);
}

class AdminPortTest : public ServerTest {
  protected:
    // The port is asked of the server after the start, because the configuration holds only 0 and
    // no number to connect to.
    void SetUp() override {
        ServerConfig config = FastConfig();
        config.admin_port = 0;
        StartServer(config);
        admin_ = server_->AdminPort();
    }
    uint16_t admin_ = 0;
};

TEST_F(AdminPortTest, HealthzSaysOk) {
    const std::string response = Exchange(admin_, "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
    EXPECT_EQ(Body(response), "ok\n");
}

// The figures follow what happened: two connections, a match, a relayed move, a refusal.
TEST_F(AdminPortTest, MetricsCountConnectionsMatchesMovesAndRefusals) {
    Pair p = StartMatch("id-a", "id-b");
    Mirror mirror;
    std::mt19937 rng(2);
    // The mirror only proposes this move and does not play it, so it stays at the opening
    // position. The move drawn below is therefore still one for the attacker, who is on turn.
    p.defender.Send(MoveMessage(mirror.AnyLegalMove(rng)));  // out of turn
    ASSERT_EQ(p.defender.Read(), (Message{"waitmove", ""}));
    const Tafl::Move move = mirror.AnyLegalMove(rng);
    p.attacker.Send(MoveMessage(move));
    ASSERT_TRUE(p.defender.ReadUntil("makemove"));

    const std::string text = Body(Exchange(admin_, "GET /metrics HTTP/1.1\r\n\r\n"));
    // The newline ending each fragment pins the whole number: without it "tafl_connections_open 2"
    // would also match 20. The count of 2 also shows that the admin connection asking for the
    // figures is not among them.
    for (const char* line :
         {"tafl_connections_open 2\n", "tafl_connections_accepted_total 2\n",
          "tafl_matches_running 1\n", "tafl_moves_relayed_total 1\n", "tafl_players_queued 0\n",
          "tafl_refusals_total{cause=\"move_out_of_turn\"} 1\n",
          "tafl_relay_latency_seconds_count 1\n",
          "tafl_relay_latency_seconds_bucket{le=\"+Inf\"} 1\n",
          "# TYPE tafl_relay_latency_seconds histogram\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
}

TEST_F(AdminPortTest, AnythingElseIsABadRequest) {
    // The fixed text before the padding is 26 characters long, 21 for the request line, 2 for its
    // line end and 3 for "X: ", so the last request is exactly kMaxAdminHead long.
    for (const std::string& request : std::vector<std::string>{
             "POST /metrics HTTP/1.1\r\n\r\n", "GET /players HTTP/1.1\r\n\r\n",
             // A head that fills the limit without its end (all of it is read: no reset).
             "GET /metrics HTTP/1.1\r\nX: " + std::string(kMaxAdminHead - 26, 'a')}) {
        EXPECT_TRUE(Exchange(admin_, request).starts_with("HTTP/1.1 400 Bad Request\r\n"))
            << request.substr(0, 30);
    }
    // A good request after the bad ones shows that refusing them did not stop the port from
    // answering.
    EXPECT_EQ(Body(Exchange(admin_, "GET /healthz HTTP/1.0\r\n\r\n")), "ok\n");
}
