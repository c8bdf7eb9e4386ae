// The index and counter readers on arbitrary text: an accepted index is all
// decimal digits without a leading zero and below the count, every such text
// below the count is accepted with its value, and a counter stays within its
// clamp.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "service_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte picks the count, the rest is the text.
    long count = static_cast<long>(data[0]) * 400;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    text = text.c_str(); // as it arrives in argv: up to the first NUL

    long counter = service_counter(text.c_str());
    if (counter < 0 || counter > kServiceCounterMax)
        abort();

    long index = -1;
    bool ok = service_index(text.c_str(), count, &index);
    bool digits = !text.empty() && strspn(text.c_str(), "0123456789") == text.size() &&
                  (text[0] != '0' || text.size() == 1);
    if (ok && (!digits || index < 0 || index >= count))
        abort();
    if (digits) {
        // A short decimal text has a value strtol agrees on.
        if (text.size() <= 9) {
            long v = strtol(text.c_str(), nullptr, 10);
            if (ok != (v < count) || (ok && index != v))
                abort();
        }
    }
    return 0;
}
