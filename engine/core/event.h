#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace event_detail {

// One handler of an Event; a Connection switches it off.
struct SlotBase {
    bool live = true;
};

}  // namespace event_detail

// Ties a handler to its subscriber's lifetime: the handler is removed when the connection is
// destroyed or disconnected. Outliving the event is harmless.
class Connection {
  public:
    Connection() = default;
    explicit Connection(std::weak_ptr<event_detail::SlotBase> slot) : slot_(std::move(slot)) {}
    Connection(Connection&& other) noexcept : slot_(std::exchange(other.slot_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            slot_ = std::exchange(other.slot_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (const auto slot = slot_.lock())
            slot->live = false;
        slot_.reset();
    }
    bool Connected() const {
        const auto slot = slot_.lock();
        return slot != nullptr && slot->live;
    }

  private:
    std::weak_ptr<event_detail::SlotBase> slot_;
};

// A list of handlers called in the order they were added (a button's click, a toggle's
// change, what a match controller reports). Handlers may add or clear listeners while being
// called: the call goes to the list as it was when Invoke began, except that a handler
// disconnected meanwhile is no longer called (its subscriber may be gone).
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    // For handlers that live as long as the event (a control's own bindings).
    void AddListener(Handler handler) { Add(std::move(handler)); }
    // For handlers of a subscriber that may go first: keep the connection as long as it.
    [[nodiscard]] Connection Subscribe(Handler handler) {
        return Connection(Add(std::move(handler)));
    }
    void RemoveAllListeners() { slots_.clear(); }
    size_t ListenerCount() const {
        Prune();
        return slots_.size();
    }

    void Invoke(Args... args) const {
        Prune();
        const std::vector<std::shared_ptr<Slot>> snapshot = slots_;
        for (const std::shared_ptr<Slot>& slot : snapshot) {
            if (slot->live)
                slot->handler(args...);
        }
    }

  private:
    struct Slot : event_detail::SlotBase {
        explicit Slot(Handler h) : handler(std::move(h)) {}
        Handler handler;
    };

    std::shared_ptr<Slot> Add(Handler handler) {
        slots_.push_back(std::make_shared<Slot>(std::move(handler)));
        return slots_.back();
    }
    void Prune() const {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& slot) { return !slot->live; });
    }

    mutable std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace engine
