// The glue's request checks over arbitrary headers: Host, Origin and Referer
// from lines of the input (an absent line is an absent header). A request is
// let through only when Host is exactly ours and Origin is exactly ours or,
// without Origin, Referer is a page under ours; tokens compare equal only to
// themselves; a token goes into a page only where the empty field was.
#include "guard.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "wytest/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr std::string_view kOrigin = "http://127.0.0.1:8080";
    std::string_view in(reinterpret_cast<const char *>(data), size);
    std::string part[3];
    bool present[3] = {};
    for (int i = 0; i < 3 && !in.empty(); ++i) {
        size_t nl = in.find('\n');
        part[i] = std::string(in.substr(0, nl));
        present[i] = part[i] != "-";
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
    }
    webform::Headers h{present[0] ? part[0].c_str() : nullptr, present[1] ? part[1].c_str() : nullptr,
                       present[2] ? part[2].c_str() : nullptr};
    const bool host_ok = webform::host_refusal(h, kOrigin).empty();
    wyfuzz::check(host_ok == (h.host && std::string_view(h.host) == "127.0.0.1:8080"));
    if (webform::origin_refusal(h, kOrigin).empty()) {
        wyfuzz::check(host_ok);
        if (h.origin)
            wyfuzz::check(std::string_view(h.origin) == kOrigin);
        else
            wyfuzz::check(h.referer && std::string_view(h.referer).substr(0, kOrigin.size() + 1) == "http://127.0.0.1:8080/");
    }

    const std::string token = "0123456789abcdef0123456789abcdef";
    wyfuzz::check(webform::same_token(part[1], token) == (part[1] == token));
    const std::string html(in);
    const std::string out = webform::with_token(html, token);
    const bool field = html.find("name=\"token\" value=\"\"") != std::string::npos;
    wyfuzz::check(out.size() == html.size() + (field ? token.size() : 0));
    return 0;
}
