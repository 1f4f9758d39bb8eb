#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "server/cluster/redis_url.h"

struct redisAsyncContext;

// A reply, copied out of hiredis' own.
struct RedisValue {
    enum class Kind { Nil, Integer, Text, Status, Error, Array };
    Kind kind = Kind::Nil;
    long long integer = 0;
    std::string text;  // Text, Status and Error
    std::vector<RedisValue> items;

    bool IsError() const { return kind == Kind::Error; }
};

// One asynchronous connection to Redis on the server's Asio loop (hiredis underneath). It
// authenticates and selects the URL's database before it calls itself ready. Commands sent
// before that wait in hiredis' buffer, in order. When the connection is lost every pending
// command hears "none", then `lost` is called once; a lost connection is not made again (make a
// new object).
class RedisConnection {
  public:
    using ReplyFn = std::function<void(const std::optional<RedisValue>& reply)>;
    using MessageFn = std::function<void(const std::string& channel, const std::string& payload)>;

    RedisConnection(asio::any_io_executor executor, RedisUrl url);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // `ready(true)` once authenticated (or `ready(false)` and the error in `Error()`); later
    // `lost()` when the link to Redis breaks.
    void Connect(std::function<void(bool)> ready, std::function<void()> lost);
    bool Connected() const { return context_ != nullptr; }
    const std::string& Error() const { return error_; }

    // False when there is no connection; `done` is then never called.
    bool Command(const std::vector<std::string>& args, ReplyFn done = {});
    // Puts the connection in subscriber mode: every message on `channel` goes to `on_message`
    // (the latest handler serves all channels); its confirmation calls `subscribed`.
    bool Subscribe(const std::string& channel, MessageFn on_message,
                   std::function<void()> subscribed = {});
    bool Unsubscribe(const std::string& channel);

  private:
    static void OnReply(redisAsyncContext* context, void* reply, void* tag);
    static void OnConnected(const redisAsyncContext* context, int status);
    static void OnDisconnected(const redisAsyncContext* context, int status);
    bool Send(const std::vector<std::string>& args, uint64_t tag);
    void Reply(uint64_t tag, const std::optional<RedisValue>& reply);
    void Gone();

    asio::any_io_executor executor_;
    RedisUrl url_;
    redisAsyncContext* context_ = nullptr;  // hiredis owns it; none once lost
    std::string error_;
    std::function<void()> lost_;
    bool destroying_ = false;
    // Each command's callback, by the tag hiredis hands back; 0 is the subscriptions'.
    std::unordered_map<uint64_t, ReplyFn> pending_;
    uint64_t next_tag_ = 1;
    MessageFn on_message_;
    std::deque<std::function<void()>> subscribed_;  // one per subscription not yet confirmed
};
