/*
 * Hand files work under its target executor, and the first piece since the last flush posts one
 * Flush home, which sends each waiting batch on.
 */
#include "server/courier.h"

#include <algorithm>

#include <asio/post.hpp>

void Courier::Hand(const asio::any_io_executor& to, std::function<void()> work) {
    auto load = std::find_if(loads_.begin(), loads_.end(),
                             [&to](const auto& entry) { return entry.first == to; });
    if (load == loads_.end()) {
        loads_.emplace_back(to, std::vector<std::function<void()>>());
        load = std::prev(loads_.end());
    }
    load->second.push_back(std::move(work));
    if (!flush_due_) {
        flush_due_ = true;
        // Behind what is queued for the lobby already: all it sends meanwhile goes in one post.
        asio::post(home_, [this] { Flush(); });
    }
}

void Courier::Flush() {
    flush_due_ = false;
    for (auto& [to, works] : loads_) {
        if (works.empty()) {
            continue;
        }
        // The exchange empties the list but keeps its entry for reuse. Post never runs the batch
        // inside this call, so loads_ cannot change under the loop.
        asio::post(to, [batch = std::exchange(works, {})] {
            for (const std::function<void()>& work : batch) {
                work();
            }
        });
    }
}
