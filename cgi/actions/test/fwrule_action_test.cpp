// fwrule_action: the whole store before and after each action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testroot.h"

using testroot::Attrs;
using testroot::Store;

namespace {

// The twelve rule attributes in the order fwrule_action copies them; rule() fills each one.
const char *const kTwelve[] = {
    "Active", "IPType", "SrcIPAddrType", "SrcStartIPAddr", "SrcEndIPAddr", "SrcSubnetMask",
    "DestIPAddrType", "DestStartIPAddr", "DestEndIPAddr", "DestSubnetMask", "Service", "Action",
};

// A rule of the twelve attributes, its values telling rule k apart.
Attrs rule(int k)
{
    // Each value reads "<attribute>-<k>", so a copied rule shows which k it came from. Active is
    // then overridden by parity: rule(1) is "Yes" and rule(0) is "No".
    Attrs a;
    for (const char *name : kTwelve)
        a[name] = std::string(name) + "-" + std::to_string(k);
    a["Active"] = k % 2 ? "Yes" : "No";
    return a;
}

// The node name as the tool forms it, e.g. entry("LANtoLAN", 2) is "Firewall_LANtoLAN_Entry2".
std::string entry(const char *dir, int i)
{
    return std::string("Firewall_") + dir + "_Entry" + std::to_string(i);
}

// A store with the given direction current, counters and entries of `dir`.
Store make(const char *current, const Attrs &counters, const char *dir, const std::vector<std::pair<int, Attrs>> &entries)
{
    Store s;
    // firewallrule_id is 3 in every store, so Move's source is entry 3 unless a case overrides it.
    // A null `current` leaves firewalldir_id out altogether.
    if (current)
        s["WebCurSet_Entry"] = {{"firewalldir_id", current}, {"firewallrule_id", "3"}};
    else
        s["WebCurSet_Entry"] = {{"firewallrule_id", "3"}};
    s["Firewall_Common"] = counters;
    for (const auto &[i, a] : entries)
        s[entry(dir, i)] = a;
    // Another direction's rules, which no action may touch.
    s[entry("WANtoLAN", 0)] = rule(90);
    s[entry("WANtoLAN", 1)] = rule(91);
    return s;
}

// The defaults give LANtoWAN 1, WANtoLAN 2 and WANtoWAN 0, so the total of all four counters is
// the first argument plus 3, never 0.
Attrs counters(int lan_lan, int lan_wan = 1, int wan_lan = 2, int wan_wan = 0)
{
    return {{"LANtoLANNum", std::to_string(lan_lan)}, {"LANtoWANNum", std::to_string(lan_wan)},
            {"WANtoLANNum", std::to_string(wan_lan)}, {"WANtoWANNum", std::to_string(wan_wan)}};
}

// Takes the store by value and returns the changed copy, so cases can nest calls without touching
// shared stores.
Store with(Store s, const std::string &node, const std::string &attr, const std::string &value)
{
    s[node][attr] = value;
    return s;
}

Store without(Store s, const std::string &node, const std::string &attr = "")
{
    // An empty attribute name removes the whole node instead of one attribute.
    if (attr.empty())
        s.erase(node);
    else
        s[node].erase(attr);
    return s;
}

// `args` follow the program name; `out` is the exact standard output; `after` is the whole
// expected store.
struct Case {
    const char *name;
    Store before;
    std::vector<std::string> args;
    std::string out;
    Store after;
};

std::vector<Case> cases()
{
    const auto four = make("LANtoLAN", counters(4), "LANtoLAN", {{0, rule(0)}, {1, rule(1)}, {2, rule(2)}, {3, rule(3)}});
    const auto three = make("LANtoLAN", counters(3), "LANtoLAN", {{0, rule(0)}, {1, rule(1)}, {2, rule(2)}});

    // Source rule 2 lacks an attribute, holds a long value with markup; target 1
    // holds an attribute outside the twelve.
    Attrs r2 = rule(2);
    r2.erase("DestSubnetMask");
    r2["Service"] = "<&\"'>\t\n" + std::string(1000, 's');
    Attrs r1 = rule(1);
    r1["Log"] = "Yes";
    const auto mixed = make("LANtoLAN", counters(4), "LANtoLAN", {{0, rule(0)}, {1, r1}, {2, r2}, {3, rule(3)}});
    // Copying r2 writes "N/A" for the missing DestSubnetMask. Copying onto entry 1 keeps its Log,
    // because only the twelve attributes are written.
    Attrs r2_copied = r2;
    r2_copied["DestSubnetMask"] = "N/A";
    Attrs r2_onto_1 = r2_copied;
    r2_onto_1["Log"] = "Yes";

    std::vector<Case> c;
    // With count 3 the walk runs i = 3 down to 0. Entry 3 is missing and skipped, then 2→3, 1→2
    // and 0→1 are copied, so entries 0 and 1 both hold rule 0 and the counter becomes 4.
    c.push_back({"add at 0 of 3", three, {"Add", "0"}, "Add action\n",
                 with(with(make("LANtoLAN", counters(4), "LANtoLAN", {{0, rule(0)}, {1, rule(0)}, {2, rule(1)}, {3, rule(2)}}),
                           "WebCurSet_Entry", "firewallrule_action", "2"), "Firewall_Common", "LANtoLANNum", "4")});
    c.push_back({"add at 1 of 3", three, {"Add", "1"}, "Add action\n",
                 with(make("LANtoLAN", counters(4), "LANtoLAN", {{0, rule(0)}, {1, rule(1)}, {2, rule(1)}, {3, rule(2)}}),
                      "WebCurSet_Entry", "firewallrule_action", "2")});
    // Adding at 3 walks only i = 3, which is missing; adding at 7 never enters the loop. Both
    // change just the counter and firewallrule_action.
    const auto appended = with(with(three, "Firewall_Common", "LANtoLANNum", "4"), "WebCurSet_Entry", "firewallrule_action", "2");
    c.push_back({"append", three, {"Add", "3"}, "Add action\n", appended});
    c.push_back({"add past the end", three, {"Add", "7"}, "Add action\n", appended});
    // The missing counter reads as 0. The walk at i = 0 copies entry 0 onto 1, and the counter is
    // written as 1.
    c.push_back({"add with a missing counter",
                 without(make("LANtoLAN", counters(0), "LANtoLAN", {{0, rule(0)}}), "Firewall_Common", "LANtoLANNum"),
                 {"Add", "0"}, "Add action\n",
                 with(with(make("LANtoLAN", counters(1), "LANtoLAN", {{0, rule(0)}, {1, rule(0)}}),
                           "WebCurSet_Entry", "firewallrule_action", "2"), "Firewall_Common", "LANtoLANNum", "1")});
    // Missing entry 1 is passed over: 2→3 and 0→1 are copied, so the result is rules 0, 0, 2, 2.
    c.push_back({"add skips a missing entry",
                 make("LANtoLAN", counters(3), "LANtoLAN", {{0, rule(0)}, {2, rule(2)}}), {"Add", "0"}, "Add action\n",
                 with(make("LANtoLAN", counters(4), "LANtoLAN", {{0, rule(0)}, {1, rule(0)}, {2, rule(2)}, {3, rule(2)}}),
                      "WebCurSet_Entry", "firewallrule_action", "2")});
    // With p = 1 and count 4, entries 2→1 and 3→2 are copied, then entry 3 is unset and the
    // counter drops to 3.
    c.push_back({"delete 1 of 4", mixed, {"Delete", "1"}, "Delete actions",
                 with(make("LANtoLAN", counters(3), "LANtoLAN", {{0, rule(0)}, {1, r2_onto_1}, {2, rule(3)}}),
                      "WebCurSet_Entry", "firewallrule_action", "4")});
    c.push_back({"delete 0 of 4", four, {"Delete", "0"}, "Delete actions",
                 with(make("LANtoLAN", counters(3), "LANtoLAN", {{0, rule(1)}, {1, rule(2)}, {2, rule(3)}}),
                      "WebCurSet_Entry", "firewallrule_action", "4")});
    c.push_back({"delete the last", four, {"Delete", "3"}, "Delete actions",
                 with(make("LANtoLAN", counters(3), "LANtoLAN", {{0, rule(0)}, {1, rule(1)}, {2, rule(2)}}),
                      "WebCurSet_Entry", "firewallrule_action", "4")});
    c.push_back({"delete with index text 01", four, {"Delete", "01"}, "Delete actions", four});
    c.push_back({"delete of a missing entry", four, {"Delete", "9"}, "Delete actions", four});
    const auto zero = make("LANtoLAN", counters(0), "LANtoLAN", {{0, rule(0)}, {1, rule(1)}});
    // A zero counter returns before any change. The message has no newline.
    c.push_back({"delete with counter 0", zero, {"Delete", "0"}, "Delete actions", zero});
    // Count 5, deleting 1: entry 2 is copied onto 1, the walk stops at missing entry 3, and entry
    // 4 (count − 1) is unset. Entry 2 is left as a duplicate.
    c.push_back({"delete with a missing middle entry",
                 make("LANtoLAN", counters(5), "LANtoLAN", {{0, rule(0)}, {1, rule(1)}, {2, rule(2)}, {4, rule(4)}}),
                 {"Delete", "1"}, "Delete actions",
                 with(make("LANtoLAN", counters(4), "LANtoLAN", {{0, rule(0)}, {1, rule(2)}, {2, rule(2)}}),
                      "WebCurSet_Entry", "firewallrule_action", "4")});
    // An Active of "N/A" counts as no entry, so nothing is written, not even firewallrule_action.
    c.push_back({"delete of an entry whose Active is N/A",
                 with(four, entry("LANtoLAN", 1), "Active", "N/A"), {"Delete", "1"}, "Delete actions",
                 with(four, entry("LANtoLAN", 1), "Active", "N/A")});
    // Entry 3, named by firewallrule_id, is copied onto 0. Move writes neither a counter nor
    // firewallrule_action.
    c.push_back({"move 3 onto 0", four, {"Move", "0"}, "Move actions",
                 make("LANtoLAN", counters(4), "LANtoLAN", {{0, rule(3)}, {1, rule(1)}, {2, rule(2)}, {3, rule(3)}})});
    // At or past the counter, or written with a leading zero, a target or a
    // source names an entry the list never shows: nothing changes. (Once,
    // a move to 999 made such an entry, and deleting it then removed a
    // visible rule.)
    for (const char *to : {"4", "6", "999", "00", "01", "1x", ""})
        c.push_back({"move onto no listed entry", four, {"Move", to}, "Move actions", four});
    // Entry 6 lies past counter 4. A move from "6" or from "03", and a delete of "6", are all
    // refused.
    Store stale = four;
    stale[entry("LANtoLAN", 6)] = rule(6);
    for (const char *from : {"6", "03"})
        c.push_back({"move from no listed entry", with(stale, "WebCurSet_Entry", "firewallrule_id", from),
                     {"Move", "0"}, "Move actions", with(stale, "WebCurSet_Entry", "firewallrule_id", from)});
    c.push_back({"delete past the counter", stale, {"Delete", "6"}, "Delete actions", stale});
    c.push_back({"delete at the counter", four, {"Delete", "4"}, "Delete actions", four});
    // Without firewallrule_id the read fails and Move returns at once.
    c.push_back({"move without firewallrule_id", without(four, "WebCurSet_Entry", "firewallrule_id"), {"Move", "0"},
                 "Move actions", without(four, "WebCurSet_Entry", "firewallrule_id")});
    c.push_back({"move of a missing source", with(four, "WebCurSet_Entry", "firewallrule_id", "7"), {"Move", "0"},
                 "Move actions", with(four, "WebCurSet_Entry", "firewallrule_id", "7")});
    // Action names are compared case-sensitively, and "wrong Action" is printed without a newline.
    c.push_back({"add in lower case", three, {"add", "0"}, "wrong Action", three});
    c.push_back({"no arguments", three, {}, "usage: fwrule_action Add|Delete|Move INDEX\n", three});
    c.push_back({"no index", three, {"Delete"}, "usage: fwrule_action Add|Delete|Move INDEX\n", three});
    // The "N/A" direction falls back to LANtoLAN, but the stored "N/A" text is left as it was.
    c.push_back({"direction N/A is LANtoLAN", with(three, "WebCurSet_Entry", "firewalldir_id", "N/A"), {"Add", "3"},
                 "Add action\n", with(appended, "WebCurSet_Entry", "firewalldir_id", "N/A")});
    c.push_back({"direction missing is LANtoLAN", without(three, "WebCurSet_Entry", "firewalldir_id"), {"Add", "3"},
                 "Add action\n", without(appended, "WebCurSet_Entry", "firewalldir_id")});
    // The WANtoWAN counter is 2 and the total is 5. Entry 1 is copied onto 0, entry 1 is unset,
    // and only WANtoWANNum drops to 1.
    c.push_back({"another direction", make("WANtoWAN", counters(0, 1, 2, 2), "WANtoWAN", {{0, rule(0)}, {1, rule(1)}}),
                 {"Delete", "0"}, "Delete actions",
                 with(make("WANtoWAN", counters(0, 1, 2, 1), "WANtoWAN", {{0, rule(1)}}),
                      "WebCurSet_Entry", "firewallrule_action", "4")});
    // No counter matches "Bogus", so the count is 0 and no counter name is set. The walk still
    // copies entry 0 onto 1, and firewallrule_action is still written.
    c.push_back({"unknown direction writes no counter",
                 make("Bogus", counters(2), "Bogus", {{0, rule(0)}}), {"Add", "0"}, "Add action\n",
                 with(make("Bogus", counters(2), "Bogus", {{0, rule(0)}, {1, rule(0)}}),
                      "WebCurSet_Entry", "firewallrule_action", "2")});
    // strtol saturates on the huge text, and read_counter clamps the result to 100000. Adding at
    // 100000 finds no entry there and writes the counter as 100001.
    c.push_back({"huge counter is clamped",
                 make("LANtoLAN", with(Store{{"c", counters(0)}}, "c", "LANtoLANNum", "99999999999999999999")["c"],
                      "LANtoLAN", {}),
                 {"Add", "100000"}, "Add action\n",
                 with(with(make("LANtoLAN", counters(0), "LANtoLAN", {}), "Firewall_Common", "LANtoLANNum", "100001"),
                      "WebCurSet_Entry", "firewallrule_action", "2")});
    // A negative counter is corrupt: it counts as 0, so nothing is removed and
    // no negative count is written back.
    const auto negative = with(four, "Firewall_Common", "LANtoLANNum", "-2");
    // read_counter clamps "-2" to 0, so Delete returns before any change.
    c.push_back({"delete with a negative counter", negative, {"Delete", "0"}, "Delete actions", negative});
    // The counter reads as 0, so adding at 4 copies nothing and writes 0 + 1 = 1.
    c.push_back({"add with a negative counter", negative, {"Add", "4"}, "Add action\n",
                 with(with(four, "Firewall_Common", "LANtoLANNum", "1"), "WebCurSet_Entry", "firewallrule_action", "2")});
    return c;
}

} // namespace

TEST(FwruleAction, ChangesTheStoreAsAsked)
{
    for (const auto &c : cases()) {
        // Each case gets a fresh temporary root holding only its own store, so no case sees
        // another's writes.
        testroot::TempRoot root;
        root.write_store(c.before);
        std::vector<std::string> argv{FWRULE_ACTION};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = wytest::run(argv);
        // The tool exits 0 in every case, even on refusal, so only the output and the store tell
        // the cases apart.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        bool ok = false;
        // `ok` reports whether the store could be read back; a failed read would otherwise compare
        // an empty store.
        Store after = root.read_store(&ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
    }
}
