// wycgi: every table page in one program, installed under each page's name.
// The name it was started by picks the page, so the page frame, the printers,
// the store helpers and the start-up code a program carries are on flash once.
#include <stdio.h>
#include <string.h>

// WY_PAGE(name) for each page, from the build (wycgi_pages.inc).
#define WY_PAGE(name) int name##_main();
#include "wycgi_pages.inc"
#undef WY_PAGE

namespace {

struct Page {
    const char *name;
    int (*run)();
};

constexpr Page kPages[] = {
#define WY_PAGE(name) {#name, name##_main},
#include "wycgi_pages.inc"
#undef WY_PAGE
};

const char *base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

int main(int argc, char **argv)
{
    const char *name = argc > 0 && argv[0] ? base_name(argv[0]) : "";
    for (const Page &p : kPages)
        if (strcmp(name, p.name) == 0)
            return p.run();
    fprintf(stderr, "wycgi: no page is called \"%s\"\n", name);
    return 127;
}
