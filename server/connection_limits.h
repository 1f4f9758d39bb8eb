#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <asio/ip/address.hpp>

// How many connections are open, in all and per remote address. A connection holds a Slot from
// its acceptance until it closes; giving the slot back (or dropping it) frees the place.
// Safe from any thread: the acceptors admit, each connection gives its slot back on its own.
class ConnectionLimits {
  public:
    class Slot {
      public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        ~Slot() { Release(); }
        void Release();
        // The address the limits count this connection under (see AddressKey).
        const std::string& Address() const { return address_; }

      private:
        friend class ConnectionLimits;
        Slot(ConnectionLimits* limits, std::string address)
            : limits_(limits), address_(std::move(address)) {}
        ConnectionLimits* limits_ = nullptr;  // not owned; none once released
        std::string address_;
    };

    struct Refusal {
        bool per_address = false;  // else the total is reached
        std::string why;
    };

    // `max_per_address` 0: no limit per address.
    void SetLimits(size_t max_total, size_t max_per_address);
    // A place for one more connection from `address`, or none and why not.
    std::optional<Slot> Admit(const std::string& address, Refusal& refusal);
    size_t Open() const;

  private:
    void Give(const std::string& address);

    mutable std::mutex lock_;
    size_t max_total_ = 0;
    size_t max_per_address_ = 0;
    size_t open_ = 0;
    std::unordered_map<std::string, size_t> per_address_;
};

// The text an address is counted under: IPv4 as it is (also when mapped into IPv6), IPv6 by its
// /64, the block one host is usually given.
std::string AddressKey(const asio::ip::address& address);
