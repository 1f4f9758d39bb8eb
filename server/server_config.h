#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Everything the server can be told; main() fills it from the command line, tests directly.
struct ServerConfig {
    using Millis = std::chrono::milliseconds;

    std::string bind = "127.0.0.1";
    uint16_t port = 8080;  // 0: any free port (tests)
    std::optional<uint16_t> ws_port;
    std::optional<uint16_t> admin_port;  // /metrics and /healthz; none: not listened on
    std::string admin_address = "127.0.0.1";
    Millis drain{30'000};  // after SIGTERM, how long the matches being played may go on  //
                           // WebSocket clients, same address; none: not listened on
    std::string map;       // catalogue name or file stem; empty: the first map of the list
    std::string assets;    // the folder that holds maps/list.txt
    unsigned threads = 1;  // I/O threads running the io_context

    Millis grace{60'000};        // how long a player may stay away from a running match
    Millis idle{120'000};        // a connection that sends nothing this long is closed
    Millis report_wait{10'000};  // after the board ended a match, the wait for both reports
    Millis accept_wait{30'000};  // after "matchfound", the wait for both acceptances

    Millis connect_wait{10'000};  // a connection that has not sent "connect" by then is closed
    Millis forget_after{30LL * 24 * 3600 * 1000};  // an idle identity (alias kept) is dropped
    Millis accept_pause{100};  // accepting rests this long after it failed (out of descriptors)

    int max_messages_per_second = 50;
    size_t max_bytes_per_second = 32 * 1024;  // per connection, on average over a second
    size_t max_queued_frames = 64;  // frames waiting for a reader before it counts as stalled
    int send_buffer = 64 * 1024;    // kernel send buffer per connection; 0: system default
    size_t max_players = 100'000;   // identities remembered at once
    size_t max_connections = 0;     // open at once; 0: the descriptor limit less a reserve
    size_t max_connections_per_address = 64;    // 0: no limit
    size_t max_new_identities_per_minute = 60;  // per address; 0: no limit
    uint32_t seed = 0;                          // team draws; 0: from the system's entropy

    std::string redis;  // a cluster's Redis URL (the password in it is never logged); empty: alone
    Millis cluster_tick{500};  // heartbeats and lead renewal; the lead lapses after 4 ticks
};
