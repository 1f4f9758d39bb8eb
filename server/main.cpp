/*
 * Turns the command line into a ServerConfig and hands it to the server, which then runs until it
 * returns or throws. Defaults are in place before the options are declared, parsing overwrites
 * them, and only then are the durations, typed in seconds, converted for the config. The
 * descriptor limit is raised after that and before the server is constructed. An exception from
 * the server ends the process with status 1.
 */
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>

#include <CLI/CLI.hpp>

#include "server/cpu_set.h"
#include "server/tafl_server.h"

namespace {

// The cast truncates towards zero: 2.5 becomes 2500 ms, 0.0015 becomes 1 ms, and a positive value
// under a millisecond becomes 0.
ServerConfig::Millis Seconds(double seconds) {
    return std::chrono::duration_cast<ServerConfig::Millis>(std::chrono::duration<double>(seconds));
}

void LogLine(const std::string& line) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct; localtime would share one static buffer between
    // threads.
    localtime_r(&now, &local);
    // Flushed on each line, so that a log sent to a pipe or a file doesn't lag in the buffer.
    std::cout << std::put_time(&local, "%F %T ") << line << '\n' << std::flush;
}

// Every connection is a descriptor: take all the hard limit allows before the cap is computed.
void RaiseFileLimit() {
    rlimit limit{};
    // Raising the soft limit up to the hard one needs no privilege. If either call fails, the old
    // limit stays and start-up goes on.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::string DefaultAssets() {
    // A variable that is set but empty still counts as set. An --assets option overrides both
    // sources.
    if (const char* env = std::getenv("TAFL_ASSETS")) {
        return env;
    }
    return TAFL_DEFAULT_ASSETS;
}

}  // namespace

int main(int argc, char** argv) {
    ServerConfig config;
    config.assets = DefaultAssets();
    // These locals hold seconds, so that fractions can be typed; the config gets them only after
    // parsing.
    double grace = 60, idle = 120, report_wait = 10;
    double drain = 30;
    double connect_wait = 10, forget_after = 30 * 24 * 3600, accept_pause = 0.1;

    CLI::App app{"tafl-server: the matchmaking server of the online mode"};
    app.add_option("--bind", config.bind, "IPv4 or IPv6 address to listen on")
        ->capture_default_str();
    app.add_option("--port", config.port, "TCP port (0: any free port)")->capture_default_str();
    app.add_option("--ws-port", config.ws_port,
                   "WebSocket port on the same address (0: any free port; default: none)");
    // Set before the option is declared, because capture_default_str copies the value held at that
    // moment into the help text.
    config.threads = UsableCores();
    app.add_option("--threads", config.threads,
                   "I/O threads (default: one per core the process may run on)")
        ->capture_default_str()
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--admin-port", config.admin_port,
                   "port of GET /metrics and GET /healthz (0: any free port; default: none)");
    app.add_option("--admin-address", config.admin_address,
                   "address of the admin port (keep it private: loopback by default)")
        ->capture_default_str();
    // Zero is accepted here, unlike the waits checked with PositiveNumber.
    app.add_option("--drain-seconds", drain,
                   "after SIGTERM, seconds the matches being played may go on")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--map", config.map, "map to play: board name or file stem (default: first)");
    app.add_option("--assets", config.assets, "folder holding maps/list.txt")
        ->capture_default_str();
    app.add_option("--grace", grace, "seconds a player may stay away from a match")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--idle", idle, "seconds of silence before a connection is closed")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--report-wait", report_wait,
                   "seconds to wait for both results after the board ended a match")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--connect-wait", connect_wait,
                   "seconds a new connection has to send its connect")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--forget-after", forget_after,
                   "seconds after which a player who left is forgotten, alias and all")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // The lower bound of 0.001 is one millisecond, the least that Seconds() doesn't turn into 0.
    app.add_option("--accept-pause", accept_pause,
                   "seconds accepting rests after it failed (out of descriptors)")
        ->capture_default_str()
        ->check(CLI::Range(0.001, 60.0));
    app.add_option("--max-bytes-per-second", config.max_bytes_per_second,
                   "bytes a connection may send per second, on average")
        ->capture_default_str()
        ->check(CLI::Range(size_t(1024), size_t(1) << 30));
    app.add_option("--max-messages-per-second", config.max_messages_per_second,
                   "messages a connection may send in any one second")
        ->capture_default_str()
        ->check(CLI::Range(1, 100'000));
    app.add_option("--max-players", config.max_players, "players remembered at once")
        ->capture_default_str()
        ->check(CLI::Range(size_t(1), size_t(100'000'000)));
    app.add_option("--max-connections", config.max_connections,
                   "connections open at once (0: the descriptor limit less 32)")
        ->capture_default_str();
    app.add_option("--max-connections-per-address", config.max_connections_per_address,
                   "connections open at once from one address (0: no limit)")
        ->capture_default_str();
    app.add_option("--max-new-players-per-minute", config.max_new_identities_per_minute,
                   "new players one address may bring per minute (0: no limit)")
        ->capture_default_str();
    app.add_option("--seed", config.seed, "seed of the team draws (0: random)");
    app.add_option("--redis", config.redis,
                   "join a cluster sharing this Redis: redis://[:password@]host[:port][/db]");
    // This macro returns from main by itself on --help or a bad option, so nothing below runs
    // then.
    CLI11_PARSE(app, argc, argv);
    config.grace = Seconds(grace);
    config.drain = Seconds(drain);
    config.idle = Seconds(idle);
    config.report_wait = Seconds(report_wait);
    config.connect_wait = Seconds(connect_wait);
    config.forget_after = Seconds(forget_after);
    config.accept_pause = Seconds(accept_pause);
    // No option of its own: it follows the grace period up to 30 seconds. The default grace of 60
    // gives 30, and --grace 5 gives 5. The lobby cancels a pairing not accepted within this time.
    config.accept_wait = Seconds(std::min(grace, 30.0));

    RaiseFileLimit();
    try {
        // Built inside the try block, so that a failing constructor is reported below too, and the
        // server is already destroyed when the handler runs.
        TaflServer server(config, LogLine);
        // Before Start says it is listening: a signal sent as soon as the port answers is ours.
        server.StopOnSignals();
        server.Start();
        server.Run();
        LogLine("stopped");
    } catch (const std::exception& e) {
        // Goes to stderr without a timestamp, apart from the log on stdout; "stopped" is not
        // logged in this case.
        std::cerr << "tafl-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
