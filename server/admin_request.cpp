/*
 * Matches the request line against the two known GET targets by plain comparison, without looking
 * at the headers.
 */
#include "server/admin_request.h"

AdminRequest ParseAdminRequest(std::string_view head) {
    const size_t end = head.find("\r\n");
    if (head.size() > kMaxAdminHead || end == std::string_view::npos ||
        !head.ends_with("\r\n\r\n")) {
        return AdminRequest::Bad;
    }
    const std::string_view line = head.substr(0, end);
    for (const std::string_view version : {" HTTP/1.1", " HTTP/1.0"}) {
        if (!line.ends_with(version)) {
            continue;
        }
        // "GET /metrics HTTP/1.1" loses its 9-character suffix and leaves "GET /metrics"; a query
        // string, a trailing space or lower case makes the comparison fail.
        const std::string_view target = line.substr(0, line.size() - version.size());
        if (target == "GET /metrics") {
            return AdminRequest::Metrics;
        }
        if (target == "GET /healthz") {
            return AdminRequest::Health;
        }
    }
    return AdminRequest::Bad;
}
