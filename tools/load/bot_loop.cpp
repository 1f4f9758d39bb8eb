/*
 * Run sleeps in epoll_wait until a socket is ready, work is posted or the earliest timer is due,
 * then handles the ready events and after them the due timers. An eventfd registered with a null
 * pointer signals posted work; sockets carry their Client. Timers and the stop flag belong to the
 * loop's thread, so the mutex guards just the posted queue.
 */
#include "tools/load/bot_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>

BotLoop::BotLoop()
    : epoll_fd_(epoll_create1(EPOLL_CLOEXEC)), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = nullptr;  // the wake-up descriptor is the one without a client
    if (epoll_fd_ < 0 || wake_fd_ < 0 || epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev) != 0) {
        throw std::runtime_error("bot loop: cannot make its epoll and eventfd descriptors");
    }
}

BotLoop::~BotLoop() {
    close(wake_fd_);
    close(epoll_fd_);
}

void BotLoop::Post(std::function<void()> work) {
    bool was_empty = false;
    {
        std::lock_guard guard(posted_lock_);
        was_empty = posted_.empty();
        posted_.push_back(std::move(work));
    }
    // One wake-up covers a whole batch: while the queue is non-empty, an earlier post's signal is
    // still on its way to RunPosted.
    if (was_empty) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wake_fd_, &one, sizeof one);
    }
}

void BotLoop::Stop() {
    Post([this] { stopping_ = true; });
}

bool BotLoop::Watch(int fd, uint32_t events, Client& client) {
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = &client;
    return epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) == 0;
}

bool BotLoop::Change(int fd, uint32_t events, Client& client) {
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = &client;
    return epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void BotLoop::Forget(int fd) {
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
}

void BotLoop::At(Clock::time_point due, Client& client, uint64_t generation) {
    timers_.push({due, &client, generation});
}

int BotLoop::WaitMillis() const {
    if (timers_.empty()) {
        return -1;
    }
    const auto left = timers_.top().due - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    // Rounded up: 0.4 ms left waits 1 ms, where rounding down would give 0 and spin until the
    // timer is due.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void BotLoop::RunDueTimers() {
    const auto now = Clock::now();
    while (!timers_.empty() && timers_.top().due <= now) {
        // Copied and popped before the call, because OnTimer may push a new timer onto this heap.
        const Timer timer = timers_.top();
        timers_.pop();
        timer.client->OnTimer(timer.generation);
    }
}

void BotLoop::RunPosted() {
    uint64_t count = 0;
    // The counter is reset before the swap. The other way round, a post between the two would lose
    // its signal and later posts would see a non-empty queue and not write.
    [[maybe_unused]] const auto got = read(wake_fd_, &count, sizeof count);
    std::vector<std::function<void()>> work;
    {
        std::lock_guard guard(posted_lock_);
        work.swap(posted_);
    }
    // Runs without the lock, so work may itself call Post.
    for (auto& w : work) {
        w();
    }
}

void BotLoop::Run() {
    std::array<epoll_event, 256> events{};
    while (!stopping_) {
        const int n = epoll_wait(epoll_fd_, events.data(), int(events.size()), WaitMillis());
        if (n < 0 && errno != EINTR) {
            throw std::runtime_error("bot loop: epoll_wait failed: " + std::to_string(errno));
        }
        for (int i = 0; i < n; ++i) {
            if (events[size_t(i)].data.ptr == nullptr) {
                RunPosted();
            } else {
                static_cast<Client*>(events[size_t(i)].data.ptr)
                    ->OnEvents(events[size_t(i)].events);
            }
        }
        RunDueTimers();
    }
}
