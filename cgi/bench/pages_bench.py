#!/usr/bin/env python3
"""Every table page at its largest as a whole process, against `cat` of its
own output, in one run: for each page a system root holding the largest store
its bounds allow (largest_stores.py), the page rendered once to a file, then
hyperfine timing the page and `cat` of that file one after the other.

    cgi/bench/pages_bench.py [--bin build/bin] [--baseline DIR] [--runs 40] [--json DIR] [PAGE...]

Prints a Markdown table: per page the output's size, the mean CPU time (user
+ system) of the page and of its cat and their ratio, and the same ratio of
median wall times. With --baseline, the pages of another build (its bin
directory) are timed in the same run, as another command beside them, after
each has been checked to print the same bytes.
The trusted CA page runs the CA subject extractor of the same build for four
certificates made here with openssl; its certificate directory, which the page
removes, is put back before every run outside the timing."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pages", "test"))
sys.path.insert(0, HERE)

from largest_stores import STORES, store  # noqa: E402
from make_fwrule_list_cases import cfg  # noqa: E402

CA_SUBJECTS = [
    "/C=DE/ST=Bavaria/L=Munich/O=Example Trust Services GmbH/OU=Root Certification Authority/CN=Example Root CA 2021",
    "/C=US/O=Internet Security Research Example Group/CN=Example Root X2",
    "/C=TR/L=Istanbul/O=Example Elektronik Bilgi Guvenligi A.S./CN=Example Kok Sertifika Hizmet Saglayicisi",
    "/C=GB/ST=Greater Manchester/L=Salford/O=Example CA Limited/CN=Example RSA Certification Authority",
]


def make_certificates(where):
    os.makedirs(where)
    for slot, subj in enumerate(CA_SUBJECTS, 1):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
                        "-subj", subj, "-keyout", os.path.join(where, "key%d.pem" % slot),
                        "-out", os.path.join(where, "CA%d.pem" % slot)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.unlink(os.path.join(where, "key%d.pem" % slot))


def set_up(page, root, bindir, certs):
    os.makedirs(os.path.join(root, "tmp", "var"))
    with open(os.path.join(root, "tmp", "var", "romfile.cfg"), "w", encoding="utf-8") as f:
        f.write(cfg(store(page)))
    prepare = None
    if page == "trustedca_list":
        os.makedirs(os.path.join(root, "userfs", "bin"))
        os.symlink(os.path.join(bindir, "certsubj"), os.path.join(root, "userfs", "bin", "certsubj"))
        prepare = ["cp", "-r", certs, os.path.join(root, "tmp", "Certificates")]
    return prepare


def render(page, root, bindir, prepare, env, out_name="page.html"):
    if prepare:
        subprocess.run(prepare, check=True)
    out = os.path.join(root, out_name)
    with open(out, "wb") as f:
        subprocess.run([os.path.join(bindir, page)], stdout=f, env=env, check=False)
    text = open(out, "rb").read()
    # Every page prints its rows with a row class, the selector its options.
    rows = text.count(b"tabcolor") + text.count(b"tabdata\">Port") + text.count(b"<option")
    if rows == 0:
        sys.exit("pages_bench: %s printed no rows" % page)
    return out, len(text)


def hyperfine(page, bindirs, prepare, page_html, runs, env, json_out):
    cmd = ["hyperfine", "-N", "--warmup", "5", "--runs", str(runs), "--export-json", json_out,
           "--style", "none"]
    if prepare:
        cmd += ["--prepare", " ".join(prepare)]
    for n, bindir in enumerate(bindirs):
        cmd += ["-n", "%s.%d" % (page, n), os.path.join(bindir, page)]
    cmd += ["-n", "cat", "cat " + page_html]
    subprocess.run(cmd, check=True, env=env, stdout=subprocess.DEVNULL)
    with open(json_out) as f:
        results = json.load(f)["results"]
    return [(r["median"], r["user"] + r["system"]) for r in results]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--baseline", help="bin directory of another build, timed beside")
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--json", help="keep hyperfine's JSON files here")
    ap.add_argument("pages", nargs="*")
    a = ap.parse_args()
    bindir = os.path.abspath(a.bin)
    pages = a.pages or sorted(STORES)
    work = tempfile.mkdtemp(prefix="pages-bench.")
    try:
        certs = os.path.join(work, "certs")
        if "trustedca_list" in pages:
            make_certificates(certs)
        bindirs = [bindir] + ([os.path.abspath(a.baseline)] if a.baseline else [])
        base = " | baseline CPU | baseline CPU ratio" if a.baseline else ""
        print("| page | output bytes | page CPU | cat CPU | CPU ratio%s | wall ratio |" % base)
        print("|---|---:|---:|---:|---:|%s---:|" % ("---:|---:|" if a.baseline else ""))
        for page in pages:
            root = os.path.join(work, page)
            prepare = set_up(page, root, bindir, certs)
            env = dict(os.environ, WY_SYSROOT=root)
            page_html, size = render(page, root, bindir, prepare, env)
            if a.baseline:
                # The same bytes from both builds, or the comparison means nothing.
                other, _ = render(page, root, bindirs[1], prepare, env, "baseline.html")
                if open(other, "rb").read() != open(page_html, "rb").read():
                    sys.exit("pages_bench: %s prints other bytes than the baseline's" % page)
            json_out = os.path.join(a.json or work, page + ".json")
            times = hyperfine(page, bindirs, prepare, page_html, a.runs, env, json_out)
            (pw, pc), (cw, cc) = times[0], times[-1]
            base = ""
            if a.baseline:
                base = " | %.0f µs | %.2f" % (times[1][1] * 1e6, times[1][1] / cc)
            print("| %s | %d | %.0f µs | %.0f µs | %.2f%s | %.2f |" % (
                page, size, pc * 1e6, cc * 1e6, pc / cc, base, pw / cw), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
