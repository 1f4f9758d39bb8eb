#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <vector>

// One bot thread's event loop: level-triggered epoll over its bots' sockets, a heap of their
// pauses, and a queue that other threads post work to. Level-triggered, so a read that comes
// back short is the last of it: no read that fails with EAGAIN after each message, no
// re-arming, and the system calls a move costs the bots stay close to the send and the receive
// it needs (the load tool's cores are cores the server does not get).
class BotLoop {
  public:
    using Clock = std::chrono::steady_clock;

    // What the loop calls back; registered by its descriptor.
    class Client {
      public:
        virtual ~Client() = default;
        virtual void OnEvents(uint32_t epoll_events) = 0;
        // `generation` is the one given to At: a client that has moved on since ignores it.
        virtual void OnTimer(uint64_t generation) = 0;
    };

    BotLoop();
    ~BotLoop();
    BotLoop(const BotLoop&) = delete;
    BotLoop& operator=(const BotLoop&) = delete;

    // Any thread: runs `work` on this loop's thread, in the order posted.
    void Post(std::function<void()> work);
    // Any thread: Run returns once what is posted before this has run.
    void Stop();
    void Run();

    // This loop's thread only.
    bool Watch(int fd, uint32_t events, Client& client);
    bool Change(int fd, uint32_t events, Client& client);
    void Forget(int fd);
    // Calls client.OnTimer(generation) at `due` (to the millisecond). There is no cancel: a
    // client counts its pauses and ignores the ones it has given up.
    void At(Clock::time_point due, Client& client, uint64_t generation);

  private:
    struct Timer {
        Clock::time_point due;
        Client* client;
        uint64_t generation;
        bool operator>(const Timer& other) const { return due > other.due; }
    };
    int WaitMillis() const;
    void RunDueTimers();
    void RunPosted();

    int epoll_fd_ = -1;
    int wake_fd_ = -1;
    bool stopping_ = false;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    std::mutex posted_lock_;
    std::vector<std::function<void()>> posted_;
};
