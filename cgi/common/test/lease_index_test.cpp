/*
 * Checks the lease index. The first lease added with a pair is the one found, and matching is
 * exact and case-sensitive. A key cut to kLeaseKeySize - 1 bytes matches only its cut form. The
 * index takes exactly kMaxLeases leases and refuses the next one.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "lease_index.h"

namespace {

// Static: the index is meant to live in zeroed storage.
LeaseIndex &fresh()
{
    static LeaseIndex x;
    // Assigning a value-initialised object zeroes every slot, so each test starts empty, as zeroed
    // static storage would.
    x = LeaseIndex{};
    return x;
}

TEST(LeaseIndex, FindsTheFirstLeaseOfEachPair)
{
    LeaseIndex &x = fresh();
    ASSERT_TRUE(lease_index_add(x, 3, "192.168.1.11", "00:11:22:33:44:0B"));
    ASSERT_TRUE(lease_index_add(x, 5, "192.168.1.11", "00:11:22:33:44:0B")); // later: ignored
    ASSERT_TRUE(lease_index_add(x, 7, "192.168.1.11", "00:11:22:33:44:FF"));
    // Joined, these two texts are the same bytes as the first pair's. The NUL that hash_pair adds
    // between ip and mac, and the separate comparisons, keep the pairs apart.
    ASSERT_TRUE(lease_index_add(x, 9, "192.168.1.1", "100:11:22:33:44:FF")); // same bytes joined
    struct {
        const char *ip, *mac;
        int want;
    } cases[] = {
        {"192.168.1.11", "00:11:22:33:44:0B", 3},
        {"192.168.1.11", "00:11:22:33:44:FF", 7},
        {"192.168.1.1", "100:11:22:33:44:FF", 9},
        {"192.168.1.11", "00:11:22:33:44:0b", -1}, // no case folding
        {"192.168.1.1", "00:11:22:33:44:0B", -1},
        {"", "", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lease_index_find(x, c.ip, c.mac), c.want) << c.ip << " " << c.mac;
}

TEST(LeaseIndex, CutKeysNeverMatchTheWholeValue)
{
    LeaseIndex &x = fresh();
    std::string long_ip(100, '1');
    ASSERT_TRUE(lease_index_add(x, 0, long_ip.c_str(), "m"));
    // The 100-byte address was stored cut to 63 bytes, so only its first 63 bytes find the lease.
    EXPECT_EQ(lease_index_find(x, long_ip.c_str(), "m"), -1);
    EXPECT_EQ(lease_index_find(x, long_ip.substr(0, kLeaseKeySize - 1).c_str(), "m"), 0);
}

TEST(LeaseIndex, HoldsEveryLeaseTheListCanHaveAndNoMore)
{
    LeaseIndex &x = fresh();
    char ip[32];
    for (int i = 0; i < kMaxLeases; ++i) {
        snprintf(ip, sizeof ip, "10.0.%d.%d", i / 254, i % 254 + 1);
        ASSERT_TRUE(lease_index_add(x, i, ip, "00:00:00:00:00:01"));
    }
    // With count at kMaxLeases, the add is refused before anything is written.
    EXPECT_FALSE(lease_index_add(x, kMaxLeases, "10.9.9.9", "00:00:00:00:00:01"));
    for (int i = 0; i < kMaxLeases; ++i) {
        snprintf(ip, sizeof ip, "10.0.%d.%d", i / 254, i % 254 + 1);
        EXPECT_EQ(lease_index_find(x, ip, "00:00:00:00:00:01"), i);
    }
    EXPECT_EQ(lease_index_find(x, "10.9.9.9", "00:00:00:00:00:01"), -1);
}

} // namespace
