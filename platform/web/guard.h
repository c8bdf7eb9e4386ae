// What the form glue checks before a request may change anything: it comes
// from a page of this server (same origin, right Host) and carries the token
// of the page whose form it is. A page of another site in the same browser can
// send a POST here, but cannot read our pages, so it has no token. Host tool
// code.
#ifndef WY_PLATFORM_WEB_GUARD_H
#define WY_PLATFORM_WEB_GUARD_H

#include <string>
#include <string_view>

namespace webform {

// The request's headers as the server passes them to the glue; nullptr when
// the request had none.
struct Headers {
    const char *host;
    const char *origin;
    const char *referer;
};

// "" when Host names the address and port of `origin` ("http://ADDR:PORT",
// where the server is bound), else the reason: a name someone else controls,
// rebound to our loopback address, must not reach the pages and their tokens.
std::string host_refusal(const Headers &h, std::string_view origin);

// "" when the request comes from `origin` ("http://127.0.0.1:PORT", the
// address and port the server is bound to): Host names that address and port,
// and Origin is exactly it, or, without Origin, Referer is a page of it.
// Otherwise the reason it does not.
std::string origin_refusal(const Headers &h, std::string_view origin);

// The token of `page`'s form: 32 hex digits, a keyed hash of the page name
// under the server's secret `key` (read from the key file).
std::string page_token(std::string_view key, std::string_view page);

// `given` equals `want`, compared in time independent of where they differ.
bool same_token(std::string_view given, std::string_view want);

// The main page `html` with `token` put into its form's empty "token" field.
std::string with_token(std::string html, std::string_view token);

} // namespace webform

#endif
