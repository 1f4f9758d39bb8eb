#pragma once

#include <functional>
#include <vector>

namespace engine {

// A list of handlers called in the order they were added (a button's click, a toggle's
// change). Handlers may add or clear listeners while being called: the call goes to the list
// as it was when Invoke began.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    void AddListener(Handler handler) { handlers_.push_back(std::move(handler)); }
    void RemoveAllListeners() { handlers_.clear(); }
    size_t ListenerCount() const { return handlers_.size(); }

    void Invoke(Args... args) const {
        const std::vector<Handler> snapshot = handlers_;
        for (const Handler& h : snapshot) {
            h(args...);
        }
    }

  private:
    std::vector<Handler> handlers_;
};

}  // namespace engine
