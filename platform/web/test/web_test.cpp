// gwsim web: the device's web interface behind a real web server on a
// loopback address, its CGI programs run with the device's root, its form
// glue running the action programs, and its end with the gateway.
#include <gtest/gtest.h>

#include "../../../certsubj/test/certgen.h"
#include "simtest.h"
#include "wytest/plant.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Where the server says it listens; connect_to uses host only to choose the address family.
struct Url {
    std::string host;  // "127.0.0.1" or "::1"
    int port = 0;
};

bool parse_url(const std::string &text, Url &url)
{
    std::string t = text;
    if (!t.empty() && t.back() == '\n')
        t.pop_back();
    std::string v4 = "http://127.0.0.1:", v6 = "http://[::1]:";
    std::string rest;
    if (t.rfind(v4, 0) == 0) {
        url.host = "127.0.0.1";
        rest = t.substr(v4.size());
    } else if (t.rfind(v6, 0) == 0) {
        url.host = "::1";
        rest = t.substr(v6.size());
    } else {
        return false;
    }
    if (rest.empty() || rest.back() != '/')
        return false;
    // atoi stops at the '/', so "8080/" gives 8080. A port that does not parse gives 0 and fails
    // the range check.
    url.port = std::atoi(rest.c_str());
    return url.port > 0 && url.port < 65536;
}

int connect_to(const Url &url)
{
    bool v6 = url.host == "::1";
    // Always connects to the loopback address of the chosen family.
    int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int rc;
    if (v6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<uint16_t>(url.port));
        a.sin6_addr = in6addr_loopback;
        rc = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(url.port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        rc = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    if (rc != 0) {
        // errno is kept across close so that a caller sees why connect failed.
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

struct Response {
    int status = 0;
    std::string headers, body;
};

// "127.0.0.1:PORT" or "[::1]:PORT": what Host and Origin name.
std::string host_port(const Url &url)
{
    return (url.host == "::1" ? "[::1]" : url.host) + ":" + std::to_string(url.port);
}

// What a page of the server itself sends along.
std::string own_headers(const Url &url)
{
    return "Host: " + host_port(url) + "\r\nOrigin: http://" + host_port(url) + "\r\n";
}

// One HTTP/1.0 request; the whole answer, read until the server closes.
// `headers` (each line ending in CRLF) default to those of our own pages.
Response http(const Url &url, const std::string &method, const std::string &path,
              const std::string &body = "", const std::string *headers = nullptr)
{
    // A failed connection, or a reply that is not HTTP, leaves status 0 with empty headers and
    // body.
    Response r;
    int fd = connect_to(url);
    if (fd < 0)
        return r;
    // Headers that are given replace Host and Origin entirely, so a test can send another site's
    // headers or none at all.
    std::string req = method + " " + path + " HTTP/1.0\r\n" + (headers ? *headers : own_headers(url));
    if (method == "POST")
        req += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n";
    req += "\r\n" + body;
    // Ignored so that a server closing before it reads the whole request makes write fail instead
    // of ending the test process.
    signal(SIGPIPE, SIG_IGN);
    (void)!write(fd, req.data(), req.size());
    std::string all;
    // With HTTP/1.0 the server closes after answering. The 60-second bound and the 1-second poll
    // keep a hung server from holding the test.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buf[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        all.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    size_t split = all.find("\r\n\r\n");
    if (all.rfind("HTTP/1.", 0) != 0 || split == std::string::npos)
        return r;
    // Offset 9 skips "HTTP/1.x ", so "HTTP/1.0 303 See Other" gives 303.
    r.status = std::atoi(all.c_str() + 9);
    r.headers = all.substr(0, split);
    r.body = all.substr(split + 4);
    return r;
}

// Local addresses of the listening TCP sockets on `port` (hex, as the kernel
// lists them).
std::vector<std::string> listening_on(int port)
{
    std::vector<std::string> out;
    // The first line of each table is a header. State 0A is a listening socket, and the local
    // field is hex address, colon, hex port: "0100007F:1F90" is port 0x1F90 = 8080 and is kept as
    // "0100007F".
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream ss(line);
            std::string sl, local, remote, state;
            ss >> sl >> local >> remote >> state;
            size_t colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                out.push_back(local.substr(0, colon));
        }
    }
    return out;
}

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // Searching again from at+1 counts overlapping matches too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string get(const simtest::Gateway &gw, const char *node, const char *attr)
{
    // wyapi's output keeps its newline, which is why values are compared as "2\n".
    return gw.run({"wyapi", "get", node, attr}).out;
}

// The token in the form of PAGE's frame page, as the server serves it.
std::string token_of(const Url &url, const std::string &page)
{
    const std::string body = http(url, "GET", "/" + page + "_main.html").body;
    const std::string mark = "name=\"token\" value=\"";
    size_t at = body.find(mark);
    // The token runs from after value=" to the next quote. A page without the field gives an empty
    // string, which the callers' size checks reject.
    return at == std::string::npos ? "" : body.substr(at + mark.size(), body.find('"', at + mark.size()) - at - mark.size());
}

constexpr const char *kThreeRules =
    "set -e\n"
    "for i in 0 1 2; do\n"
    "  wyapi set Firewall_LANtoWAN_Entry$i Active Yes\n"
    "  wyapi set Firewall_LANtoWAN_Entry$i SrcIPAddrType SingleAddr\n"
    "  wyapi set Firewall_LANtoWAN_Entry$i SrcStartIPAddr 192.168.1.1$i\n"
    "  wyapi set Firewall_LANtoWAN_Entry$i DestIPAddrType AnyAddr\n"
    "done\n"
    "wyapi set Firewall_Common LANtoWANNum 3\n"
    "wyapi set WebCurSet_Entry firewalldir_id LANtoWAN\n";

TEST(GwsimWeb, ServesThePagesRunsTheirActionsAndStopsWithTheGateway)
{
    simtest::Gateway gw;
    ASSERT_EQ(gw.run({"sh", "-c", kThreeRules}).status, 0);

    // Port 0 lets the server pick a free port; the URL it prints is the only place the test learns
    // which one.
    auto started = gw.gwsim({"web", gw.dir(), "--port", "0"});
    ASSERT_EQ(started.status, 0) << started.err;
    Url url;
    ASSERT_TRUE(parse_url(started.out, url)) << started.out;
    // Asked again, it reports the server already there.
    auto again = gw.gwsim({"web", gw.dir()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, started.out);

    auto addrs = listening_on(url.port);
    ASSERT_FALSE(addrs.empty());
    for (const auto &a : addrs)
        EXPECT_EQ(a, "0100007F") << "listening beyond 127.0.0.1";

    auto list = http(url, "GET", "/cgi-bin/fwrule_list");
    EXPECT_EQ(list.status, 200) << list.headers;
    EXPECT_NE(list.headers.find("Content-Type: text/html"), std::string::npos) << list.headers;
    // Each of the three rules is one table row; .12 is the third rule's source address.
    EXPECT_EQ(count(list.body, "<tr class=\"tabcolor"), 3u) << list.body;
    EXPECT_NE(list.body.find(">192.168.1.12<"), std::string::npos);

    struct Static {
        const char *path;
        const char *holds;
    } statics[] = {
        {"/General.js", "function MM_swapImage("},
        {"/Multi_Language.js", "var Firewall_Src_MacAddr = new Array("},
        {"/fwrule_list_main.html", "name=\"FirewallRuleIndexFlag\""},
        {"/fwrule_list.html", "name=\"main\""},
        {"/control.css", ".tableTitle"},
        {"/trashcan.gif", "GIF89a"},
    };
    // Each file must come back whole enough to hold the given text; trashcan.gif is recognized by
    // its GIF header.
    for (const auto &s : statics) {
        auto r = http(url, "GET", s.path);
        EXPECT_EQ(r.status, 200) << s.path;
        EXPECT_NE(r.body.find(s.holds), std::string::npos) << s.path;
    }
    EXPECT_EQ(http(url, "GET", "/no_such_page.html").status, 404);

    // The delete link's form, as the browser submits it.
    const std::string token = token_of(url, "fwrule_list");
    // 32 hex digits, the form page_token makes.
    ASSERT_EQ(token.size(), 32u);
    auto del = http(url, "POST", "/sim/webform",
                    "page=fwrule_list&FirewallRuleIndexFlag=1&FirewallActionFlag=1&FirewallRuleFlag=1&token=" + token);
    // A form that is carried out is answered with 303 to the page's main page, the one plan.back
    // names.
    EXPECT_EQ(del.status, 303) << del.headers << del.body;
    EXPECT_NE(del.headers.find("Location: /fwrule_list_main.html"), std::string::npos) << del.headers;
    EXPECT_EQ(get(gw, "Firewall_Common", "LANtoWANNum"), "2\n");
    EXPECT_EQ(get(gw, "Firewall_LANtoWAN_Entry1", "SrcStartIPAddr"), "192.168.1.12\n");

    // Forms the glue refuses change nothing.
    struct Bad {
        std::string body;
        int status;
    } bad[] = {
        {"page=fwrule_list&FirewallRuleIndexFlag=0;reboot&FirewallActionFlag=1&token=" + token, 400},
        {"page=fwrule_list&FirewallRuleIndexFlag=0%0A&FirewallActionFlag=1&token=" + token, 400},
        {"page=../../bin/sh&FirewallRuleIndexFlag=0&FirewallActionFlag=1&token=" + token, 403},
        {"page=fwrule_list&FirewallRuleIndexFlag=0&FirewallActionFlag=1&x=" + std::string(5000, 'a'), 413},
    };
    // Expected refusals: 400 for an index with ';' and for one ending in a decoded newline, 403
    // for a page outside kPages, and 413 for a body past kMaxBody's 4096 bytes, even though that
    // body also carries no token.
    for (const auto &b : bad)
        EXPECT_EQ(http(url, "POST", "/sim/webform", b.body).status, b.status) << b.body.substr(0, 80);
    // A GET to the form endpoint is 405 here, while the same show query for trustedca_list is
    // served in the certificate test.
    EXPECT_EQ(http(url, "GET", "/sim/webform?show=fwrule_list").status, 405);
    // Still 2: none of the refused forms reached the store.
    EXPECT_EQ(get(gw, "Firewall_Common", "LANtoWANNum"), "2\n");
    EXPECT_EQ(count(http(url, "GET", "/cgi-bin/fwrule_list").body, "<tr class=\"tabcolor"), 2u);

    // The server's pid is read before stopping, so the process itself can be checked afterwards.
    std::string pid_text = gw.read_file("/../web/lighttpd.pid");
    pid_t pid = std::atoi(pid_text.c_str());
    ASSERT_GT(pid, 0);
    auto stopped = gw.gwsim({"stop", gw.dir()});
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    // Stopping the gateway must also stop the web server: no connection, no listening socket, and
    // no pid file.
    EXPECT_LT(connect_to(url), 0) << "still answering after the gateway stopped";
    EXPECT_TRUE(listening_on(url.port).empty());
    EXPECT_FALSE(gw.exists("/../web/lighttpd.pid"));
    std::string stat_text;
    // The first word of /proc/PID/stat is empty when the process no longer exists.
    std::ifstream(std::string("/proc/") + std::to_string(pid) + "/stat") >> stat_text;
    // Either gone, or a zombie nobody has reaped yet.
    if (!stat_text.empty()) {
        std::string stat;
        std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
        // The state letter follows ") " after the command name; rfind finds the last parenthesis
        // because the name itself may hold one.
        size_t paren = stat.rfind(')');
        ASSERT_NE(paren, std::string::npos);
        EXPECT_TRUE(stat[paren + 2] == 'Z' || stat[paren + 2] == 'X') << stat;
    }

    // No web interface for a stopped gateway.
    auto refused = gw.gwsim({"web", gw.dir()});
    // Exit status 1 means a gateway that is not running, unlike the 2 for bad arguments in the
    // binding test.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("not a running gateway"), std::string::npos) << refused.err;
    // The test ends with the gateway running again.
    ASSERT_EQ(gw.gwsim({"start", gw.dir()}).status, 0);
}

TEST(GwsimWeb, EndsWhenTheGatewaysDaemonEnds)
{
    simtest::Gateway gw;
    auto started = gw.gwsim({"web", gw.dir()});
    ASSERT_EQ(started.status, 0) << started.err;
    Url url;
    ASSERT_TRUE(parse_url(started.out, url)) << started.out;
    int fd = connect_to(url);
    ASSERT_GE(fd, 0);
    close(fd);

    // The daemon is killed directly, without gwsim stop, so the web server must notice the
    // daemon's end on its own.
    pid_t daemon = std::atoi(gw.read_file("/../gwsim.pid").c_str());
    ASSERT_GT(daemon, 0);
    ASSERT_EQ(kill(daemon, SIGTERM), 0);
    // Polled every 50 ms for up to 30 s; the loop leaves, with answering false, as soon as a
    // connection is refused.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool answering = true;
    while (answering && std::chrono::steady_clock::now() < end) {
        fd = connect_to(url);
        answering = fd >= 0;
        if (fd >= 0)
            close(fd);
        else
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(answering) << "the web interface outlived the gateway's daemon";
    ASSERT_EQ(gw.gwsim({"start", gw.dir()}).status, 0);
}

TEST(GwsimWeb, BindsNothingButALoopbackAddress)
{
    simtest::Gateway gw;
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--address", "0.0.0.0"}, 2},
        {{"--address", "192.168.1.1"}, 2},
        {{"--address", "::"}, 2},
        {{"--address", "localhost"}, 2},
        {{"--address", "127.0.0.2"}, 2},
        {{"--address", "127.0.0.1 "}, 2},
        {{"--address", ""}, 2},
        {{"--port", "65536"}, 2},
        {{"--port", "80x"}, 2},
        {{"--port"}, 2},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"web", gw.dir()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = gw.gwsim(args);
        // c.args.back() names the case in the message: the address or port given, or "--port"
        // itself.
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_FALSE(gw.exists("/../web/lighttpd.pid")) << c.args.back();
    }
    EXPECT_NE(gw.gwsim({"web", gw.dir(), "--address", "0.0.0.0"}).err.find("refusing to bind"),
              std::string::npos);

    // IPv6 loopback, where the machine has it.
    int probe = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    // Binding port 0 on ::1 shows whether this machine has an IPv6 loopback; the probe socket is
    // closed at once either way.
    bool have_v6 = probe >= 0 && bind(probe, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    if (probe >= 0)
        close(probe);
    if (!have_v6)
        GTEST_SKIP() << "no IPv6 loopback here";
    auto r = gw.gwsim({"web", gw.dir(), "--address", "::1"});
    ASSERT_EQ(r.status, 0) << r.err;
    Url url;
    ASSERT_TRUE(parse_url(r.out, url)) << r.out;
    EXPECT_EQ(url.host, "::1");
    // /proc/net/tcp6 lists ::1 as 00000000000000000000000001000000, so every listening socket on
    // the port must have that address.
    for (const auto &addr : listening_on(url.port))
        EXPECT_EQ(addr, "00000000000000000000000001000000");
    EXPECT_EQ(http(url, "GET", "/General.js").status, 200);
}

// A change comes only as a POST from the server's own pages with the page's
// token: another site in the same browser, a name rebound to loopback, a GET,
// a missing or wrong token, or the action program asked for directly are
// refused, and the store stays as it was.
TEST(GwsimWeb, RefusesChangesFromAnywhereButItsOwnForms)
{
    simtest::Gateway gw;
    ASSERT_EQ(gw.run({"sh", "-c", kThreeRules}).status, 0);
    auto started = gw.gwsim({"web", gw.dir(), "--port", "0"});
    ASSERT_EQ(started.status, 0) << started.err;
    Url url;
    ASSERT_TRUE(parse_url(started.out, url)) << started.out;
    // The server's own origin, from which a Referer must name a page.
    const std::string me = "http://" + host_port(url);
    const std::string token = token_of(url, "fwrule_list");
    ASSERT_EQ(token.size(), 32u);
    const std::string other = token_of(url, "fwservice_list");
    EXPECT_EQ(other.size(), 32u);
    // Tokens are per page, so the list page's token and the service page's token must differ.
    EXPECT_NE(other, token) << "one token for every page";
    // Every refused case sends the same delete of rule 0, so any case that got through would lower
    // the rule count.
    const std::string form = "page=fwrule_list&FirewallRuleIndexFlag=0&FirewallActionFlag=1&token=";

    struct Refused {
        const char *what;
        std::string method, path, headers, body;
        int status;
    } refused[] = {
        {"another site", "POST", "/sim/webform", "Host: " + host_port(url) + "\r\nOrigin: http://evil.example\r\n",
         form + token, 403},
        {"an opaque origin", "POST", "/sim/webform", "Host: " + host_port(url) + "\r\nOrigin: null\r\n",
         form + token, 403},
        {"same address, other port", "POST", "/sim/webform",
         "Host: " + host_port(url) + "\r\nOrigin: http://" + url.host + ":1\r\n", form + token, 403},
        {"a Referer of another site", "POST", "/sim/webform",
         "Host: " + host_port(url) + "\r\nReferer: http://evil.example/x.html\r\n", form + token, 403},
        {"a Referer only prefixed by ours", "POST", "/sim/webform",
         "Host: " + host_port(url) + "\r\nReferer: " + me + "0.evil.example/\r\n", form + token, 403},
        {"neither Origin nor Referer", "POST", "/sim/webform", "Host: " + host_port(url) + "\r\n", form + token, 403},
        {"a name rebound to loopback", "POST", "/sim/webform",
         "Host: evil.example:" + std::to_string(url.port) + "\r\nOrigin: http://evil.example:" +
             std::to_string(url.port) + "\r\n",
         form + token, 403},
        {"no token", "POST", "/sim/webform", own_headers(url),
         "page=fwrule_list&FirewallRuleIndexFlag=0&FirewallActionFlag=1", 403},
        {"an empty token", "POST", "/sim/webform", own_headers(url), form, 403},
        {"a wrong token", "POST", "/sim/webform", own_headers(url), form + std::string(32, '0'), 403},
        {"another page's token", "POST", "/sim/webform", own_headers(url), form + other, 403},
        {"a GET with the form's fields", "GET", "/sim/webform?" + form + token, own_headers(url), "", 405},
        {"the action program itself", "GET", "/cgi-bin/fwrule_action?Delete+0", own_headers(url), "", 403},
        {"the service action itself", "POST", "/cgi-bin/fwservice_action", own_headers(url), "Delete 0", 403},
        {"a page for a rebound name", "GET", "/fwrule_list_main.html", "Host: evil.example\r\n", "", 403},
    };
    for (const auto &r : refused) {
        auto a = http(url, r.method, r.path, r.body, &r.headers);
        EXPECT_EQ(a.status, r.status) << r.what << "\n" << a.headers << a.body;
        // No refusal may echo the fwrule_list token, so a refused page cannot hand the token to
        // another site.
        EXPECT_EQ(a.body.find(token), std::string::npos) << r.what << ": the token leaked";
    }
    // All three rules and their addresses are unchanged after every refusal.
    EXPECT_EQ(get(gw, "Firewall_Common", "LANtoWANNum"), "3\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get(gw, ("Firewall_LANtoWAN_Entry" + std::to_string(i)).c_str(), "SrcStartIPAddr"),
                  "192.168.1.1" + std::to_string(i) + "\n");

    // The same form from our own page (a browser that sends Referer only)
    // is carried out.
    const std::string ours = "Host: " + host_port(url) + "\r\nReferer: " + me + "/fwrule_list_main.html\r\n";
    // A Referer alone, without Origin, passes when it names a page under our origin; rule 0 is
    // deleted and the count drops to 2.
    EXPECT_EQ(http(url, "POST", "/sim/webform", form + token, &ours).status, 303);
    EXPECT_EQ(get(gw, "Firewall_Common", "LANtoWANNum"), "2\n");

    // No page of the interface may be framed by another site.
    for (const char *page : {"/fwrule_list.html", "/fwrule_list_main.html", "/cgi-bin/fwrule_list"}) {
        auto a = http(url, "GET", page);
        EXPECT_EQ(a.status, 200) << page;
        // Both framing headers must be on each kind of page: the frame page, the main page and a
        // CGI list.
        EXPECT_NE(a.headers.find("X-Frame-Options: SAMEORIGIN"), std::string::npos) << page << a.headers;
        EXPECT_NE(a.headers.find("frame-ancestors 'self'"), std::string::npos) << page << a.headers;
    }
}

// Started by root, the server and every program it runs are the web user,
// who may write the device's writable tree and nothing else, and cannot
// reach the flash or the command node.
TEST(GwsimWeb, RunsAsAnUnprivilegedUserConfinedToTheWritableTree)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only a server started by root drops to the web user";
    simtest::Gateway gw;
    // dir holds flash.bin and the web folder, root the device's tree; the probe checks paths in
    // both.
    const std::string dir = gw.dir(), root = gw.root();
    // A page that reports who it runs as and what it could write.
    gw.write_file("/userfs/cgi-bin/probe",
                  "#!/bin/sh\nprintf 'Content-Type: text/plain\\r\\n\\r\\n'\nid -u\n"
                  "for p in \"$@\" " + root + "/tmp " + root + "/var/tmp " + root + "/tmp/var " + root + "/tmp/var/romfile.cfg " +
                      dir + "/flash.bin " + dir + " " + dir + "/web " + dir + "/web/lighttpd.conf " + root +
                      "/userfs/bin " + root + "/userfs/bin/wyapi " + root + "/userfs/cgi-bin " + root +
                      "/userfs/www " + root + "/lib " + root + "/sbin " + root + "/bin /etc /root; do\n"
                      "  if [ -w \"$p\" ]; then echo \"w $p\"; else echo \"- $p\"; fi\ndone\n"
                      "for p in " + root + "/dev/mtd0 " + root + "/proc/wysoc/wyci_cmd; do\n"
                      "  if cat \"$p\" >/dev/null 2>&1; then echo \"r $p\"; else echo \"- $p\"; fi\ndone\n");
    // Made executable so the server can run it as a CGI program.
    ASSERT_EQ(chmod(gw.path("/userfs/cgi-bin/probe").c_str(), 0755), 0);
    auto started = gw.gwsim({"web", gw.dir(), "--port", "0"});
    ASSERT_EQ(started.status, 0) << started.err;
    Url url;
    ASSERT_TRUE(parse_url(started.out, url)) << started.out;

    const passwd *pw = getpwnam("wyweb");
    ASSERT_NE(pw, nullptr) << "scripts/setup.sh adds the user wyweb";
    const std::string uid = std::to_string(pw->pw_uid);
    std::string status, line;
    // The Uid line of /proc/PID/status lists the real, effective, saved and filesystem uids; all
    // four must be the web user's.
    std::ifstream st("/proc/" + std::to_string(std::atoi(gw.read_file("/../web/lighttpd.pid").c_str())) + "/status");
    while (std::getline(st, line))
        if (line.rfind("Uid:", 0) == 0)
            status = line;
    EXPECT_EQ(status, "Uid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid) << "the server itself";

    auto probe = http(url, "GET", "/cgi-bin/probe");
    ASSERT_EQ(probe.status, 200) << probe.headers << probe.body;
    std::istringstream lines(probe.body);
    // The probe prints its uid first, then one line per path.
    std::getline(lines, line);
    EXPECT_EQ(line, uid) << "the programs it runs";
    // Only these three temporary folders may be writable. romfile.cfg inside tmp/var, the flash
    // image, the web server's own files and every program folder must not be.
    const std::set<std::string> writable = {root + "/tmp", root + "/var/tmp", root + "/tmp/var"};
    size_t seen = 0;
    while (std::getline(lines, line)) {
        ++seen;
        // Each line is a letter, a space and the path, so the path starts at index 2.
        const std::string path = line.substr(2);
        if (line[0] == 'r')
            ADD_FAILURE() << "the web user reads " << path;
        else if (line[0] == 'w')
            EXPECT_TRUE(writable.count(path)) << "the web user may write " << path;
        else
            EXPECT_FALSE(writable.count(path)) << "the web user cannot write " << path;
    }
    // 17 paths in the first loop (the empty "$@" adds none) and 2 in the second make 19 lines, so
    // no path went unreported.
    EXPECT_EQ(seen, 19u) << probe.body;

    // And the interface works as that user: a delete through the form.
    ASSERT_EQ(gw.run({"sh", "-c", kThreeRules}).status, 0);
    const std::string token = token_of(url, "fwrule_list");
    EXPECT_EQ(http(url, "POST", "/sim/webform", "page=fwrule_list&FirewallRuleIndexFlag=0&FirewallActionFlag=1&token=" + token)
                  .status,
              303);
    EXPECT_EQ(get(gw, "Firewall_Common", "LANtoWANNum"), "2\n");
}

// The glue writes the stored certificates to /tmp/Certificates for the list
// page: a link or FIFO planted at a certificate's name is replaced, never
// written through or waited on; a folder that is a link is not entered.
TEST(GwsimWeb, CertificatesForTheListNeverGoThroughPlantedFiles)
{
    using wytest::Plant;
    // Stored in entry 0, whose common name the list page must show.
    const std::string pem = certgen::pem_cert(certgen::simple({{certgen::kCN, "Stored CA"}}));
    // Each kind of planted file is tried on a fresh gateway.
    for (Plant kind : {Plant::link, Plant::dangling, Plant::fifo}) {
        simtest::Gateway gw;
        const std::string what = std::string("CA1.pem a planted ") + wytest::plant_name(kind);
        ASSERT_EQ(gw.run({"wyapi", "set", "SslCA_Entry0", "Frag0", pem}).status, 0);
        auto started = gw.gwsim({"web", gw.dir(), "--port", "0"});
        ASSERT_EQ(started.status, 0) << started.err;
        Url url;
        ASSERT_TRUE(parse_url(started.out, url)) << started.out;
        // As an earlier run of the glue would leave it: the web user's folder,
        // and a victim the web user could write.
        const passwd *pw = geteuid() == 0 ? getpwnam("wyweb") : nullptr;
        const std::string victim = gw.path("/tmp/victim");
        // Puts a link, a dangling link or a FIFO at the certificate's file name, aimed at the
        // victim.
        wytest::plant(kind, gw.path("/tmp/Certificates/CA1.pem"), victim);
        // Only when run as root are the folder and the victim handed to the web user; lchown
        // changes a planted link itself, not its target.
        for (const std::string &p : {gw.path("/tmp/Certificates"), victim})
            if (pw)
                (void)!lchown(p.c_str(), pw->pw_uid, pw->pw_gid);
        auto list = http(url, "GET", "/sim/webform?show=trustedca_list");
        EXPECT_EQ(list.status, 200) << what;
        EXPECT_NE(list.body.find("Stored CA"), std::string::npos) << what << list.body;
        // The list must still show the certificate, and the victim must be as plant left it.
        EXPECT_TRUE(wytest::victim_intact(kind, victim)) << what << ": written through";
    }

    simtest::Gateway gw;
    ASSERT_EQ(gw.run({"wyapi", "set", "SslCA_Entry0", "Frag0", pem}).status, 0);
    auto started = gw.gwsim({"web", gw.dir(), "--port", "0"});
    ASSERT_EQ(started.status, 0) << started.err;
    Url url;
    ASSERT_TRUE(parse_url(started.out, url)) << started.out;
    const std::string elsewhere = gw.path("/tmp/elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);
    // Here /tmp/Certificates itself is a link to a world-writable folder.
    ASSERT_EQ(symlink(elsewhere.c_str(), gw.path("/tmp/Certificates").c_str()), 0);
    auto list = http(url, "GET", "/sim/webform?show=trustedca_list");
    EXPECT_EQ(list.status, 200);
    // The certificate is not shown, and nothing is written into the folder behind the link.
    EXPECT_EQ(list.body.find("Stored CA"), std::string::npos) << list.body;
    EXPECT_FALSE(gw.exists("/tmp/elsewhere/CA1.pem")) << "written into a folder behind a link";
}

} // namespace
