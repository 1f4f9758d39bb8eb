#include "server/cluster/redis_url.h"

#include <charconv>

namespace {

constexpr std::string_view kScheme = "redis://";

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, Number low, Number high) {
    Number parsed{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be the number: 63x stops early and fails, and `value` is then left
    // alone.
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

std::optional<RedisUrl> RedisUrl::Parse(const std::string& text, std::string& error) {
    std::string_view rest = text;
    if (rest.substr(0, kScheme.size()) != kScheme) {
        error = "a Redis URL starts with redis://";
        return std::nullopt;
    }
    rest.remove_prefix(kScheme.size());
    RedisUrl url;
    // The last '@' ends the credentials and their first colon starts the password, so
    // user:a@b:c@host gives a@b:c.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view credentials = rest.substr(0, at);
        const size_t colon = credentials.find(':');
        url.password = std::string(colon == std::string_view::npos ? credentials
                                                                   : credentials.substr(colon + 1));
        rest.remove_prefix(at + 1);
    }
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
        const std::string_view db = rest.substr(slash + 1);
        // A bare trailing slash is accepted and keeps the default database.
        if (!db.empty() && !ParseNumber(db, url.database, 0, 1'000'000)) {
            error = "the database after the host is a number";
            return std::nullopt;
        }
        rest = rest.substr(0, slash);
    }
    if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        // A colon with nothing after it fails here, as empty text is no number.
        if (!ParseNumber(rest.substr(colon + 1), url.port, uint16_t(1), uint16_t(65535))) {
            error = "the port is a number from 1 to 65535";
            return std::nullopt;
        }
        rest = rest.substr(0, colon);
    }
    if (rest.empty()) {
        error = "the URL names no host";
        return std::nullopt;
    }
    url.host = std::string(rest);
    return url;
}

std::string RedisUrl::Redacted() const {
    // The password is left out altogether, not masked.
    return std::string(kScheme) + host + ":" + std::to_string(port) + "/" +
           std::to_string(database);
}
