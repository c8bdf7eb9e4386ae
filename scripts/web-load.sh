#!/usr/bin/env bash
# Load benchmark of the simulated web interface (a benchmark, not a test):
# wrk drives one gateway's `gwsim web` on 127.0.0.1 with many clients fetching
# every page while others delete and move firewall rules and delete services
# through the form glue, for a bounded time and number of changes. Prints
# requests per second (with a static file served by the same server as the
# baseline of the same run), the slowest percentiles, the failed requests, and
# a consistency check of the store afterwards: every counter equals its
# entries, no entry beyond a counter, every page a whole rendering.
#   usage: scripts/web-load.sh [BUILD_DIR]   (default build/; run as root)
#   WY_LOAD_SECONDS (20), WY_LOAD_READERS (32 connections), WY_LOAD_WRITERS (4
#   connections), WY_LOAD_LIMIT (150 changes per writer thread), WY_LOAD_RULES (40)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=$(realpath -m "${1:-build}")
seconds=${WY_LOAD_SECONDS:-20}
readers=${WY_LOAD_READERS:-32}
writers=${WY_LOAD_WRITERS:-4}
limit=${WY_LOAD_LIMIT:-150}
rules=${WY_LOAD_RULES:-40}
gwsim=$build/bin/gwsim
bench=$top/platform/web/bench

command -v wrk >/dev/null || bash scripts/setup.sh
[ -x "$gwsim" ] || { echo "web-load: no $gwsim (build first)" >&2; exit 1; }

work=$(mktemp -d /tmp/wyload.XXXXXX)
chmod 755 "$work"  # the web user (when we are root) must reach the device
gw=$work/gw
cleanup() { "$gwsim" stop "$gw" >/dev/null 2>&1 || true; rm -rf "$work"; }
[ -n "${WY_LOAD_KEEP:-}" ] || trap cleanup EXIT
"$gwsim" create "$gw" >/dev/null
"$gwsim" start "$gw" >/dev/null

# The lists: $rules rules of the direction the actions work on, as many
# services, and a little of everything else the pages show.
"$gwsim" run "$gw" -- sh -c '
  n=$1
  wyapi set WebCurSet_Entry firewalldir_id LANtoWAN
  i=0
  while [ $i -lt $n ]; do
    wyapi set Firewall_LANtoWAN_Entry$i Active Yes
    wyapi set Firewall_LANtoWAN_Entry$i SrcIPAddrType SingleAddr
    wyapi set Firewall_LANtoWAN_Entry$i SrcStartIPAddr 192.168.1.$i
    wyapi set Firewall_LANtoWAN_Entry$i Action Drop
    wyapi set FWService_Entry$i ServiceName svc$i
    wyapi set FWService_Entry$i Protocol TCP
    wyapi set FWService_Entry$i StartPort $((1000 + i))
    i=$((i + 1))
  done
  wyapi set Firewall_Common LANtoWANNum $n
  wyapi set Firewall_Common ServiceNum $n
  # The counts the LAN-side pages need to render whole.
  wyapi set Dhcpd MaxStaticNum 2
  wyapi set Dhcpd_Entry0 IP 192.168.1.20
  wyapi set DhcpLease LeaseNum 1
  wyapi set Dhcp6Lease LeaseNum 1
  wyapi set WLan_Common BssidNum 1
  wyapi set wifiMacTab_Common NUM 1
  wyapi set WLan_Entry0 SSID home' sh "$rules"

url=$("$gwsim" web "$gw")
origin=${url%/}
token() { curl -fsS "$url$1_main.html" | sed -n 's/.*name="token" value="\([0-9a-f]*\)".*/\1/p'; }
pages=$(grep -v '^#' platform/web/pages.tsv | cut -f1 | tr '\n' ' ')
export PAGES=$pages ORIGIN=$origin RULE_TOKEN=$(token fwrule_list) SERVICE_TOKEN=$(token fwservice_list)
export SPAN=$((rules + 8)) LIMIT=$limit

echo "web-load: $url, $rules rules and services, ${seconds}s, $readers reading and $writers changing connections"
base=$(wrk -t1 -c8 -d5s "${url}General.js" | sed -n 's/^Requests\/sec: *//p')
echo "baseline: static file ${base} requests/s"

wrk -t2 -c"$readers" -d"${seconds}s" --timeout 60s -s "$bench/reads.lua" "$url" >"$work/reads.out" 2>&1 &
reads=$!
wrk -t"$writers" -c"$writers" -d"${seconds}s" --timeout 60s -s "$bench/changes.lua" "$url" >"$work/changes.out" 2>&1 &
changes=$!
wait $reads $changes
for f in reads changes; do
  rps=$(sed -n 's/^Requests\/sec: *//p' "$work/$f.out")
  grep "^$f:" "$work/$f.out"
  echo "$f: $rps requests/s ($(awk -v a="$rps" -v b="$base" 'BEGIN { printf "%.3f", a / b }') of the static file)"
  grep -E 'Non-2xx|Socket errors' "$work/$f.out" || true
done

# The store afterwards, and every page once more.
python3 - "$gw/root/tmp/var/romfile.cfg" <<'PY'
import re, sys, xml.etree.ElementTree as ET
nodes = {e.tag: e.attrib for e in ET.parse(sys.argv[1]).getroot()}
bad = 0
for counter, prefix, attr in (("LANtoWANNum", "Firewall_LANtoWAN_Entry", "Active"),
                              ("ServiceNum", "FWService_Entry", "ServiceName")):
    n = int(nodes["Firewall_Common"][counter])
    present = sorted(int(t[len(prefix):]) for t in nodes if re.fullmatch(re.escape(prefix) + r"\d+", t))
    empty = [i for i in present if nodes[prefix + str(i)].get(attr, "") in ("", "N/A")]
    if present != list(range(n)) or empty:
        bad += 1
        print("store: %s is %d, but the entries are %s (%s empty)" % (counter, n, present, empty))
    else:
        print("store: %s %d, entries 0..%d all there, none beyond" % (counter, n, n - 1))
sys.exit(1 if bad else 0)
PY
whole=0
for p in $pages; do
  for path in "$p.html" "${p}_main.html" "cgi-bin/$p"; do
    [ "$p" = trustedca_list ] && [ "$path" = "cgi-bin/$p" ] && path="sim/webform?show=trustedca_list"
    # $( ) drops the trailing line feeds; a blank after the tag is allowed.
    body=$(curl -fsS "$url$path") && body=${body%"${body##*[![:space:]]}"} &&
      [ "$(printf '%s' "$body" | grep -o '</html>' | wc -l)" = 1 ] && [ "${body: -7}" = "</html>" ] ||
      { echo "page $path is not a whole rendering" >&2; exit 1; }
    whole=$((whole + 1))
  done
done
echo "pages: $whole fetched after the run, each a whole rendering"
