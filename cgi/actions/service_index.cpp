/*
 * Reads bounded numbers from text: service_counter clamps what strtol reads, and service_index
 * accepts only canonical decimal indexes below a count.
 */
#include "service_index.h"

#include <stdlib.h>

long service_counter(const char *text)
{
    long v = strtol(text, nullptr, 10);
    return v < 0 ? 0 : v > kServiceCounterMax ? kServiceCounterMax : v;
}

bool service_index(const char *text, long count, long *index)
{
    // Empty text, or a "0" with anything after it, is refused before any digit is read.
    if (!text[0] || (text[0] == '0' && text[1]))
        return false;
    long v = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        // Past the count already: more digits only make it larger.
        if (v >= count)
            return false;
    }
    *index = v;
    return true;
}
