#include "lease_index.h"

#include <string.h>

namespace {

constexpr uint32_t kSlots = 2 * kMaxLeases;
static_assert((kSlots & (kSlots - 1)) == 0, "the probe wraps with a mask");

// FNV-1a over both texts, a NUL between them so "a"+"bc" differs from "ab"+"c".
uint32_t hash_pair(const char *ip, const char *mac)
{
    uint32_t h = 2166136261u;
    const char *const parts[] = {ip, mac};
    for (const char *s : parts) {
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p)
            h = (h ^ *p) * 16777619u;
        h = (h ^ 0) * 16777619u;
    }
    return h;
}

void copy_cut(char (&out)[kLeaseKeySize], const char *in)
{
    size_t n = strnlen(in, kLeaseKeySize - 1);
    memcpy(out, in, n);
    out[n] = '\0';
}

// The slot holding the pair, or the free slot where it would go.
uint32_t probe(const LeaseIndex &x, const char *ip, const char *mac)
{
    uint32_t s = hash_pair(ip, mac) & (kSlots - 1);
    while (x.slots[s] != 0) {
        const LeaseKey &k = x.keys[x.slots[s] - 1];
        if (strcmp(k.ip, ip) == 0 && strcmp(k.mac, mac) == 0)
            return s;
        s = (s + 1) & (kSlots - 1);
    }
    return s;
}

} // namespace

bool lease_index_add(LeaseIndex &x, int lease, const char *ip, const char *mac)
{
    if (x.count >= kMaxLeases)
        return false;
    LeaseKey &k = x.keys[x.count];
    copy_cut(k.ip, ip);
    copy_cut(k.mac, mac);
    uint32_t s = probe(x, k.ip, k.mac);
    if (x.slots[s] != 0)
        return true; // an earlier lease has the pair
    x.lease[x.count] = lease;
    x.slots[s] = static_cast<uint16_t>(++x.count);
    return true;
}

int lease_index_find(const LeaseIndex &x, const char *ip, const char *mac)
{
    uint32_t s = probe(x, ip, mac);
    return x.slots[s] != 0 ? x.lease[x.slots[s] - 1] : -1;
}
