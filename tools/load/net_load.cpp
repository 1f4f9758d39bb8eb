// Load test of tafl-server (not a CI test): N bots on loopback play N/2 concurrent matches of
// random legal moves against the real server binary, in a child process. Reports matches
// completed, moves relayed per second, relay latency percentiles, the server's peak memory,
// and whether every relayed move arrived once and in order.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include "tools/load/load_bot.h"
#include "tools/load/server_child.h"

namespace {

using Clock = std::chrono::steady_clock;

// One thread runs each io_context, so handlers posted to it never overlap and can update stats
// without a lock. The main thread reads stats after joining.
struct Worker {
    asio::io_context io;
    LoadStats stats;
    std::thread thread;
};

// The two counters are plain ints because both bots run on the same worker thread.
struct Pair {
    Worker* worker = nullptr;
    std::unique_ptr<LoadBot> a, b;
    int matched = 0;
    int finished = 0;
};

// Lifts the soft limit on open files to the hard limit, since each bot holds a socket. It runs
// before the server child is started, which inherits the raised limit.
void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Expects ascending microseconds and returns milliseconds. With 4 samples, p = 0.5 gives index 2,
// while p = 1.0 gives 4 and is cut to 3, the maximum. No samples give 0.
double Percentile(const std::vector<uint32_t>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    const size_t index = std::min(sorted.size() - 1, size_t(p * double(sorted.size())));
    return sorted[index] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    int bots = 2000;
    int threads = 8;
    int move_cap = 200;
    int think_ms = 40;
    double time_limit = 120;
    int server_threads = 0;
    std::string server_binary = TAFL_SERVER_BINARY;
    std::string map;

    CLI::App app{"net_load: bots playing random matches against tafl-server"};
    app.add_option("--bots", bots, "number of bots (even, at most 20000)")
        ->capture_default_str()
        ->check(CLI::Range(2, 20000));
    app.add_option("--threads", threads, "bot threads")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--move-cap", move_cap, "moves per side before a bot resigns")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    app.add_option("--think-ms", think_ms, "mean pause before each move (stays under 50 msg/s)")
        ->capture_default_str()
        ->check(CLI::Range(0, 10000));
    app.add_option("--time-limit", time_limit, "seconds before the run is cut short")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 3600.0));
    app.add_option("--server-threads", server_threads,
                   "the server's I/O threads (0: its default, one per core)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1024));
    app.add_option("--server", server_binary, "tafl-server binary")->capture_default_str();
    app.add_option("--map", map, "map for the server");
    // Zero means start a server of our own. The option's range begins at 1, so a user cannot pass
    // that value by hand.
    int connect_port = 0;
    app.add_option("--connect", connect_port,
                   "play against a server already listening on this loopback port (a cluster's "
                   "front, say) instead of starting one; no memory figures then")
        ->check(CLI::Range(1, 65535));
    CLI11_PARSE(app, argc, argv);
    // An odd count drops one bot, so 2001 becomes 2000. The lower bound of 2 guarantees at least
    // one pair, which the start of the queueing relies on.
    bots -= bots % 2;
    RaiseFileLimit();

    // Every bot comes from 127.0.0.1: the limits per address would stop all but a few.
    // A bot confirms every move it receives, so with pauses under ~40 ms it would pass the
    // messages-per-second limit, which is not what this measures.
    std::vector<std::string> server_args = {
        "--grace", "30", "--idle", "120", "--max-messages-per-second", "1000"};
    server_args.insert(server_args.end(),
                       {"--max-connections-per-address", "0", "--max-new-players-per-minute", "0"});
    if (!map.empty()) {
        server_args.insert(server_args.end(), {"--map", map});
    }
    // Zero passes no option, which leaves the server at its default.
    if (server_threads > 0) {
        server_args.insert(server_args.end(), {"--threads", std::to_string(server_threads)});
    }
    std::optional<ServerChild> server;
    if (connect_port == 0) {
        server.emplace(server_binary, server_args);
    }
    const uint16_t port = server ? server->Port() : uint16_t(connect_port);
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    std::printf("server on port %u", port);
    if (server) {
        std::printf(", idle memory %ld KiB", server->CurrentKiB());
    }
    std::printf("\n");

    // Held by pointer because an io_context can be neither copied nor moved. Declared before
    // pairs, so the bots and their sockets are destroyed before the contexts they use.
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < threads; ++i) {
        workers.push_back(std::make_unique<Worker>());
    }
    const int pair_count = bots / 2;
    // Sized once and never grown, since callbacks and posted handlers keep references to its
    // elements.
    std::vector<Pair> pairs(static_cast<size_t>(pair_count));
    std::atomic<int> finished_pairs{0};
    std::atomic<int> matched_pairs{0};
    Clock::time_point first_match{}, all_matched{}, last_end{};
    std::atomic<bool> first_set{false};
    std::mutex end_lock;

    for (int k = 0; k < pair_count; ++k) {
        Pair& pair = pairs[size_t(k)];
        // Deals the pairs out in turn: with 8 threads, pairs 0, 8 and 16 share worker 0. Both bots
        // of a pair get the same worker, as their unlocked access to each other requires.
        pair.worker = workers[size_t(k % threads)].get();
        // The process id keeps names from clashing with another run against the same server. Seeds
        // differ for each bot: pair 0 gets 1 and 2, pair 1 gets 3 and 4.
        const std::string base = "load-" + std::to_string(::getpid()) + "-" + std::to_string(k);
        pair.a = std::make_unique<LoadBot>(pair.worker->io, base + "-a", pair.worker->stats,
                                           uint32_t(2 * k + 1), move_cap,
                                           std::chrono::milliseconds(think_ms));
        pair.b = std::make_unique<LoadBot>(pair.worker->io, base + "-b", pair.worker->stats,
                                           uint32_t(2 * k + 2), move_cap,
                                           std::chrono::milliseconds(think_ms));
        pair.a->SetOpponent(pair.b.get());
        pair.b->SetOpponent(pair.a.get());
        // The server pairs the two oldest queued players, so pairs queue one after the other:
        // when both bots of pair k were matched (with each other), pair k + 1 queues.
        auto matched = [&, k] {
            Pair& p = pairs[size_t(k)];
            // Runs once for each bot, and the second call completes the pair.
            if (++p.matched != 2) {
                return;
            }
            if (!first_set.exchange(true)) {
                first_match = Clock::now();
            }
            if (++matched_pairs == pair_count) {
                all_matched = Clock::now();
            }
            if (k + 1 < pair_count) {
                Pair& next = pairs[size_t(k + 1)];
                // Posted rather than called directly, because the next pair may belong to another
                // worker thread.
                asio::post(next.worker->io, [&next] {
                    next.a->EnterQueue();
                    next.b->EnterQueue();
                });
            }
        };
        auto finished = [&, k] {
            Pair& p = pairs[size_t(k)];
            if (++p.finished == 2) {
                ++p.worker->stats.matches_completed;
                // Pairs on different workers can finish together. Reading the clock under the lock
                // means the last write is also the latest time, and the counter rises after it, so
                // a full count implies that last_end is set.
                std::lock_guard g(end_lock);
                last_end = Clock::now();
                ++finished_pairs;
            }
        };
        pair.a->on_matched = matched;
        pair.b->on_matched = matched;
        // Bots poll this before their first move, so no match starts playing until the last pair
        // is matched.
        auto everyone_matched = [&] { return matched_pairs.load() == pair_count; };
        pair.a->start_gate = everyone_matched;
        pair.b->start_gate = everyone_matched;
        pair.a->on_finished = finished;
        pair.b->on_finished = finished;
    }

    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& w : workers) {
        // Without a guard, run() would return as soon as a context had no work, possibly before
        // the connects are posted.
        guards.push_back(asio::make_work_guard(w->io));
        w->thread = std::thread([&io = w->io] { io.run(); });
    }
    for (Pair& pair : pairs) {
        asio::post(pair.worker->io, [&pair, endpoint] {
            pair.a->Connect(endpoint);
            pair.b->Connect(endpoint);
        });
    }
    const auto start = Clock::now();
    // Starts the chain with pair 0, and each matched pair then queues the next. Every Connect was
    // posted earlier, so on each context "connect" enters a bot's outbox ahead of "enterqueue".
    asio::post(pairs[0].worker->io, [&] {
        pairs[0].a->EnterQueue();
        pairs[0].b->EnterQueue();
    });

    // The limit covers connecting and matching as well as play.
    const auto deadline = start + std::chrono::duration<double>(time_limit);
    long peak_kib = 0;
    int peak_concurrent = 0;
    // Wakes every 100 ms to sample, so the end of the run is noticed up to about that much late.
    // The reported duration uses last_end and is not affected.
    while (finished_pairs < pair_count && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peak_kib = std::max(peak_kib, server ? server->PeakKiB() : -1L);
        peak_concurrent = std::max(peak_concurrent, matched_pairs - finished_pairs);
    }
    // Fixed before the sockets close, so a match that ends during shutdown does not change the
    // verdict.
    const bool cut_short = finished_pairs < pair_count;
    peak_kib = std::max(peak_kib, server ? server->PeakKiB() : -1L);
    const long end_kib = server ? server->CurrentKiB() : -1L;

    for (Pair& pair : pairs) {
        // Sockets and timers are not safe to share between threads, so each bot is closed on its
        // own worker.
        asio::post(pair.worker->io, [&pair] {
            pair.a->Close();
            pair.b->Close();
        });
    }
    // With the guards gone, each run() returns once the aborted handlers have drained, and the
    // joins can finish.
    guards.clear();
    for (auto& w : workers) {
        w->thread.join();
    }

    LoadStats total;
    for (auto& w : workers) {
        total.moves_relayed += w->stats.moves_relayed;
        total.out_of_order += w->stats.out_of_order;
        total.matches_won_by_board += w->stats.matches_won_by_board;
        total.matches_resigned += w->stats.matches_resigned;
        total.matches_completed += w->stats.matches_completed;
        total.errors += w->stats.errors;
        total.latency_us.insert(total.latency_us.end(), w->stats.latency_us.begin(),
                                w->stats.latency_us.end());
    }
    // Percentile reads by position, so the merged samples must be sorted first.
    std::sort(total.latency_us.begin(), total.latency_us.end());
    // Every move a bot sent and its opponent never received is a lost move.
    long lost = 0;
    for (const Pair& pair : pairs) {
        lost += long(pair.a->Unseen() + pair.b->Unseen());
    }
    // The moves start once every pair is matched (pairs queue one after the other).
    const auto end = cut_short ? Clock::now() : last_end;
    // Measures play alone, from the moment the last pair was matched. The matching time is printed
    // separately.
    const double seconds = std::chrono::duration<double>(end - all_matched).count();
    std::printf("matching %.2f s, then playing\n",
                std::chrono::duration<double>(all_matched - first_match).count());

    std::printf("bots %d, matches %d, at most %d running at once (sampled every 100 ms)\n", bots,
                pair_count, peak_concurrent);
    std::printf("matches completed %ld (board decided %ld, resigned at the cap %ld)%s\n",
                total.matches_completed, total.matches_won_by_board, total.matches_resigned,
                cut_short ? " -- CUT SHORT by the time limit" : "");
    std::printf("moves relayed %ld in %.2f s: %.0f moves/s\n", total.moves_relayed, seconds,
                double(total.moves_relayed) / seconds);
    std::printf("relay latency p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                Percentile(total.latency_us, 0.50), Percentile(total.latency_us, 0.99),
                Percentile(total.latency_us, 1.0));
    if (server) {
        std::printf("server memory: peak %ld KiB, at the end %ld KiB; %zu log lines\n", peak_kib,
                    end_kib, server->LogLines());
    }
    std::printf("moves lost %ld, out of order or duplicated %ld, errors %ld\n", lost,
                total.out_of_order, total.errors);
    // ReceiveMove counts every relayed move but stores a latency only for one that matched the
    // opponent's queue, so equal totals confirm that each arrival was matched.
    const bool ok = !cut_short && lost == 0 && total.out_of_order == 0 && total.errors == 0 &&
                    long(total.latency_us.size()) == total.moves_relayed;
    std::printf("%s\n", ok ? "OK: every relayed move arrived once and in order" : "FAILED");
    // The exit status lets a calling script tell a failed run from a good one.
    return ok ? 0 : 1;
}
