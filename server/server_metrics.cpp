/*
 * Gives refusal causes their label names, sorts relay latencies into buckets and writes the
 * server's figures as Prometheus text. Sessions and matches update the counters as they run, and
 * Text only reads them. It loads each figure separately, so a page written under load is not a
 * snapshot of one moment.
 */
#include "server/server_metrics.h"

#include <sstream>

// These strings become the `cause` label in Text, so renaming one starts a new time series for
// whoever scrapes it.
const char* RefusalName(Refusal cause) {
    switch (cause) {
        case Refusal::ConnectionCap:
            return "connection_cap";
        case Refusal::AddressCap:
            return "address_cap";
        case Refusal::BadFrame:
            return "bad_frame";
        case Refusal::ByteRate:
            return "byte_rate";
        case Refusal::MessageRate:
            return "message_rate";
        case Refusal::StalledReader:
            return "stalled_reader";
        case Refusal::Silent:
            return "silent";
        case Refusal::BadConnect:
            return "bad_connect";
        case Refusal::MoveOutOfTurn:
            return "move_out_of_turn";
        case Refusal::MoveIllegal:
            return "move_illegal";
        case Refusal::MoveMalformed:
            return "move_malformed";
        case Refusal::MoveOutOfMatch:
            return "move_out_of_match";
        case Refusal::MoveAfterEnd:
            return "move_after_end";
        case Refusal::Stopping:
            return "stopping";
    }
    return "unknown";
}

void ServerMetrics::RelayLatency(Clock::duration latency) {
    // Fractions of a microsecond are cut off, so 50.9 us counts as 50 and stays in the first
    // bucket.
    const auto us =
        uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(latency).count());
    size_t bucket = 0;
    // Bounds are inclusive: 50 us stops at bucket 0, 51 us at bucket 1, and anything over 1000000
    // us runs past all twelve bounds into the extra last bucket.
    while (bucket < kLatencyBoundsUs.size() && us > kLatencyBoundsUs[bucket]) {
        ++bucket;
    }
    latency_buckets_[bucket].Add();
    latency_sum_us_.Add(us);
}

namespace {

void Metric(std::ostringstream& out, const char* name, const char* type, const char* help,
            auto value) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n'
        << name << ' ' << value << '\n';
}

}  // namespace

std::string ServerMetrics::Text() const {
    std::ostringstream out;
    Metric(out, "tafl_connections_accepted_total", "counter", "Connections accepted.",
           connections_accepted.load(kRelaxed));
    Metric(out, "tafl_connections_open", "gauge", "Connections open now.",
           connections_open.load(kRelaxed));
    Metric(out, "tafl_players_queued", "gauge", "Players waiting in the queue.",
           players_queued.load(kRelaxed));
    Metric(out, "tafl_matches_running", "gauge", "Matches being played.",
           matches_running.load(kRelaxed));
    Metric(out, "tafl_matches_finished_total", "counter", "Matches ended.",
           matches_finished.load(kRelaxed));
    Metric(out, "tafl_moves_relayed_total", "counter", "Legal moves relayed to the opponent.",
           moves_relayed.Load());

    out << "# HELP tafl_refusals_total Connections, frames and moves refused, by cause.\n"
        << "# TYPE tafl_refusals_total counter\n";
    // The cast relies on the causes being numbered from 0 without gaps, with Stopping last, as
    // kRefusalCount does. Causes still at zero are written too.
    for (size_t i = 0; i < kRefusalCount; ++i) {
        out << "tafl_refusals_total{cause=\"" << RefusalName(Refusal(i)) << "\"} "
            << refusals_[i].load(kRelaxed) << '\n';
    }

    out << "# HELP tafl_relay_latency_seconds From a move read to its relay written.\n"
        << "# TYPE tafl_relay_latency_seconds histogram\n";
    // Each bucket holds only its own relays, but the format wants running totals: 3, 2, 0 is
    // written as 3, 5, 5. Reusing this total for `_count` keeps it equal to the +Inf bucket even
    // if relays arrive meanwhile.
    uint64_t count = 0;
    for (size_t i = 0; i < latency_buckets_.size(); ++i) {
        count += latency_buckets_[i].Load();
        out << "tafl_relay_latency_seconds_bucket{le=\"";
        if (i < kLatencyBoundsUs.size()) {
            // Bounds are kept in microseconds and shown in seconds, so 2500 becomes 0.0025.
            out << double(kLatencyBoundsUs[i]) / 1e6;
        } else {
            out << "+Inf";
        }
        out << "\"} " << count << '\n';
    }
    out << "tafl_relay_latency_seconds_sum " << double(latency_sum_us_.Load()) / 1e6
        << "\ntafl_relay_latency_seconds_count " << count << '\n';
    return out.str();
}
