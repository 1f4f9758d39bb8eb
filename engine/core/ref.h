#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// Base of everything a Ref can point at (scene objects and components). The token dies the
// moment the target is destroyed, even if its memory is kept until a safe point of the frame.
class Trackable {
  public:
    Trackable() = default;
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() = default;

    bool IsAlive() const { return token_ != nullptr; }

  protected:
    // Called by the scene when the target is destroyed: every Ref to it turns null.
    void Expire() { token_.reset(); }

  private:
    template <class T>
    friend class Ref;
    std::shared_ptr<char> token_ = std::make_shared<char>();
};

// A non-owning handle that reports a destroyed target as null instead of dangling.
// A Ref to a destroyed object "counts as nothing": Get() is null and the Ref is false.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    T* Get() const { return token_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

    void Reset(T* target = nullptr) {
        target_ = target;
        token_.reset();
        if (target != nullptr && target->IsAlive()) {
            token_ = static_cast<const Trackable*>(target)->token_;
        } else {
            target_ = nullptr;
        }
    }

  private:
    T* target_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace engine
