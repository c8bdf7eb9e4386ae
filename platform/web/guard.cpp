/*
 * Checks a request's headers against the server's own origin, and makes and compares per-page form
 * tokens. origin_refusal first runs host_refusal, then looks at Origin if it is present, else at
 * Referer. page_token is a truncated HMAC-SHA256 of the page name. same_token compares a submitted
 * token with it, and with_token puts it into the page's empty token field.
 */
#include "guard.h"

#include <mbedtls/md.h>

namespace webform {
namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kEmptyToken = "name=\"token\" value=\"\"";

} // namespace

std::string host_refusal(const Headers &h, std::string_view origin)
{
    if (origin.substr(0, kScheme.size()) != kScheme)
        return "the server's own origin is not known";
    if (!h.host || origin.substr(kScheme.size()) != h.host)
        return "Host does not name this server";
    return "";
}

std::string origin_refusal(const Headers &h, std::string_view origin)
{
    std::string host = host_refusal(h, origin);
    if (!host.empty())
        return host;
    // Origin, when it is sent, decides alone, and only a whole exact match passes, so another port
    // or "null" is refused.
    if (h.origin)
        return origin == h.origin ? "" : "Origin is another site";
    if (h.referer) {
        std::string_view ref = h.referer;
        if (ref.size() > origin.size() && ref.substr(0, origin.size()) == origin && ref[origin.size()] == '/')
            return "";
        return "Referer is another site";
    }
    return "neither Origin nor Referer";
}

std::string page_token(std::string_view key, std::string_view page)
{
    unsigned char mac[32];
    const mbedtls_md_info_t *sha = mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
    // An empty key, a missing digest or a failing HMAC yields "", which same_token never accepts.
    if (key.empty() || !sha ||
        mbedtls_md_hmac(sha, reinterpret_cast<const unsigned char *>(key.data()), key.size(),
                        reinterpret_cast<const unsigned char *>(page.data()), page.size(), mac) != 0)
        return "";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Only the first 16 of the 32 MAC bytes are used, as 32 lowercase hex digits.
    for (int i = 0; i < 16; ++i) {
        out += hex[mac[i] >> 4];
        out += hex[mac[i] & 15];
    }
    return out;
}

bool same_token(std::string_view given, std::string_view want)
{
    if (want.empty() || given.size() != want.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < want.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ want[i]);
    return diff == 0;
}

std::string with_token(std::string html, std::string_view token)
{
    size_t at = html.find(kEmptyToken);
    if (at != std::string::npos)
        html.insert(at + kEmptyToken.size() - 1, token);
    return html;
}

} // namespace webform
