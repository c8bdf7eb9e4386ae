/*
 * Printf-style printers whose %s arguments are escaped for HTML text or for script strings.
 * out_vformat copies the literal text of the format and handles %% itself. It reads past each
 * directive's flags, width, precision and length. A %s goes byte by byte through out_escaped, and
 * the integer and %c conversions go to put_int, which hands fprintf the directive rebuilt as
 * written. Any other conversion ends the formatting, and the rest of the format is printed as it
 * stands. The four public wrappers differ only in escaping and in writing to stdout or a given
 * stream.
 */
#include "out.h"

#include <string.h>

namespace {

// Exactly the five bytes needs_escape flags for both modes become entities; a byte that reaches
// here unflagged is written as it is.
void put_html(FILE *f, unsigned char c)
{
    switch (c) {
    case '&': fputs("&amp;", f); break;
    case '<': fputs("&lt;", f); break;
    case '>': fputs("&gt;", f); break;
    case '"': fputs("&quot;", f); break;
    case '\'': fputs("&#39;", f); break;
    default: fputc(c, f); break;
    }
}

// A backslash doubles and newline, return and tab take their short escapes. Other control bytes,
// DEL, quotes, angle brackets and ampersand become \xHH, so '<' prints as \x3c. Bytes from 0x80 up
// pass unchanged.
void put_js(FILE *f, unsigned char c)
{
    switch (c) {
    case '\\': fputs("\\\\", f); return;
    case '\n': fputs("\\n", f); return;
    case '\r': fputs("\\r", f); return;
    case '\t': fputs("\\t", f); return;
    default: break;
    }
    // Quotes as hex too: a script in an attribute must not see a raw '"'.
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&')
        fprintf(f, "\\x%02x", c);
    else
        fputc(c, f);
}

// out_escaped writes every unflagged byte in a run without calling put_html or put_js, so any byte
// those two change must be flagged here.
bool needs_escape(Esc esc, unsigned char c)
{
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
        return true;
    return esc == Esc::js && (c == '\\' || c < 0x20 || c == 0x7f);
}

// Flags are only skipped to find the conversion; they stay in the directive that fprintf later
// receives.
bool is_flag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '0' || c == '#';
}

// A plain "%d", the directive of nearly every number a page prints, without
// a trip through fprintf.
void put_plain_int(FILE *f, int v)
{
    // Twelve bytes hold the longest int, a sign and ten digits; digits are filled backwards from
    // the end.
    char buf[12];
    char *p = buf + sizeof buf;
    // Negating in unsigned keeps INT_MIN in range: 0u - 2147483648u is 2147483648u. For -7, u is
    // 7, '7' is written, then '-'.
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do
        *--p = static_cast<char>('0' + u % 10);
    while (u /= 10);
    if (v < 0)
        *--p = '-';
    fwrite(p, 1, static_cast<size_t>(buf + sizeof buf - p), f);
}

// Prints one integer conversion `directive` (e.g. "%05lu") of length class `len`.
void put_int(FILE *f, const char *directive, char conv, int len, va_list *ap)
{
    // Only the exact text "%d" takes the fast path; "%5d" or "%-3d" still go through fprintf.
    if (conv == 'd' && strcmp(directive, "%d") == 0) {
        put_plain_int(f, va_arg(*ap, int));
        return;
    }
    bool is_signed = conv == 'd' || conv == 'i';
    // A char argument arrives promoted to int, so %c takes an int.
    if (conv == 'c') {
        fprintf(f, directive, va_arg(*ap, int));
        return;
    }
    // Length 2 is ll, 1 is l and 3 is z. h and hh leave it 0, because their arguments arrive
    // promoted to int and the copied directive still tells fprintf to narrow them.
    switch (len) {
    case 2:
        if (is_signed)
            fprintf(f, directive, va_arg(*ap, long long));
        else
            fprintf(f, directive, va_arg(*ap, unsigned long long));
        break;
    case 1:
        if (is_signed)
            fprintf(f, directive, va_arg(*ap, long));
        else
            fprintf(f, directive, va_arg(*ap, unsigned long));
        break;
    case 3:
        fprintf(f, directive, va_arg(*ap, size_t));
        break;
    default:
        if (is_signed)
            fprintf(f, directive, va_arg(*ap, int));
        else
            fprintf(f, directive, va_arg(*ap, unsigned));
        break;
    }
}

} // namespace

// A null string prints nothing.
void out_escaped(FILE *f, Esc esc, const char *s)
{
    if (!s)
        return;
    // Bytes that need no escape go out in runs: a page of long tables is
    // mostly such runs, and a call per byte was most of its cost.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    // Each pass writes one unflagged run and then one escaped byte, returning at the terminator.
    for (;;) {
        const unsigned char *run = p;
        while (*p && !needs_escape(esc, *p))
            ++p;
        if (p > run)
            fwrite(run, 1, static_cast<size_t>(p - run), f);
        if (!*p)
            return;
        if (esc == Esc::html)
            put_html(f, *p);
        else
            put_js(f, *p);
        ++p;
    }
}

void out_vformat(FILE *f, Esc esc, const char *fmt, va_list ap_in)
{
    va_list ap;
    // The list is copied, and put_int receives its address, so each va_arg there advances this
    // same list.
    va_copy(ap, ap_in);
    const char *p = fmt;
    while (*p) {
        const char *pct = strchr(p, '%');
        if (!pct) {
            fputs(p, f);
            break;
        }
        fwrite(p, 1, static_cast<size_t>(pct - p), f);
        const char *q = pct + 1;
        if (*q == '%') {
            fputc('%', f);
            p = q + 1;
            continue;
        }
        // '*' is neither a flag nor a digit, so "%*d" stops here with conv '*' and takes the
        // unknown branch.
        while (is_flag(*q))
            ++q;
        while (*q >= '0' && *q <= '9')
            ++q;
        if (*q == '.') {
            ++q;
            while (*q >= '0' && *q <= '9')
                ++q;
        }
        int len = 0;
        if (*q == 'l') {
            len = 1;
            if (*++q == 'l') {
                len = 2;
                ++q;
            }
        } else if (*q == 'h') {
            ++q;
            if (*q == 'h')
                ++q;
        } else if (*q == 'z') {
            len = 3;
            ++q;
        }
        char conv = *q;
        char directive[32];
        // For "%05lu", q - pct is 4 and the directive is 5 bytes. A directive of 32 bytes or more
        // falls to the unknown branch rather than overflow the buffer.
        size_t directive_len = static_cast<size_t>(q - pct) + 1;
        // Width and flags are dropped for %s: "%5s" prints the escaped string unpadded.
        if (conv == 's') {
            out_escaped(f, esc, va_arg(ap, const char *));
        } else if (conv && strchr("diuxXc", conv) && directive_len < sizeof directive) {
            memcpy(directive, pct, directive_len);
            directive[directive_len] = '\0';
            put_int(f, directive, conv, len, &ap);
        } else {
            // Not a conversion this printer knows: the type of its argument is
            // unknown, so no later conversion could take the right one. The
            // rest prints as it stands.
            fputs(pct, f);
            break;
        }
        p = q + 1;
    }
    va_end(ap);
}

// html_out and js_out write to stdout; html_fout and js_fout write to the given stream.
void html_out(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    out_vformat(stdout, Esc::html, fmt, ap);
    va_end(ap);
}

void js_out(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    out_vformat(stdout, Esc::js, fmt, ap);
    va_end(ap);
}

void html_fout(FILE *f, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    out_vformat(f, Esc::html, fmt, ap);
    va_end(ap);
}

void js_fout(FILE *f, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    out_vformat(f, Esc::js, fmt, ap);
    va_end(ap);
}
