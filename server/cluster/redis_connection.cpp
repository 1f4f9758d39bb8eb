/*
 * Runs Redis commands over one hiredis async context and hands the replies to callbacks. Connect
 * queues AUTH, SELECT and PING as the URL needs them, and the PING reply decides what `ready`
 * hears. Command gives each request a numeric tag that comes back through OnReply to Reply, which
 * finds the callback in pending_, while subscription traffic shares one reserved tag. context_ is
 * cleared when the link fails or closes, and from then on Send refuses everything.
 */
#include "server/cluster/redis_connection.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <memory>
#include <utility>

#include <asio/post.hpp>

#include "server/cluster/redis_asio.h"

namespace {

// Shared by the subscribe and unsubscribe commands; ordinary tags count up from 1, so the two do
// not mix.
constexpr uint64_t kSubscriptions = 0;

RedisValue Copy(const redisReply& reply) {
    RedisValue value;
    switch (reply.type) {
        case REDIS_REPLY_INTEGER:
            value.kind = RedisValue::Kind::Integer;
            value.integer = reply.integer;
            break;
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
        case REDIS_REPLY_ERROR:
            value.kind = reply.type == REDIS_REPLY_STRING   ? RedisValue::Kind::Text
                         : reply.type == REDIS_REPLY_STATUS ? RedisValue::Kind::Status
                                                            : RedisValue::Kind::Error;
            value.text.assign(reply.str, reply.len);
            break;
        case REDIS_REPLY_ARRAY:
            value.kind = RedisValue::Kind::Array;
            for (size_t i = 0; i < reply.elements; ++i) {
                value.items.push_back(Copy(*reply.element[i]));
            }
            break;
        default:
            break;
    }
    return value;
}

RedisConnection& Owner(const redisAsyncContext* context) {
    return *static_cast<RedisConnection*>(context->data);
}

}  // namespace

RedisConnection::RedisConnection(asio::any_io_executor executor, RedisUrl url)
    : executor_(std::move(executor)), url_(std::move(url)) {}

RedisConnection::~RedisConnection() {
    // Set before the free, which runs the pending callbacks with a null reply; OnReply then
    // returns without touching the callers.
    destroying_ = true;
    if (context_ != nullptr) {
        redisAsyncContext* context = std::exchange(context_, nullptr);
        // Otherwise the free could reach OnDisconnected and post `lost` for a deliberate close.
        context->onDisconnect = nullptr;
        redisAsyncFree(context);  // pending callbacks hear nothing: destroying_
    }
}

void RedisConnection::Connect(std::function<void(bool)> ready, std::function<void()> lost) {
    lost_ = std::move(lost);
    redisAsyncContext* context = redisAsyncConnect(url_.host.c_str(), url_.port);
    if (context == nullptr || context->err != 0) {
        error_ = context ? context->errstr : "out of memory";
        if (context != nullptr) {
            redisAsyncFree(context);
        }
        // Posted, so that `ready` is not called from inside Connect.
        asio::post(executor_, [ready = std::move(ready)] { ready(false); });
        return;
    }
    // Must be set before the commands below, because Send refuses while it is null.
    context_ = context;
    context->data = this;
    AttachToAsio(*context, executor_);
    redisAsyncSetConnectCallback(context, &RedisConnection::OnConnected);
    redisAsyncSetDisconnectCallback(context, &RedisConnection::OnDisconnected);
    // AUTH and SELECT go first; their errors are the ones worth reporting.
    auto refusal = std::make_shared<std::string>();
    // Only the first error is kept: after a failed AUTH the commands behind it may fail too, and
    // would hide the cause.
    const auto check = [refusal](const std::optional<RedisValue>& reply) {
        if (reply && reply->IsError() && refusal->empty()) {
            *refusal = reply->text;
        }
    };
    if (!url_.password.empty()) {
        Command({"AUTH", url_.password}, check);
    }
    if (url_.database != 0) {
        Command({"SELECT", std::to_string(url_.database)}, check);
    }
    // Redis replies in order, so AUTH and SELECT have been answered by the time this callback
    // runs. A failed connection also ends here, with no reply, and reports the text OnConnected
    // left in error_.
    Command({"PING"},
            [this, refusal, ready = std::move(ready)](const std::optional<RedisValue>& reply) {
                if (!refusal->empty() || !reply || reply->IsError()) {
                    error_ = !refusal->empty() ? *refusal
                             : reply           ? reply->text
                             : error_.empty()  ? "connection lost"
                                               : error_;
                    ready(false);
                    return;
                }
                ready(true);
            });
}

bool RedisConnection::Command(const std::vector<std::string>& args, ReplyFn done) {
    const uint64_t tag = next_tag_++;
    if (!Send(args, tag)) {
        return false;
    }
    // Stored only after a successful send, so a refused command leaves no entry; the reply cannot
    // come earlier, as hiredis delivers it from a later read.
    pending_.emplace(tag, std::move(done));
    return true;
}

bool RedisConnection::Subscribe(const std::string& channel, MessageFn on_message,
                                std::function<void()> subscribed) {
    on_message_ = std::move(on_message);
    if (!Send({"SUBSCRIBE", channel}, kSubscriptions)) {
        return false;
    }
    // Queued even when empty: confirmations are matched by order, so after subscribing to A and
    // then B the first one takes A's entry.
    subscribed_.push_back(std::move(subscribed));
    return true;
}

bool RedisConnection::Unsubscribe(const std::string& channel) {
    return Send({"UNSUBSCRIBE", channel}, kSubscriptions);
}

bool RedisConnection::Send(const std::vector<std::string>& args, uint64_t tag) {
    if (context_ == nullptr) {
        return false;
    }
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& arg : args) {
        // Pointer and length travel together, so an argument may hold zero bytes; hiredis copies
        // them into its own buffer during the call.
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    // The tag travels as hiredis' private pointer; it is never dereferenced.
    void* privdata = reinterpret_cast<void*>(static_cast<uintptr_t>(tag));
    return redisAsyncCommandArgv(context_, &RedisConnection::OnReply, privdata, int(argv.size()),
                                 argv.data(), lengths.data()) == REDIS_OK;
}

void RedisConnection::OnReply(redisAsyncContext* context, void* reply, void* tag) {
    RedisConnection& self = Owner(context);
    if (self.destroying_) {
        return;
    }
    std::optional<RedisValue> value;
    if (reply != nullptr) {
        // Copied because hiredis frees its reply once the callback returns.
        value = Copy(*static_cast<redisReply*>(reply));
    }
    self.Reply(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(tag)), value);
}

void RedisConnection::Reply(uint64_t tag, const std::optional<RedisValue>& reply) {
    if (tag != kSubscriptions) {
        const auto it = pending_.find(tag);
        if (it == pending_.end()) {
            return;
        }
        // Taken out of the map before the call, since the callback may issue a Command that
        // changes pending_.
        ReplyFn done = std::move(it->second);
        pending_.erase(it);
        if (done) {
            done(reply);
        }
        return;
    }
    // ["message", channel, payload], ["subscribe", channel, count] or ["unsubscribe", ...].
    if (!reply || reply->kind != RedisValue::Kind::Array || reply->items.size() != 3) {
        return;
    }
    const std::string& kind = reply->items[0].text;
    if (kind == "message" && on_message_) {
        on_message_(reply->items[1].text, reply->items[2].text);
    } else if (kind == "subscribe" && !subscribed_.empty()) {
        std::function<void()> subscribed = std::move(subscribed_.front());
        subscribed_.pop_front();
        if (subscribed) {
            subscribed();
        }
    }
}

void RedisConnection::OnConnected(const redisAsyncContext* context, int status) {
    // hiredis calls no disconnect callback for a connection that was never made, so `lost` stays
    // silent and `ready(false)` tells the caller.
    if (status != REDIS_OK) {
        RedisConnection& self = Owner(context);
        self.error_ = context->errstr;
        self.context_ = nullptr;  // hiredis frees it after this call, failing what is pending
    }
}

void RedisConnection::OnDisconnected(const redisAsyncContext* context, int status) {
    RedisConnection& self = Owner(context);
    if (status != REDIS_OK && self.error_.empty()) {
        self.error_ = context->errstr;
    }
    self.Gone();
}

void RedisConnection::Gone() {
    context_ = nullptr;
    // The exchange empties lost_, so it is told once; the posted lambda owns the function and does
    // not need this object.
    if (lost_) {
        // Told on a clean stack: hiredis is still inside its own call.
        asio::post(executor_, [lost = std::exchange(lost_, nullptr)] { lost(); });
    }
}
