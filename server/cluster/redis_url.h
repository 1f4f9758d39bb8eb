#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where a cluster's Redis is: redis://[[user]:password@]host[:port][/db].
struct RedisUrl {
    std::string host;
    uint16_t port = 6379;
    std::string password;  // never logged: Redacted() leaves it out
    int database = 0;

    // None, with `error` set, unless `text` is such a URL.
    static std::optional<RedisUrl> Parse(const std::string& text, std::string& error);
    // The URL without its password, for the log.
    std::string Redacted() const;
};
