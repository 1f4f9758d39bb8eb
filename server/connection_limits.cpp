/*
 * Counts open connections, in total and per address, under one mutex. Admit takes a place and
 * returns it as a Slot; Release, run by the Slot's destructor if not sooner, gives it back through
 * Give. A Slot keeps a bare pointer to its ConnectionLimits, which must therefore outlive it.
 */
#include "server/connection_limits.h"

#include <utility>

ConnectionLimits::Slot::Slot(Slot&& other) noexcept
    : limits_(std::exchange(other.limits_, nullptr)), address_(std::move(other.address_)) {}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        // Gives back the place held so far; overwriting the pointer first would leave it counted
        // for good.
        Release();
        limits_ = std::exchange(other.limits_, nullptr);
        address_ = std::move(other.address_);
    }
    return *this;
}

void ConnectionLimits::Slot::Release() {
    // The pointer is cleared before giving back, so a second Release or a moved-from Slot frees
    // nothing.
    if (ConnectionLimits* limits = std::exchange(limits_, nullptr)) {
        limits->Give(address_);
    }
}

// Lower limits close nothing; they apply from the next Admit. Until this is called the total is 0
// and Admit refuses everyone.
void ConnectionLimits::SetLimits(size_t max_total, size_t max_per_address) {
    std::lock_guard guard(lock_);
    max_total_ = max_total;
    max_per_address_ = max_per_address;
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::Admit(const std::string& address,
                                                              Refusal& refusal) {
    std::lock_guard guard(lock_);
    // Tested before the map is touched, so a refusal here leaves no empty entry behind.
    if (open_ >= max_total_) {
        refusal = {false, "more than " + std::to_string(max_total_) + " connections"};
        return std::nullopt;
    }
    size_t& from_address = per_address_[address];
    if (max_per_address_ != 0 && from_address >= max_per_address_) {
        refusal = {
            true, "more than " + std::to_string(max_per_address_) + " connections from " + address};
        return std::nullopt;
    }
    ++from_address;
    ++open_;
    return Slot(this, address);
}

size_t ConnectionLimits::Open() const {
    std::lock_guard guard(lock_);
    return open_;
}

void ConnectionLimits::Give(const std::string& address) {
    std::lock_guard guard(lock_);
    --open_;
    const auto it = per_address_.find(address);
    // The entry goes with its last connection, so the map holds only addresses with one open.
    if (it != per_address_.end() && --it->second == 0) {
        per_address_.erase(it);
    }
}

std::string AddressKey(const asio::ip::address& address) {
    if (address.is_v4()) {
        return address.to_string();
    }
    const asio::ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    }
    asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
    // Clears the last 8 of 16 bytes, so addresses differing only there share one count.
    for (size_t i = 8; i < bytes.size(); ++i) {
        bytes[i] = 0;
    }
    return asio::ip::address_v6(bytes).to_string() + "/64";
}
