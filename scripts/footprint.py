#!/usr/bin/env python3
"""Footprint check of a firmware tree built for the gateway.

Every ELF program and library in the tree (as `cmake --install --component
firmware` lays it out) is measured after stripping a copy, and its NEEDED
entries are read with readelf. It fails when a file is not a 32-bit big-endian
MIPS binary, needs a library other than the C library and its loader (and
libwyapi.so.1 where the firmware's layout links the store: wyci, idle_stub and
every CGI program; libwycgi.so.1 for the CGI programs when the pages ship over
that library; the two mbedTLS libraries for certsubj), or is over its budget:
8 KiB for a CGI page or action program (userfs/cgi-bin), 80 KiB for the
program holding every page, 64 KiB for any other, and each mbedTLS library
its own. A file installed under several names (hard links: the program
holding every page) is measured once; each of its other names is a page whose
own share (its objects' code and data in the program, from the link map given
with --map) is held to the CGI budget. All deliverables together, each file
once and mbedTLS aside, must stay within 200 KiB. With --expect, every
deliverable the build installs (its deliverables.txt, written by wy_install)
must be in the tree. With --doc, the table replaces the one between the
markers in that Markdown file.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

KIB = 1024
CGI_DIR = "userfs/cgi-bin/"
CGI_BUDGET = 8 * KIB
PAGES_PROGRAM_BUDGET = 80 * KIB
OTHER_BUDGET = 64 * KIB
TOTAL_BUDGET = 200 * KIB
BASE_NEEDS = {"libc.so.6", "ld.so.1"}
STORE_LIB = "libwyapi.so.1"
CGI_LIB = "libwycgi.so.1"  # the pages' common parts, when they ship as a library
STORE_USERS = {"wyci", "idle_stub", "fwrule_action", "fwservice_action", CGI_LIB}  # and userfs/cgi-bin
# mbedTLS as the firmware carries it for certsubj (scripts/mbedtls-target.sh):
# third-party, built with only the modules certsubj needs; each library has a
# budget of its own and stays out of the deliverables' total.
MBEDTLS_LIBS = {"libmbedx509.so.1": {"libmbedcrypto.so.7"}, "libmbedcrypto.so.7": set()}
MBEDTLS_BUDGETS = {"libmbedx509.so.1": 32 * KIB, "libmbedcrypto.so.7": 140 * KIB}
# The objects of a page in the program holding every page (wy_cgi_page in
# cgi/CMakeLists.txt names them <page>_page), and the output sections that
# take flash.
PAGE_OBJECT = re.compile(r"/(\w+)_page\.dir/")
FLASH_SECTIONS = {".text", ".rodata", ".data", ".data.rel.ro", ".sdata", ".init_array", ".fini_array"}
MAP_INPUT = re.compile(r"^ (?:\S+)?\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(\S+)")
EXTRA_NEEDS = {"certsubj": {"libmbedx509.so.1", "libmbedcrypto.so.7"}}

ET_REL, ET_EXEC, ET_DYN = 1, 2, 3
EM_MIPS = 8


def elf_kind(path):
    """(is_elf, is_mips32be, e_type) from the ELF identification and header."""
    with open(path, "rb") as f:
        head = f.read(20)
    if len(head) < 20 or head[:4] != b"\x7fELF":
        return False, False, None
    ei_class, ei_data = head[4], head[5]
    order = "big" if ei_data == 2 else "little"
    e_type = int.from_bytes(head[16:18], order)
    e_machine = int.from_bytes(head[18:20], order)
    return True, (ei_class == 1 and ei_data == 2 and e_machine == EM_MIPS), e_type


def needed(readelf, path):
    out = subprocess.run([readelf, "-d", path], check=True, capture_output=True, text=True).stdout
    libs = []
    for line in out.splitlines():
        if "(NEEDED)" in line and "[" in line:
            libs.append(line[line.index("[") + 1:line.rindex("]")])
    return libs


def stripped_size(strip, path, scratch):
    copy = os.path.join(scratch, "binary")
    shutil.copyfile(path, copy)
    subprocess.run([strip, "-o", copy + ".stripped", copy], check=True)
    return os.path.getsize(copy + ".stripped")


def check_file(rel, path, args, scratch):
    """A row of the table: (rel, size, budget, needs, problems)."""
    is_elf, target, e_type = elf_kind(path)
    if not is_elf:
        return None
    if e_type == ET_REL:
        return None  # kernel module or object: not a user-space program
    if not target:
        return (rel, os.path.getsize(path), None, [], ["not a 32-bit big-endian MIPS binary"])
    cgi = rel.startswith(CGI_DIR)
    name = os.path.basename(rel)
    budget = MBEDTLS_BUDGETS.get(name) or budget_of(rel)
    allowed = set(BASE_NEEDS) | EXTRA_NEEDS.get(name, set()) | MBEDTLS_LIBS.get(name, set())
    if cgi or os.path.basename(rel) in STORE_USERS:
        allowed.add(STORE_LIB)
    if cgi:
        allowed.add(CGI_LIB)
    libs = needed(args.readelf, path)
    size = stripped_size(args.strip, path, scratch)
    problems = ["needs " + lib for lib in libs if lib not in allowed]
    if budget is not None and size > budget:
        problems.append("%d bytes over budget" % (size - budget))
    return (rel, size, budget, libs, problems)


DOC_BEGIN = "<!-- footprint table: written by scripts/footprint.py -->"
DOC_END = "<!-- end of footprint table -->"


def budget_of(rel):
    return CGI_BUDGET if rel.startswith(CGI_DIR) else OTHER_BUDGET


def page_shares(map_path):
    """Bytes each page's own objects put into the flash sections of the
    program holding every page, from the linker's map of that program."""
    shares = {}
    section, started, name_line = None, False, False
    with open(map_path, errors="replace") as f:
        for line in f:
            if not started:
                started = line.startswith("Linker script and memory map")
                continue
            if line[:1] not in (" ", "\t", "\n", ""):
                section = line.split()[0]
                continue
            m = MAP_INPUT.match(line)
            if not m:
                continue
            page = PAGE_OBJECT.search(m.group(2))
            if page and section in FLASH_SECTIONS:
                shares[page.group(1)] = shares.get(page.group(1), 0) + int(m.group(1), 16)
    return shares


def program_row(row):
    """The program holding every page, under its budget."""
    rel, size, _, libs, problems = row
    problems = [p for p in problems if "over budget" not in p]
    if size > PAGES_PROGRAM_BUDGET:
        problems.append("%d bytes over budget" % (size - PAGES_PROGRAM_BUDGET))
    return (rel, size, PAGES_PROGRAM_BUDGET, libs, problems)


def page_row(rel, share, program):
    """A page installed as a name of `program`, measured by its own share."""
    problems = ["%d bytes over budget" % (share - CGI_BUDGET)] if share > CGI_BUDGET else []
    return (rel, share, CGI_BUDGET, ["its share of " + os.path.basename(program)], problems)


def total_row(rows, shared):
    """All deliverables together, each file once, mbedTLS aside."""
    size = sum(r[1] for r in rows
               if r[0] not in shared and os.path.basename(r[0]) not in MBEDTLS_LIBS)
    problems = ["%d bytes over budget" % (size - TOTAL_BUDGET)] if size > TOTAL_BUDGET else []
    return ("all deliverables, mbedTLS aside", size, TOTAL_BUDGET, [], problems)


def missing_rows(expect_file, rows):
    """Rows for the deliverables the build installs but the tree lacks."""
    present = {r[0] for r in rows}
    out = []
    with open(expect_file) as f:
        for line in f:
            rel = line.strip()
            if rel and rel not in present:
                out.append((rel, 0, budget_of(rel), [], ["missing from the tree"]))
    return out


def update_doc(path, lines):
    with open(path) as f:
        text = f.read()
    begin, end = text.find(DOC_BEGIN), text.find(DOC_END)
    if begin < 0 or end < begin:
        raise SystemExit("footprint: %s lacks the table markers" % path)
    text = text[:begin + len(DOC_BEGIN)] + "\n" + "\n".join(lines) + "\n" + text[end:]
    with open(path, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("tree", help="firmware tree (cmake --install ... --component firmware)")
    ap.add_argument("--strip", default="mips-linux-gnu-strip")
    ap.add_argument("--readelf", default="mips-linux-gnu-readelf")
    ap.add_argument("--markdown", help="also write the table here, as Markdown")
    ap.add_argument("--expect", help="deliverables.txt of the build: each must be in the tree")
    ap.add_argument("--doc", help="Markdown file whose table (between the markers) is replaced")
    ap.add_argument("--map", help="link map of the program installed under every page's name")
    args = ap.parse_args()

    # Files by inode, in walk order: hard links are one file.
    inodes = {}
    for dirpath, dirnames, filenames in os.walk(args.tree):
        dirnames.sort()
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            st = os.stat(path)
            inodes.setdefault((st.st_dev, st.st_ino), []).append(os.path.relpath(path, args.tree))
    linked = any(len(names) > 1 for names in inodes.values())
    shares = page_shares(args.map) if args.map and linked else {}

    rows, shared = [], set()
    with tempfile.TemporaryDirectory() as scratch:
        for names in inodes.values():
            pages = [n for n in names if os.path.basename(n) in shares] if len(names) > 1 else []
            others = [n for n in names if n not in pages]
            row = check_file(others[0] if others else names[0], os.path.join(args.tree, names[0]),
                             args, scratch)
            if not row:
                continue
            if pages:
                row = program_row(row)
            rows.append(row)
            for rel in others[1:]:
                rows.append((rel, 0, budget_of(rel), [], ["a second name of %s with no share of it "
                                                          "in the link map" % row[0]]))
            for rel in pages:
                rows.append(page_row(rel, shares[os.path.basename(rel)], row[0]))
                shared.add(rel)
    if args.expect:
        rows += missing_rows(args.expect, rows)
    if not rows:
        print("footprint: no target binaries under %s" % args.tree)
        return 1
    rows.append(total_row(rows, shared))

    header = "| binary | installed at | stripped bytes | budget | needs | verdict |"
    lines = [header, "|---|---|---:|---:|---|---|"]
    for rel, size, budget, libs, problems in rows:
        lines.append("| %s | %s | %d | %s | %s | %s |" % (
            os.path.basename(rel), os.path.dirname(rel) or "-", size,
            "%d KiB" % (budget // KIB) if budget else "-",
            ", ".join(libs) or "-",
            "FAIL: " + "; ".join(problems) if problems else "ok"))
    print("\n".join(lines))
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("\n".join(lines) + "\n")
    if args.doc:
        update_doc(args.doc, lines)
    failed = [r for r in rows if r[4]]
    print("footprint: %d binaries, %d over budget or with other run-time needs"
          % (len(rows), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
