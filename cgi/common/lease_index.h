// The DHCP leases by address and MAC, for the static list: the leases are
// read once and each static entry is looked up here, where walking the whole
// lease list per entry made the page cost grow with entries times leases.
#ifndef WY_CGI_LEASE_INDEX_H
#define WY_CGI_LEASE_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include "lan_table.h"

// Room for any address; a longer value is cut and then never matches.
constexpr size_t kLeaseKeySize = 64;

struct LeaseKey {
    char ip[kLeaseKeySize];
    char mac[kLeaseKeySize];
};

// Open addressing over twice as many slots as leases: a free slot always ends
// a probe. Zero-initialised (a static object) it is empty.
struct LeaseIndex {
    LeaseKey keys[kMaxLeases];
    int lease[kMaxLeases];               // the lease entry number of each key
    uint16_t slots[2 * kMaxLeases];      // key number + 1; 0 is a free slot
    int count;
};

// Adds lease entry `lease` with `ip` and `mac` (each cut to kLeaseKeySize - 1
// bytes). The first lease with a pair keeps it; false when the index is full.
bool lease_index_add(LeaseIndex &x, int lease, const char *ip, const char *mac);

// The entry number of the first lease added with exactly `ip` and `mac`, or -1.
int lease_index_find(const LeaseIndex &x, const char *ip, const char *mac);

#endif
