/*
 * Turns a url-encoded form body into fields, and a submitted frame-page form into a Plan of device
 * command lines. parse_form splits the body on '&' and decodes each name and value through decode,
 * which applies the limits of form.h. plan_for looks up the page field in kPages. By that page's
 * Kind it checks the index fields with small_index and builds at most two commands. Any refusal
 * empties the commands, so a caller runs either the whole plan or nothing; known_page and
 * needs_certificates answer from the same page names.
 */
#include "form.h"

#include <cstdio>

namespace webform {
namespace {

// Value of one hex digit in either case, or -1 so that decode can refuse a bad escape: 'b' gives
// 11 and 'G' gives -1.
int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Rebuilds out from scratch; on false, out holds a partial decode. '+' becomes a space and %XY
// becomes the byte 16*X+Y, so %3C gives 3*16+12 = 60, which is '<'.
bool decode(std::string_view in, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%') {
            // A '%' needs two more characters: in "a%4" the '%' is at 1, and 1+2 is not below the
            // size 3, so the piece is refused.
            if (i + 2 >= in.size())
                return false;
            int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            c = static_cast<char>(hi * 16 + lo);
            // Skips the two hex digits; the loop's own ++i then moves past the second one.
            i += 2;
        }
        // Checked on the decoded byte, so an escaped control byte (%0A, %00) is refused just as a
        // raw one is, while bytes from 0x80 up pass. The length test comes before appending, so
        // exactly kMaxText bytes get through and the next one is refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || out.size() >= kMaxText)
            return false;
        out += c;
    }
    return true;
}

// 0 to 999 as the lists write an index: no leading zero, so that a node named
// from the text ("SslCA_Entry01") and one named from the number agree, as the
// action programs require too.
bool small_index(const std::string *text)
{
    // Besides the leading-zero rule, "0" alone passes, and more than three characters fails before
    // any digit is looked at. The value therefore stays within 0 to 999, and std::stoi on it
    // cannot overflow.
    if (!text || text->empty() || text->size() > 3 || (text->size() > 1 && (*text)[0] == '0'))
        return false;
    for (char c : *text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// How a page's submission becomes commands: none accepts the form without running anything,
// unset_index unsets one numbered node, and the other kinds follow their own field rules in
// plan_for.
enum class Kind { none, fwrule, fwservice, trustedca, unset_index };

struct PageAction {
    const char *page;
    Kind kind;
    const char *node;  // unset_index: the entry node, "%d" the index
};

// The pages with a frame page, and what their form's submission does.
constexpr PageAction kPages[] = {
    {"fwrule_list", Kind::fwrule, nullptr},
    {"fwservice_list", Kind::fwservice, nullptr},
    {"fwservice_select", Kind::none, nullptr},
    {"trustedca_list", Kind::trustedca, nullptr},
    {"ipv4_route_list", Kind::unset_index, "Route_Entry%d"},
    {"ipv6_route_list", Kind::unset_index, "IPv6Route_Entry%d"},
    {"wan_node_list", Kind::none, nullptr},
    {"portbind_list", Kind::none, nullptr},
    {"wan_pvc_list", Kind::none, nullptr},
    {"url_filter_list", Kind::none, nullptr},
    {"dhcp_static_list", Kind::none, nullptr},
    {"dhcp_lease_list", Kind::none, nullptr},
    {"dhcp6_lease_list", Kind::none, nullptr},
    {"wlan_ssid_list", Kind::none, nullptr},
    {"wifi_station_list", Kind::none, nullptr},
    {"samba_user_list", Kind::none, nullptr},
    {"usb_printer_list", Kind::none, nullptr},
    {"qos_queue_list", Kind::none, nullptr},
    {"ipmacfilter_list", Kind::none, nullptr},
    {"ipv6macfilter_list", Kind::none, nullptr},
};

// Exact match on the whole name, so a path such as "../etc/passwd" or a program name is not a
// page; a missing page field also gives nullptr.
const PageAction *find_page(const std::string *name)
{
    if (!name)
        return nullptr;
    for (const auto &p : kPages)
        if (*name == p.page)
            return &p;
    return nullptr;
}

} // namespace

bool parse_form(std::string_view text, std::vector<Field> &out)
{
    out.clear();
    // The limit applies to the raw, still encoded text: 4097 bytes are refused before any parsing.
    if (text.size() > kMaxBody)
        return false;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        // Empty pieces from "&&" or from a trailing '&' are skipped and do not count as fields.
        if (pair.empty())
            continue;
        // Checked before a field is added, so 16 fields pass and the 17th makes the whole parse
        // fail.
        if (out.size() >= kMaxFields)
            return false;
        size_t eq = pair.find('=');
        Field f;
        // A piece without '=' is a name with an empty value, as in "flag".
        if (!decode(pair.substr(0, eq), f.name) ||
            !decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), f.value))
            return false;
        out.push_back(std::move(f));
    }
    return true;
}

// The first match wins, so plan_for never sees the later values of a repeated field.
const std::string *field(const std::vector<Field> &fields, std::string_view name)
{
    for (const auto &f : fields)
        if (f.name == name)
            return &f.value;
    return nullptr;
}

Plan plan_for(const std::vector<Field> &fields)
{
    Plan plan;
    // find_page takes nullptr for a form without a page field, so this one check covers both a
    // missing page and an unknown one, and back stays empty.
    const PageAction *page = find_page(field(fields, "page"));
    if (!page) {
        plan.error = "unknown page";
        return plan;
    }
    // Set before any field is checked, so a refused form of a known page still names its main
    // page.
    plan.back = std::string("/") + page->page + "_main.html";
    // Shared check for every index field. It records the refusal in plan.error and returns
    // nullptr, after which each case only breaks.
    auto index_of = [&](const char *name) -> const std::string * {
        const std::string *v = field(fields, name);
        if (!small_index(v)) {
            plan.error = std::string("field ") + name + " is not an index";
            return nullptr;
        }
        return v;
    };
    switch (page->kind) {
    case Kind::none:
        break;
    case Kind::fwrule: {
        const std::string *flag = field(fields, "FirewallActionFlag");
        // The index is checked before the flag, so a bad index is reported even when the flag is
        // also unknown.
        const std::string *idx = index_of("FirewallRuleIndexFlag");
        if (!idx)
            break;
        if (flag && *flag == "1") {
            plan.commands.push_back({"/userfs/cgi-bin/fwrule_action", "Delete", *idx});
        } else if (flag && *flag == "3") {
            const std::string *to = index_of("MoveTo");
            if (!to)
                break;
            // A move is two steps in this order: the rule to move is stored in WebCurSet_Entry
            // first, then fwrule_action moves it to MoveTo.
            plan.commands.push_back({"/userfs/bin/wyapi", "set", "WebCurSet_Entry", "firewallrule_id", *idx});
            plan.commands.push_back({"/userfs/cgi-bin/fwrule_action", "Move", *to});
        } else {
            plan.error = "unknown FirewallActionFlag";
        }
        break;
    }
    case Kind::fwservice: {
        const std::string *action = field(fields, "FirewallServiceAction");
        const std::string *idx = index_of("FirewallServiceIndex");
        if (!idx)
            break;
        if (action && *action == "1")
            plan.commands.push_back({"/userfs/cgi-bin/fwservice_action", "Delete", *idx});
        else
            plan.error = "unknown FirewallServiceAction";
        break;
    }
    case Kind::trustedca: {
        const std::string *del = field(fields, "delFlag");
        const std::string *idx = index_of("delnum");
        if (!idx)
            break;
        // Only a delete of slots 0 to 3 is accepted; small_index keeps stoi bounded. For example,
        // delnum=4 passes small_index but fails here.
        if (!del || *del != "1" || std::stoi(*idx) > 3) {
            plan.error = "not a delete of slot 0 to 3";
            break;
        }
        plan.commands.push_back({"/userfs/bin/wyapi", "unset", "SslCA_Entry" + *idx});
        break;
    }
    case Kind::unset_index: {
        const std::string *idx = index_of("returnCurrentIndex");
        if (!idx)
            break;
        char node[64];
        // The table's format holds one %d, which is filled with the number: Route_Entry%d with 12
        // gives Route_Entry12. At most three digits keeps the name well within 64 bytes.
        std::snprintf(node, sizeof node, page->node, std::stoi(*idx));
        plan.commands.push_back({"/userfs/bin/wyapi", "unset", node});
        break;
    }
    }
    // Clears whatever a case pushed before it failed, so a refused plan never carries a command.
    if (!plan.error.empty())
        plan.commands.clear();
    return plan;
}

bool needs_certificates(std::string_view page) { return page == "trustedca_list"; }

// Uses the same table as find_page, but for a name given directly rather than for a form field.
bool known_page(std::string_view page)
{
    for (const auto &p : kPages)
        if (page == p.page)
            return true;
    return false;
}

} // namespace webform
