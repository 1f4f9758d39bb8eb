// Load test of tafl-server (not a CI test): N bots on loopback play N/2 concurrent matches of
// random legal moves against the real server binary, in a child process; with --seconds, each
// bot queues again after its match until that long has passed. Reports matches completed, moves
// relayed per second, relay latency percentiles, the server's peak memory, and whether every
// relayed move arrived once and in order.

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>

#include <CLI/CLI.hpp>

#include "server/cpu_set.h"
#include "tools/load/load_bot.h"
#include "tools/load/server_child.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Worker {
    BotThread bots;
    std::thread thread;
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

// The processors this process may run on that are not in `taken`.
std::vector<int> OtherCpus(const std::vector<int>& taken) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> others;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set) && std::find(taken.begin(), taken.end(), cpu) == taken.end()) {
                others.push_back(cpu);
            }
        }
    }
    return others;
}

// With both sides on the same processors each one's figures are the other's contention too
// (their threads wait for each other): the server gets the first half of this process's
// processors, rounded up, when there are 4 or more.
std::optional<std::vector<int>> HalfForTheServer() {
    std::vector<int> all = OtherCpus({});
    if (all.size() < 4) {
        return std::nullopt;
    }
    all.resize((all.size() + 1) / 2);
    return all;
}

std::string CpuText(const std::vector<int>& cpus) {
    std::string text;
    for (const int cpu : cpus) {
        text += (text.empty() ? "" : ",") + std::to_string(cpu);
    }
    return text;
}

// Processor time of this process so far (the bots), user and system.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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

// Every move received, with its latency, thread by thread.
void ForEachReceipt(const std::vector<std::unique_ptr<Worker>>& workers,
                    const std::function<void(Clock::time_point, uint32_t)>& take) {
    for (const auto& w : workers) {
        const LoadStats& stats = w->bots.stats;
        for (size_t i = 0; i < stats.latency_us.size(); ++i) {
            take(stats.received[i], stats.latency_us[i]);
        }
    }
}

// The latencies of the moves received from `from` to `to`, sorted.
std::vector<uint32_t> Between(const std::vector<std::unique_ptr<Worker>>& workers,
                              Clock::time_point from, Clock::time_point to) {
    std::vector<uint32_t> latencies;
    ForEachReceipt(workers, [&](Clock::time_point at, uint32_t latency) {
        if (at >= from && at < to) {
            latencies.push_back(latency);
        }
    });
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

// Moves and latency window by window from `from`: where in a run the tail is.
void PrintTimeline(const std::vector<std::unique_ptr<Worker>>& workers, Clock::time_point from,
                   double window_seconds) {
    const auto window = std::chrono::duration<double>(window_seconds);
    std::vector<std::vector<uint32_t>> windows;
    ForEachReceipt(workers, [&](Clock::time_point received, uint32_t latency) {
        const double at = (received - from) / window;
        const size_t index = at < 0 ? 0 : size_t(at) + 1;  // window 0: before `from`
        if (windows.size() <= index) {
            windows.resize(index + 1);
        }
        windows[index].push_back(latency);
    });
    for (size_t index = 0; index < windows.size(); ++index) {
        std::vector<uint32_t>& sorted = windows[index];
        std::sort(sorted.begin(), sorted.end());
        char label[32] = "before";
        if (index > 0) {
            std::snprintf(label, sizeof label, "%.2f", double(index - 1) * window_seconds);
        }
        std::printf("  %8s s: %8.0f moves/s, p50 %7.3f ms, p99 %7.3f ms, max %7.3f ms\n", label,
                    double(sorted.size()) / window_seconds, Percentile(sorted, 0.50),
                    Percentile(sorted, 0.99), Percentile(sorted, 1.0));
    }
}

// Once the others have stopped, a bot that queued again at the last moment can wait for a
// partner forever: when every bot still playing has been in the queue for a second, they leave.
void TakeOutLastWaiting(const LoadBot::Roster& roster, const std::vector<Worker*>& home,
                        Clock::time_point& lone_since) {
    std::vector<size_t> waiting;
    for (size_t i = 0; i < roster.size(); ++i) {
        if (!roster[i]->Finished()) {
            if (!roster[i]->Queued()) {
                lone_since = {};
                return;
            }
            waiting.push_back(i);
        }
    }
    if (lone_since == Clock::time_point{}) {
        lone_since = Clock::now();
    } else if (Clock::now() - lone_since > std::chrono::seconds(1)) {
        for (const size_t i : waiting) {
            home[i]->bots.loop.Post([&bot = *roster[i]] { bot.StopWaiting(); });
        }
        lone_since = {};
    }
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
    int connect_port = 0;
    app.add_option("--connect", connect_port,
                   "play against a server already listening on this loopback port (a cluster's "
                   "front, say) instead of starting one; no memory figures then")
        ->check(CLI::Range(1, 65535));
    std::string server_cpus_text, bot_cpus_text;
    app.add_option("--server-cpus", server_cpus_text,
                   "processors for the server (such as 0-7); the bots then keep off them");
    app.add_option("--bot-cpus", bot_cpus_text,
                   "processors for the bots (default: the ones the server is not given)");
    bool shared = false;
    app.add_flag("--shared", shared,
                 "server and bots on all processors (by default, with 4 or more and neither "
                 "list given, the server gets the first half and the bots the rest)");
    double play_seconds = 0;
    app.add_option("--seconds", play_seconds,
                   "play on for this many seconds from the moment every pair is matched: each bot "
                   "queues again after its match, so the load is a steady one (0: one match each)")
        ->check(CLI::Range(0.0, 3600.0));
    double timeline = 0;
    app.add_option("--timeline", timeline,
                   "also print moves and latency per window of this many seconds, from the "
                   "moment every pair is matched")
        ->check(CLI::Range(0.01, 60.0));
    CLI11_PARSE(app, argc, argv);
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
    if (server_threads > 0) {
        server_args.insert(server_args.end(), {"--threads", std::to_string(server_threads)});
    }
    // The server and the bots on processors of their own, when asked: each side's figures are
    // then its own, not the other's contention.
    std::string error;
    std::optional<std::vector<int>> server_cpus, bot_cpus;
    if (!server_cpus_text.empty() && !(server_cpus = ParseCpuList(server_cpus_text, error))) {
        std::fprintf(stderr, "error: --server-cpus: %s\n", error.c_str());
        return 2;
    }
    if (!bot_cpus_text.empty() && !(bot_cpus = ParseCpuList(bot_cpus_text, error))) {
        std::fprintf(stderr, "error: --bot-cpus: %s\n", error.c_str());
        return 2;
    }
    if (!server_cpus && !bot_cpus && !shared && connect_port == 0) {
        server_cpus = HalfForTheServer();
    }
    if (server_cpus && !bot_cpus) {
        bot_cpus = OtherCpus(*server_cpus);
        if (bot_cpus->empty()) {
            std::fprintf(stderr, "error: --server-cpus leaves no processor for the bots\n");
            return 2;
        }
    }
    std::optional<ServerChild> server;
    if (connect_port == 0) {
        // The child keeps the processors it was started on.
        if (server_cpus && !RunOn(*server_cpus, error)) {
            std::fprintf(stderr, "error: --server-cpus %s: %s\n", CpuText(*server_cpus).c_str(),
                         error.c_str());
            return 2;
        }
        server.emplace(server_binary, server_args);
    }
    if (bot_cpus && !RunOn(*bot_cpus, error)) {
        std::fprintf(stderr, "error: the bots' processors: %s\n", error.c_str());
        return 2;
    }
    if (server_cpus || bot_cpus) {
        std::printf("server on processors %s, bots on %s\n",
                    server_cpus ? CpuText(*server_cpus).c_str() : "any",
                    CpuText(*bot_cpus).c_str());
    }
    const uint16_t port = server ? server->Port() : uint16_t(connect_port);
    std::printf("server on port %u", port);
    if (server) {
        std::printf(", idle memory %ld KiB", server->CurrentKiB());
    }
    std::printf("\n");

    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < threads; ++i) {
        workers.push_back(std::make_unique<Worker>());
    }
    const int pair_count = bots / 2;
    LoadBot::Roster roster;
    std::vector<Worker*> home;                                           // of each bot
    std::vector<int> first_matched(static_cast<size_t>(pair_count), 0);  // by the pair's thread
    std::atomic<int> finished_bots{0};
    std::atomic<int> matched_pairs{0};
    std::atomic<Clock::rep> all_matched_at{0};  // 0 until every pair is matched
    Clock::time_point first_match{}, last_end{};
    std::atomic<bool> first_set{false};
    std::mutex end_lock;
    const auto all_matched = [&] { return Clock::time_point(Clock::duration(all_matched_at)); };
    const auto play_for =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(play_seconds));

    // The same for every bot.
    const std::function<void()> finished = [&] {
        std::lock_guard g(end_lock);
        last_end = Clock::now();
        ++finished_bots;
    };
    const std::function<bool()> everyone_matched = [&] {
        return matched_pairs.load() == pair_count;
    };
    const std::function<bool()> play_on = [&] {
        return play_for > Clock::duration::zero() &&
               (all_matched_at == 0 || Clock::now() < all_matched() + play_for);
    };
    for (int k = 0; k < pair_count; ++k) {
        // The server pairs the two oldest queued players, so the first pairs queue one after
        // the other: when both bots of pair k were matched (with each other), pair k + 1 queues.
        auto matched = [&, k] {
            if (++first_matched[size_t(k)] != 2) {
                return;
            }
            if (!first_set.exchange(true)) {
                first_match = Clock::now();
            }
            if (++matched_pairs == pair_count) {
                all_matched_at = Clock::now().time_since_epoch().count();
            }
            if (k + 1 < pair_count) {
                LoadBot& a = *roster[size_t(2 * k + 2)];
                LoadBot& b = *roster[size_t(2 * k + 3)];
                home[size_t(2 * k + 2)]->bots.loop.Post([&a, &b] {
                    a.EnterQueue();
                    b.EnterQueue();
                });
            }
        };
        Worker* worker = workers[size_t(k % threads)].get();
        const std::string base = "load-" + std::to_string(::getpid()) + "-" + std::to_string(k);
        for (const char* side : {"-a", "-b"}) {
            const size_t index = roster.size();
            roster.push_back(std::make_unique<LoadBot>(worker->bots, roster, index, base + side,
                                                       uint32_t(index + 1), move_cap,
                                                       std::chrono::milliseconds(think_ms)));
            home.push_back(worker);
            LoadBot& bot = *roster.back();
            bot.on_matched = matched;
            bot.start_gate = everyone_matched;
            bot.on_finished = finished;
            bot.play_on = play_on;
        }
    }

    for (auto& w : workers) {
        w->thread = std::thread([&loop = w->bots.loop] { loop.Run(); });
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (size_t i = 0; i < roster.size(); ++i) {
        home[i]->bots.loop.Post([&bot = *roster[i], address] { bot.Connect(address); });
    }
    const auto start = Clock::now();
    home[0]->bots.loop.Post([&] {
        roster[0]->EnterQueue();
        roster[1]->EnterQueue();
    });

    const auto deadline = start + std::chrono::duration<double>(time_limit);
    long peak_kib = 0;
    int peak_concurrent = 0;
    // Processor time from the moment every pair is matched (sampled within 10 ms of it).
    std::optional<std::pair<double, double>> cpu_at_play;
    Clock::time_point lone_since{};  // since when only queued bots are left; {} for not
    while (finished_bots < bots && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(cpu_at_play ? 100 : 10));
        if (!cpu_at_play && matched_pairs.load() == pair_count) {
            cpu_at_play.emplace(server ? server->CpuSeconds() : -1.0, OwnCpuSeconds());
        }
        peak_kib = std::max(peak_kib, server ? server->PeakKiB() : -1L);
        int in_match = 0;
        for (const auto& w : workers) {
            in_match += w->bots.in_match.load(std::memory_order_relaxed);
        }
        peak_concurrent = std::max(peak_concurrent, in_match / 2);
        if (play_for > Clock::duration::zero() && all_matched_at != 0 &&
            Clock::now() > all_matched() + play_for) {
            TakeOutLastWaiting(roster, home, lone_since);
        }
    }
    const bool cut_short = finished_bots < bots;
    const double server_cpu_end = server ? server->CpuSeconds() : -1.0;
    const double bots_cpu_end = OwnCpuSeconds();
    peak_kib = std::max(peak_kib, server ? server->PeakKiB() : -1L);
    const long end_kib = server ? server->CurrentKiB() : -1L;

    for (size_t i = 0; i < roster.size(); ++i) {
        home[i]->bots.loop.Post([&bot = *roster[i]] { bot.Close(); });
    }
    for (auto& w : workers) {
        w->bots.loop.Stop();
        w->thread.join();
    }

    LoadStats total;
    for (auto& w : workers) {
        const LoadStats& stats = w->bots.stats;
        total.moves_relayed += stats.moves_relayed;
        total.out_of_order += stats.out_of_order;
        total.lost += stats.lost;
        total.matches_won_by_board += stats.matches_won_by_board;
        total.matches_resigned += stats.matches_resigned;
        total.match_ends += stats.match_ends;
        total.errors += stats.errors;
        total.latency_us.insert(total.latency_us.end(), stats.latency_us.begin(),
                                stats.latency_us.end());
    }
    std::sort(total.latency_us.begin(), total.latency_us.end());
    // Every move a bot sent and its opponent never received is a lost move.
    long lost = total.lost;
    for (const auto& bot : roster) {
        lost += long(bot->Unseen());
    }
    // The moves start once every pair is matched (the first pairs queue one after the other).
    const auto end = cut_short ? Clock::now() : last_end;
    const double seconds = std::chrono::duration<double>(end - all_matched()).count();
    std::printf("matching %.2f s, then playing\n",
                std::chrono::duration<double>(all_matched() - first_match).count());

    std::printf("bots %d, matches %d, at most %d running at once (sampled every 100 ms)\n", bots,
                pair_count, peak_concurrent);
    std::printf("matches completed %ld (board decided %ld, resigned at the cap %ld)%s\n",
                total.match_ends / 2, total.matches_won_by_board, total.matches_resigned,
                cut_short ? " -- CUT SHORT by the time limit" : "");
    std::printf("moves relayed %ld in %.2f s: %.0f moves/s\n", total.moves_relayed, seconds,
                double(total.moves_relayed) / seconds);
    if (play_for > Clock::duration::zero()) {
        // While every bot played on: the steady part of the run, without the last matches' tail.
        // A run that ended early (every bot gone) is counted over the time it had.
        const auto steady_end = std::min(all_matched() + play_for, end);
        const double steady_seconds =
            std::chrono::duration<double>(steady_end - all_matched()).count();
        const std::vector<uint32_t> steady = Between(workers, all_matched(), steady_end);
        std::printf(
            "sustained for %.1f s: %.0f moves/s; relay latency p50 %.3f ms, p99 %.3f ms, "
            "max %.3f ms\n",
            steady_seconds, steady_seconds > 0 ? double(steady.size()) / steady_seconds : 0.0,
            Percentile(steady, 0.50), Percentile(steady, 0.99), Percentile(steady, 1.0));
    }
    std::printf("relay latency p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                Percentile(total.latency_us, 0.50), Percentile(total.latency_us, 0.99),
                Percentile(total.latency_us, 1.0));
    if (cpu_at_play && total.moves_relayed > 0) {
        const double moves = double(total.moves_relayed);
        const double bots_cpu = bots_cpu_end - cpu_at_play->second;
        std::printf("processor time while playing: bots %.2f s (%.0f us a move)", bots_cpu,
                    bots_cpu * 1e6 / moves);
        if (server) {
            const double server_cpu = server_cpu_end - cpu_at_play->first;
            std::printf(", server %.2f s (%.0f us a move)", server_cpu, server_cpu * 1e6 / moves);
        }
        std::printf("\n");
    }
    if (timeline > 0) {
        PrintTimeline(workers, all_matched(), timeline);
    }
    if (server) {
        std::printf("server memory: peak %ld KiB, at the end %ld KiB; %zu log lines\n", peak_kib,
                    end_kib, server->LogLines());
    }
    std::printf("moves lost %ld, out of order or duplicated %ld, errors %ld\n", lost,
                total.out_of_order, total.errors);
    const bool ok = !cut_short && lost == 0 && total.out_of_order == 0 && total.errors == 0 &&
                    long(total.latency_us.size()) == total.moves_relayed;
    std::printf("%s\n", ok ? "OK: every relayed move arrived once and in order" : "FAILED");
    return ok ? 0 : 1;
}
