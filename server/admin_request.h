#pragma once

#include <cstddef>
#include <string_view>

// What the admin port is asked. Only two requests are understood, "GET /metrics" and
// "GET /healthz" over HTTP/1.0 or 1.1, with any headers after the request line; anything
// else is Bad (answered 400). The head (request line and headers, up to the empty line) is at
// most kMaxHead bytes.
enum class AdminRequest { Metrics, Health, Bad };

inline constexpr size_t kMaxAdminHead = 4096;

// `head`: the bytes up to and including the first "\r\n\r\n".
AdminRequest ParseAdminRequest(std::string_view head);
