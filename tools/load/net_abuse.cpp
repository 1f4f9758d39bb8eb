// Abuse run against tafl-server (not a CI test): how long an honest player waits for a reply
// while others send "map" bombs. One honest client on 127.0.0.1 makes register round trips,
// idle first, then while 4 clients on 127.0.0.2 each send 45 under-cap bombs a second, then
// while clients on 127.0.0.3 open connections whose first frame is an over-cap bomb. Last, how
// long a new connection waits for its first reply once the attack stopped. Every phase is
// bounded in time and in count; every address is a loopback one.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "net/compression.h"
#include "net/frame_limits.h"
#include "net/message_encoder.h"
#include "tools/load/frame_socket.h"
#include "tools/load/server_child.h"

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

struct Settings {
    double seconds = 4;
    int bombers = 4;
    int bombs_per_second = 45;
    int first_frame_threads = 4;
    long max_first_frames = 5000;
};

struct RoundTrips {
    std::vector<double> ms;
    long lost = 0;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Register round trips of one player, one every 25 ms (well under the message rate), for
// `seconds`.
RoundTrips Measure(FrameSocket& honest, double seconds) {
    RoundTrips out;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && !honest.Closed()) {
        const auto sent = Clock::now();
        honest.Send({"register", "Honest"});
        if (honest.ReadUntil("register", Millis(5000))) {
            out.ms.push_back(Seconds(Clock::now() - sent) * 1000);
        } else {
            ++out.lost;
        }
        std::this_thread::sleep_until(sent + Millis(25));
    }
    return out;
}

void Print(const char* phase, RoundTrips trips, double cpu_share) {
    std::sort(trips.ms.begin(), trips.ms.end());
    auto at = [&](double p) {
        return trips.ms.empty()
                   ? 0.0
                   : trips.ms[std::min(trips.ms.size() - 1, size_t(p * double(trips.ms.size())))];
    };
    std::printf(
        "%-28s %5zu round trips, p50 %7.3f ms, p99 %7.3f ms, max %8.3f ms, lost %ld, "
        "server CPU %3.0f %%\n",
        phase, trips.ms.size(), at(0.5), at(0.99), at(1.0), trips.lost, cpu_share * 100);
}

// Runs `attack` on `threads` threads while the honest player measures; returns its figures.
template <typename Attack>
RoundTrips UnderAttack(ServerChild& server, FrameSocket& honest, double seconds, int threads,
                       Attack attack, double& cpu_share) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> attackers;
    const double cpu_before = server.CpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < threads; ++i) {
        attackers.emplace_back([&, i] { attack(i, stop); });
    }
    RoundTrips trips = Measure(honest, seconds);
    stop = true;
    for (std::thread& t : attackers) {
        t.join();
    }
    cpu_share = (server.CpuSeconds() - cpu_before) / Seconds(Clock::now() - start);
    return trips;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    std::string server_binary = TAFL_SERVER_BINARY;
    std::vector<std::string> server_args;
    CLI::App app{"net_abuse: an honest player's reply time while others send map bombs"};
    app.add_option("--seconds", s.seconds, "length of each phase")
        ->capture_default_str()
        ->check(CLI::Range(0.5, 60.0));
    app.add_option("--bombers", s.bombers, "clients sending under-cap bombs")
        ->capture_default_str()
        ->check(CLI::Range(1, 32));
    app.add_option("--bombs-per-second", s.bombs_per_second, "bombs per client and second")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
    app.add_option("--max-first-frames", s.max_first_frames, "over-cap first frames at most")
        ->capture_default_str()
        ->check(CLI::Range(1L, 100000L));
    app.add_option("--server", server_binary, "tafl-server binary")->capture_default_str();
    app.add_option("--server-arg", server_args, "passed on to the server (repeat)");
    CLI11_PARSE(app, argc, argv);

    ServerChild server(server_binary, server_args);
    const uint16_t port = server.Port();
    const MessageEncoder encoder;
    // Just under the inflate cap, and far over it; both compress to a few KiB.
    const auto under_cap = encoder.Encode(
        {"map", Compression::Compress(std::string(FrameLimits::kMaxInflatedLength - 4096, '\0'))});
    const auto over_cap =
        encoder.Encode({"map", Compression::Compress(std::string(32 << 20, 'z'))});
    std::printf("server pid %d on port %u; under-cap bomb %zu bytes, over-cap bomb %zu bytes\n",
                int(server.Pid()), port, under_cap.size(), over_cap.size());

    auto honest = FrameSocket::Open("127.0.0.1", port);
    if (!honest || !honest->Send({"connect", "honest-" + std::to_string(::getpid())})) {
        std::fprintf(stderr, "the honest player cannot connect\n");
        return 1;
    }
    double cpu = 0;
    const double idle_cpu_before = server.CpuSeconds();
    Print("idle", Measure(*honest, s.seconds), (server.CpuSeconds() - idle_cpu_before) / s.seconds);

    std::atomic<long> bombs{0}, reconnects{0};
    auto bomber = [&](int i, std::atomic<bool>& stop) {
        const Millis pause(1000 / s.bombs_per_second);
        while (!stop) {
            auto socket = FrameSocket::Open("127.0.0.2", port);
            if (!socket || !socket->Send({"connect", "bomber-" + std::to_string(i)})) {
                std::this_thread::sleep_for(pause);
                continue;
            }
            ++reconnects;
            while (!stop && socket->SendBytes(under_cap)) {
                ++bombs;
                std::this_thread::sleep_for(pause);
            }
        }
    };
    const RoundTrips bombed = UnderAttack(server, *honest, s.seconds, s.bombers, bomber, cpu);
    Print("under-cap bombs", bombed, cpu);
    std::printf("%28s %ld bombs sent on %ld connections\n", "", bombs.load(), reconnects.load());

    std::atomic<long> first_frames{0};
    auto opener = [&](int, std::atomic<bool>& stop) {
        while (!stop && first_frames < s.max_first_frames) {
            if (auto socket = FrameSocket::Open("127.0.0.3", port)) {
                socket->SendBytes(over_cap);
                ++first_frames;
            }
        }
    };
    const RoundTrips opened =
        UnderAttack(server, *honest, s.seconds, s.first_frame_threads, opener, cpu);
    Print("over-cap first frames", opened, cpu);
    std::printf("%28s %ld connections opened with a bomb\n", "", first_frames.load());

    // The attack is over: a new player connects and registers.
    const auto start = Clock::now();
    auto late = FrameSocket::Open("127.0.0.1", port);
    const bool answered = late && late->Send({"connect", "late-" + std::to_string(::getpid())}) &&
                          late->Send({"register", "Late"}) &&
                          late->ReadUntil("register", Millis(120'000));
    std::printf("%-28s %s after %.4f s\n", "a new player's first reply",
                answered ? "came" : "NEVER", Seconds(Clock::now() - start));
    Print("idle again", Measure(*honest, 1.0), 0);
    return answered ? 0 : 1;
}
