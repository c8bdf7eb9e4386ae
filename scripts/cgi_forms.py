#!/usr/bin/env python3
"""The three forms the table pages can ship in (WY_CGI_FORM: program,
library, programs), side by side: what each takes on flash (the firmware
build for the target, stripped, as the footprint check measures it) and what
one request costs (hyperfine, one run per page: under qemu-mips for the
target build, over the build's stand-in store that cannot be read; natively
over the largest store the page's bounds allow).

    scripts/cgi_forms.py [--runs 40] [PAGE...]   (default: wan_pvc_list fwrule_list)

Builds in build-forms/, -j2 (a compiler launcher such as ccache comes from
the environment: CMAKE_C_COMPILER_LAUNCHER, CMAKE_CXX_COMPILER_LAUNCHER)."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(TOP, "cgi", "bench"))
sys.path.insert(0, os.path.join(TOP, "cgi", "pages", "test"))

from largest_stores import store  # noqa: E402
from make_fwrule_list_cases import cfg  # noqa: E402

FORMS = ["program", "library", "programs"]
SYSROOT = "/usr/mips-linux-gnu"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def build(form, mbedtls):
    fw = os.path.join(TOP, "build-forms", "mips-" + form)
    run(["cmake", "-S", TOP, "-B", fw, "-G", "Ninja",
         "-DCMAKE_TOOLCHAIN_FILE=%s/cmake/mips-linux-gnu.cmake" % TOP, "-DCMAKE_BUILD_TYPE=MinSizeRel",
         "-DWY_SYSROOT_PREFIX=OFF", "-DWY_BUILD_TESTS=OFF", "-DWY_MBEDTLS_ROOT=" + mbedtls,
         "-DWY_CGI_FORM=" + form], stdout=subprocess.DEVNULL)
    run(["cmake", "--build", fw, "-j2"], stdout=subprocess.DEVNULL)
    image = os.path.join(fw, "fwimage")
    run(["rm", "-rf", image])
    run(["cmake", "--install", fw, "--component", "firmware", "--prefix", image], stdout=subprocess.DEVNULL)
    native = os.path.join(TOP, "build-forms", "native-" + form)
    run(["cmake", "-S", TOP, "-B", native, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DWY_BUILD_TESTS=OFF", "-DWY_CGI_FORM=" + form], stdout=subprocess.DEVNULL)
    targets = ["wycgi"] if form == "program" else ["fwrule_list", "wan_pvc_list", "dhcp_lease_list"]
    run(["cmake", "--build", native, "-j2", "--target", "libwyapi"] + targets, stdout=subprocess.DEVNULL)
    return fw, image, native


def flash(fw, image):
    """(CGI files together, each once; the largest CGI file or page share)
    from the footprint check's table."""
    cmd = [sys.executable, os.path.join(TOP, "scripts", "footprint.py"), image]
    wmap = os.path.join(fw, "cgi", "pages", "wycgi.map")
    if os.path.exists(wmap):
        cmd += ["--map", wmap]
    out = subprocess.run(cmd, capture_output=True, text=True).stdout
    together, largest, total = 0, 0, 0
    for line in out.splitlines():
        cells = [c.strip() for c in line.strip("|").split("|")]
        if len(cells) != 6 or not cells[2].isdigit():
            continue
        name, where, size, needs = cells[0], cells[1], int(cells[2]), cells[4]
        if name.startswith("all deliverables"):
            total = size
            continue
        in_cgi = where == "userfs/cgi-bin" or name == "libwycgi.so.1"
        if in_cgi and not needs.startswith("its share"):
            together += size
        if where == "userfs/cgi-bin" and name not in ("wycgi",):
            largest = max(largest, size)
    return together, largest, total


def hyperfine(commands, runs, env=None):
    with tempfile.NamedTemporaryFile(suffix=".json") as j:
        cmd = ["hyperfine", "-N", "-i", "--warmup", "5", "--runs", str(runs), "--style", "none",
               "--export-json", j.name]
        for name, c in commands:
            cmd += ["-n", name, c]
        run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        return {r["command"]: (r["median"], r["user"] + r["system"]) for r in json.load(open(j.name))["results"]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("pages", nargs="*", default=["wan_pvc_list", "fwrule_list"])
    a = ap.parse_args()
    mbedtls = subprocess.run(["bash", os.path.join(TOP, "scripts", "mbedtls-target.sh")],
                             check=True, capture_output=True, text=True).stdout.split()[-1]
    builds = {f: build(f, mbedtls) for f in FORMS}

    print("| form | CGI files on flash | largest page (own) | all deliverables |")
    print("|---|---:|---:|---:|")
    for f in FORMS:
        together, largest, total = flash(builds[f][0], builds[f][1])
        print("| %s | %d | %d | %d |" % (f, together, largest, total))

    print()
    print("| page | where | %s | cat of the page |" % " | ".join(FORMS))
    print("|---|---|%s---:|" % ("---:|" * len(FORMS)))
    for page in a.pages:
        cmds = []
        for f in FORMS:
            fw, image, _ = builds[f]
            libs = "%s/lib:%s/lib" % (fw, image)
            cmds.append((f, "qemu-mips -L %s -E LD_LIBRARY_PATH=%s %s/userfs/cgi-bin/%s" % (SYSROOT, libs, image, page)))
        r = hyperfine(cmds, a.runs)
        print("| %s | qemu-mips, unreadable store | %s | - |" % (
            page, " | ".join("%.0f µs (%.2f)" % (r[f][1] * 1e6, r[f][1] / r["program"][1]) for f in FORMS)))
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "tmp", "var"))
            with open(os.path.join(root, "tmp", "var", "romfile.cfg"), "w") as s:
                s.write(cfg(store(page)))
            env = dict(os.environ, WY_SYSROOT=root)
            html = os.path.join(root, "page.html")
            with open(html, "wb") as out:
                run([os.path.join(builds["program"][2], "bin", page)], stdout=out, env=env)
            cmds = [(f, os.path.join(builds[f][2], "bin", page)) for f in FORMS] + [("cat", "cat " + html)]
            r = hyperfine(cmds, a.runs, env)
        print("| %s | native, largest store | %s | %.0f µs |" % (
            page, " | ".join("%.0f µs (%.2f)" % (r[f][1] * 1e6, r[f][1] / r["program"][1]) for f in FORMS),
            r["cat"][1] * 1e6))
    print()
    print("CPU time (user + system) per request, mean of %d runs; in brackets against the program form." % a.runs)


if __name__ == "__main__":
    main()
