/*
 * Tests the bookkeeping behind the server's limits: how an address becomes a counting key, how
 * connection slots are taken and given back, how many new identities an address may bring in a
 * minute, and which idle player goes first. The classes are used directly, without sockets. Times
 * are passed in as arguments, so minutes go by without waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/connection_limits.h"
#include "server/identity_rate.h"
#include "server/idle_players.h"

using namespace std::chrono_literals;

namespace {

TEST(ServerLimits, AddressesAreCountedByHostOrIpv6Block) {
    // An IPv4 address mapped into IPv6 counts as the plain IPv4 one. Other IPv6 addresses are cut
    // to their first four groups, so the two under 1:2 share a key and the one under 1:3 does not.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"127.0.0.2", "127.0.0.2"},
        {"::ffff:203.0.113.9", "203.0.113.9"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
    };
    for (const auto& [address, key] : table) {
        EXPECT_EQ(AddressKey(asio::ip::make_address(address)), key) << address;
    }
}

TEST(ServerLimits, SlotsCountPerAddressAndInAllUntilGivenBack) {
    ConnectionLimits limits;
    // Three slots in all, two per address: "a" is stopped by its own limit at its third, while
    // "c", with none open, is stopped by the total after a, a and b.
    limits.SetLimits(3, 2);
    ConnectionLimits::Refusal refusal;
    auto a1 = limits.Admit("a", refusal);
    auto a2 = limits.Admit("a", refusal);
    ASSERT_TRUE(a1 && a2);
    EXPECT_FALSE(limits.Admit("a", refusal));
    EXPECT_TRUE(refusal.per_address);
    auto b1 = limits.Admit("b", refusal);
    ASSERT_TRUE(b1);
    EXPECT_FALSE(limits.Admit("c", refusal));
    EXPECT_FALSE(refusal.per_address);

    a1->Release();
    a1->Release();  // once only
    EXPECT_EQ(limits.Open(), 2u);
    // Moving hands the place over without counting it twice, so destroying the emptied source must
    // not give it back.
    ConnectionLimits::Slot moved = std::move(*a2);
    a2.reset();  // a moved-from slot holds nothing
    EXPECT_EQ(limits.Open(), 2u);
    EXPECT_TRUE(limits.Admit("a", refusal)) << "the place it gave back, dropped again at once";
    EXPECT_EQ(limits.Open(), 2u);
}

TEST(ServerLimits, NewIdentitiesPerAddressAndMinute) {
    IdentityRate rate(2);
    const auto t0 = IdentityRate::Clock::time_point() + 1h;
    EXPECT_TRUE(rate.Allow("a", t0));
    EXPECT_TRUE(rate.Allow("a", t0 + 10s));
    EXPECT_FALSE(rate.Allow("a", t0 + 59s));
    EXPECT_TRUE(rate.Allow("b", t0 + 59s)) << "another address";
    EXPECT_TRUE(rate.Allow("a", t0 + 60s)) << "a new minute";
    EXPECT_TRUE(IdentityRate(0).Allow("a", t0)) << "0: no limit";
}

TEST(ServerLimits, IdlePlayersLeaveLeastRecentlySeenFirst) {
    IdlePlayers idle;
    const auto t0 = IdlePlayers::Clock::time_point() + 1h;
    idle.Add("one", t0);
    idle.Add("two", t0 + 1s);
    idle.Add("three", t0 + 2s);
    // Adding a known player again replaces its time, which puts "one" behind "three".
    idle.Add("one", t0 + 3s);  // seen again
    idle.Remove("two");
    EXPECT_EQ(idle.Oldest(), "three");
    // The bound is exclusive: "one", seen at exactly t0 + 3s, stays until the later call.
    EXPECT_EQ(idle.TakeSeenBefore(t0 + 3s), std::vector<std::string>{"three"});
    EXPECT_EQ(idle.Size(), 1u);
    EXPECT_EQ(idle.TakeSeenBefore(t0 + 4s), std::vector<std::string>{"one"});
    EXPECT_FALSE(idle.Oldest());
}

}  // namespace
