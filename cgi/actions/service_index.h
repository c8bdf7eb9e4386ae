// The numbers the action programs take from their command line and the store.
#ifndef WY_CGI_SERVICE_INDEX_H
#define WY_CGI_SERVICE_INDEX_H

// Counters are clamped so that a hostile counter cannot keep the shifting
// loop running for hours.
constexpr long kServiceCounterMax = 100000;

// "ServiceNum" as a number: leading decimal text as strtol reads it, text
// that is not a number 0, clamped to 0 .. kServiceCounterMax.
long service_counter(const char *text);

// True when `text` is an index below `count` written as the list writes it:
// decimal digits, no leading zero ("0" itself aside); the index is put in
// *index. Anything else (empty, a sign, blanks, other characters, leading
// zeros, an index at or past `count`) is false. Entry nodes are named from the
// text, so "01" would name a node that no list shows.
bool service_index(const char *text, long count, long *index);

#endif
