#pragma once

#include <algorithm>
#include <vector>

namespace engine {

// The enabled members of one kind (cameras, colliders, renderers...), in the order they were
// enabled. Members add themselves in OnEnable and remove themselves in OnDisable.
template <class T>
class Registry {
  public:
    void Add(T* item) {
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) {
            items_.push_back(item);
        }
    }
    void Remove(T* item) {
        items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    }
    const std::vector<T*>& Items() const { return items_; }

  private:
    std::vector<T*> items_;
};

}  // namespace engine
