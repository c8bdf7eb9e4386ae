// webform: the simulated web interface's glue, run by the web server as a
// CGI program. A submitted frame-page form runs the device's action program
// for it and sends the browser back to the list; "?show=trustedca_list" puts
// the stored certificates in place and runs that page; "?main=PAGE" (what
// /PAGE_main.html is rewritten to) serves the page's form with its token.
// Only a POST from this server's own pages, with the page's token, changes
// anything.
#include "form.h"
#include "guard.h"
#include "safefile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int reply(const char *status, const char *text)
{
    std::printf("Status: %s\r\nContent-Type: text/plain\r\n\r\n%s\n", status, text);
    return 0;
}

bool safe_root(const char *p)
{
    if (!p || p[0] != '/')
        return false;
    for (; *p; ++p)
        if (!(std::isalnum(static_cast<unsigned char>(*p)) || std::strchr("._/-", *p)))
            return false;
    return true;
}

// Runs a device command line; its output, bounded, in `out` when asked for.
int run(const std::string &root, const std::vector<std::string> &argv, std::string *out = nullptr)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out ? fds[1] : null, 1);
        dup2(null, 2);
        std::string prog = root + argv[0];
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(prog.c_str(), args.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && out && out->size() < 8192)
            out->append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool store_get(const std::string &root, const std::string &node, const std::string &attr,
               std::string &value)
{
    value.clear();
    if (run(root, {"/userfs/bin/wyapi", "get", node, attr}, &value) != 0)
        return false;
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return true;
}

// Writes /tmp/Certificates/CA<n>.pem for every slot in use, from the
// fragments "Frag0", "Frag1", ... of "SslCA_Entry<n-1>". The folder must be
// our own (not a link, not someone else's), and each file is made fresh.
void place_certificates(const std::string &root)
{
    std::string dir = root + "/tmp/Certificates";
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        return;
    if (!wy_own_dir(dir.c_str()))
        return;
    for (int i = 0; i < 4; ++i) {
        std::string node = "SslCA_Entry" + std::to_string(i), pem, part;
        if (!store_get(root, node, "Frag0", part) || part == "No")
            continue;
        pem = part;
        for (int f = 1; f < 32 && store_get(root, node, "Frag" + std::to_string(f), part); ++f)
            pem += part;
        std::string path = dir + "/CA" + std::to_string(i + 1) + ".pem";
        if (FILE *fp = wy_fopen_fresh(path.c_str())) {
            std::fwrite(pem.data(), 1, pem.size(), fp);
            std::fclose(fp);
        }
    }
}

// The server's secret, from the file WY_WEB_KEY names; "" when there is none.
std::string web_key()
{
    const char *path = std::getenv("WY_WEB_KEY");
    FILE *f = path ? wy_fopen_regular(path) : nullptr;
    if (!f)
        return "";
    char buf[128];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return n >= 16 && n < sizeof buf ? std::string(buf, n) : "";
}

webform::Headers request_headers()
{
    return {std::getenv("HTTP_HOST"), std::getenv("HTTP_ORIGIN"), std::getenv("HTTP_REFERER")};
}

// The frame page's main part with its form's token.
int serve_main(const std::string &root, const std::string &page)
{
    std::string path = root + "/userfs/www/" + page + "_main.html", html;
    FILE *f = wy_fopen_regular(path.c_str());
    if (!f)
        return reply("404 Not Found", "no such page");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && html.size() < (1 << 20))
        html.append(buf, n);
    std::fclose(f);
    std::string token = webform::page_token(web_key(), page);
    if (token.empty())
        return reply("500 Internal Server Error", "no key for the forms' tokens");
    std::printf("Content-Type: text/html\r\nCache-Control: no-store\r\n\r\n%s",
                webform::with_token(html, token).c_str());
    return 0;
}

// One form at a time per device: an action program reads a counter, shifts
// entries and writes the counter back, and two of them interleaved would
// leave a counter that disagrees with the entries. Released when the glue
// ends. Read-only is enough for flock; a planted link or FIFO is refused.
bool lock_forms(const std::string &root)
{
    const std::string path = root + "/tmp/webform.lock";
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    int rc;
    while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

bool read_body(std::string &body)
{
    const char *len = std::getenv("CONTENT_LENGTH");
    if (!len || !*len || std::strlen(len) > 6 || std::strspn(len, "0123456789") != std::strlen(len))
        return false;
    size_t want = std::strtoul(len, nullptr, 10);
    if (want > webform::kMaxBody)
        return false;
    body.resize(want);
    size_t got = 0;
    while (got < want) {
        ssize_t n = read(0, body.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int main()
{
    const char *root_env = std::getenv("WY_SYSROOT");
    if (!safe_root(root_env))
        return reply("500 Internal Server Error", "no device root (WY_SYSROOT)");
    const std::string root = root_env;
    const char *method = std::getenv("REQUEST_METHOD");
    const char *origin = std::getenv("WY_WEB_ORIGIN");
    std::vector<webform::Field> fields;

    // Reading a page needs the right Host only (a link followed from
    // elsewhere carries no Referer of ours); a change needs our own origin too.
    const bool get = method && std::strcmp(method, "GET") == 0;
    const std::string refusal = get ? webform::host_refusal(request_headers(), origin ? origin : "")
                                    : webform::origin_refusal(request_headers(), origin ? origin : "");
    if (!refusal.empty())
        return reply("403 Forbidden", refusal.c_str());

    if (get) {
        const char *query = std::getenv("QUERY_STRING");
        const std::string *show = nullptr, *main_page = nullptr;
        if (!query || !webform::parse_form(query, fields))
            return reply("400 Bad Request", "malformed query");
        if ((main_page = webform::field(fields, "main")) && fields.size() == 1 && webform::known_page(*main_page))
            return serve_main(root, *main_page);
        if (!(show = webform::field(fields, "show")) || fields.size() != 1 || !webform::needs_certificates(*show))
            return reply("405 Method Not Allowed", "a change is asked for with POST only");
        place_certificates(root);
        std::fflush(stdout);
        std::string page = root + "/userfs/cgi-bin/" + *show;
        execl(page.c_str(), page.c_str(), static_cast<char *>(nullptr));
        return reply("500 Internal Server Error", "the page cannot be run");
    }
    if (!method || std::strcmp(method, "POST") != 0)
        return reply("405 Method Not Allowed", "GET or POST only");
    std::string body;
    if (!read_body(body))
        return reply("413 Payload Too Large", "a form body of at most 4096 bytes");
    if (!webform::parse_form(body, fields))
        return reply("400 Bad Request", "malformed form");
    const std::string *page = webform::field(fields, "page"), *token = webform::field(fields, "token");
    if (!page || !token || !webform::same_token(*token, webform::page_token(web_key(), *page)))
        return reply("403 Forbidden", "the form's token is missing or wrong");
    webform::Plan plan = webform::plan_for(fields);
    if (!plan.error.empty())
        return reply("400 Bad Request", plan.error.c_str());
    if (!plan.commands.empty() && !lock_forms(root))
        return reply("500 Internal Server Error", "the forms' lock cannot be taken");
    for (const auto &cmd : plan.commands)
        if (run(root, cmd) != 0)
            return reply("500 Internal Server Error", "an action program failed");
    std::printf("Status: 303 See Other\r\nLocation: %s\r\n\r\n", plan.back.c_str());
    return 0;
}
