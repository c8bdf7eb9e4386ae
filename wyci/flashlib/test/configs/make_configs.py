#!/usr/bin/env python3
"""Writes the gateway configurations the codec is measured and tested on.

Two ROM files as a gateway keeps them: one of a household (a few WAN links,
rules and leases) and one with every list filled to its bound. Values are
drawn from a fixed seed, so the files are the same on every run:
    wyci/flashlib/test/configs/make_configs.py
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

SERVICES = ["HTTP[TCP:80]", "HTTPS[TCP:443]", "FTP[TCP:21]", "SSH[TCP:22]", "DNS[UDP:53]",
            "SMTP[TCP:25]", "POP3[TCP:110]", "Telnet[TCP:23]", "Any[All]", "NTP[UDP:123]"]
ENCAPS = ["PPPoE LLC", "PPPoE VC-Mux", "1483 Bridged IP LLC", "1483 Routed IP LLC", "PPPoA VC-Mux"]
AUTHS = ["WPA2PSK", "WPAPSKWPA2PSK", "OPEN", "WPA3PSK"]
NAMES = ["laptop", "phone", "tv", "printer", "nas", "tablet", "camera", "console", "desktop", "speaker"]


def mac(rng, prefix="00:1A:2B"):
    return prefix + "".join(":%02X" % rng.randrange(256) for _ in range(3))


def lan_ip(rng):
    return "192.168.1.%d" % rng.randrange(2, 254)


def wan_ip(rng):
    return "%d.%d.%d.%d" % (rng.choice([78, 85, 88, 95, 176, 212]), rng.randrange(256), rng.randrange(256),
                            rng.randrange(1, 255))


def node(name, attrs):
    return "\t<%s %s />\n" % (name, " ".join('%s="%s"' % kv for kv in attrs))


def system(rng):
    out = node("System_Entry", [("HostName", "home-gateway"), ("TimeZone", "GMT+03:00"),
                                ("NTPServer1", "pool.ntp.org"), ("NTPServer2", "time.nist.gov"),
                                ("upgrade_fw", "0"), ("reboot_type", "0")])
    out += node("GUI_Entry0", [("Multi_Language", "Yes"), ("Language", rng.choice(["English", "Turkey"]))])
    out += node("Account_Entry0", [("username", "admin"), ("web_passwd", "%08x" % rng.getrandbits(32)),
                                   ("Logged", "0"), ("display_mask", "FF FF F7 FF FF FF FF FF FF")])
    out += node("Lan_Entry0", [("IP", "192.168.1.1"), ("netmask", "255.255.255.0"), ("IGMP_Snoop", "Yes"),
                               ("MLD_Snoop", "Yes"), ("DHCP_Mode", "Server")])
    return out


def wan(rng, count):
    out = ""
    for i in range(count):
        out += node("Wan_PVC%d" % i, [
            ("Active", rng.choice(["Yes", "No"])), ("VPI", str(rng.choice([0, 8, 1]))),
            ("VCI", str(rng.choice([35, 32, 33, 100 + i]))), ("QOS", "ubr"), ("PCR", "0"), ("SCR", "0"),
            ("MBS", "0"), ("ENCAP", rng.choice(ENCAPS)), ("ISP", str(rng.randrange(4))),
            ("IPVERSION", rng.choice(["IPv4", "IPv4/IPv6"])), ("USERNAME", "user%d@isp.example" % i),
            ("PASSWORD", "%010d" % rng.randrange(10**10)), ("CONNECTION", "Connect_Keep_Alive"),
            ("MTU", "1492"), ("NATENABLE", "Enable"), ("DEFAULTROUTE", "Yes" if i == 0 else "No"),
            ("WAN_IP", wan_ip(rng)), ("NodeName", "pvc%d" % i)])
    return out


def wlan(rng, count):
    out = node("WLan_Common", [("APOn", "1"), ("Channel", str(rng.choice([1, 6, 11]))), ("WirelessMode", "9"),
                               ("TxPower", "100"), ("BssidNum", str(count))])
    for i in range(count):
        out += node("WLan_Entry%d" % i, [
            ("SSID", "HomeNet-%04X%s" % (rng.getrandbits(16), "" if i == 0 else "-%d" % i)),
            ("AuthMode", rng.choice(AUTHS)), ("EncrypType", "AES"), ("WPAPSK", "%016x" % rng.getrandbits(64)),
            ("HideSSID", "0"), ("WMM", "1"), ("APOn", "1"), ("MaxStaNum", "32")])
    return out


def firewall(rng, per_direction):
    out = ""
    for direction in ["LANtoWAN", "WANtoLAN", "LANtoLAN", "WANtoWAN"]:
        out += node("Firewall_Direction_Entry_%s" % direction, [("RuleNum", str(per_direction))])
        for i in range(per_direction):
            kind = rng.choice(["SingleAddr", "RangeAddr", "SubnetAddr", "AnyAddr"])
            base = lan_ip(rng)
            out += node("Firewall_%s_Entry%d" % (direction, i), [
                ("Active", rng.choice(["Yes", "No"])), ("IPType", "IPv4"), ("SrcIPAddrType", kind),
                ("SrcStartIPAddr", base), ("SrcEndIPAddr", base if kind == "SingleAddr" else lan_ip(rng)),
                ("SrcSubnetMask", "255.255.255.0" if kind == "SubnetAddr" else "N/A"),
                ("DestIPAddrType", "AnyAddr"), ("DestStartIPAddr", wan_ip(rng)), ("DestEndIPAddr", "N/A"),
                ("DestSubnetMask", "N/A"), ("SrcMac", mac(rng)), ("Service", rng.choice(SERVICES)),
                ("Action", rng.choice(["Permit", "Deny"])), ("SrcInterface", "LAN"), ("DestInterface", "WAN"),
                ("Log", "No"), ("TcpFlag", "")])
    return out


def services(rng, count):
    out = ""
    for i in range(count):
        port = rng.randrange(1024, 65000)
        out += node("FWService_Entry%d" % i, [
            ("ServiceName", "app%d" % i), ("Protocol", rng.choice(["TCP", "UDP", "TCP/UDP"])),
            ("SrcPortStart", "1"), ("SrcPortEnd", "65535"), ("DestPortStart", str(port)),
            ("DestPortEnd", str(port + rng.randrange(10)))])
    return out


def dhcp(rng, statics, leases):
    out = node("Dhcpd_Common", [("start", "192.168.1.33"), ("pool_count", "200"), ("lease", "86400"),
                                ("DNSRelay", "Yes"), ("MaxStaticNum", str(statics))])
    hosts = [(lan_ip(rng), mac(rng)) for _ in range(max(statics, leases))]
    for i in range(statics):
        out += node("Dhcpd_Entry%d" % i, [("IP", hosts[i][0]), ("MAC", hosts[i][1])])
    out += node("DhcpLease", [("LeaseNum", str(leases))])
    for i in range(leases):
        out += node("DhcpLease_Entry%d" % i, [
            ("HostName", "%s-%d" % (rng.choice(NAMES), i)), ("IP", hosts[i][0]), ("MAC", hosts[i][1]),
            ("ExpireTime", "%d:%d:%d" % (rng.randrange(24), rng.randrange(60), rng.randrange(60)))])
    return out


def filters(rng, macs, urls, routes):
    out = ""
    for i in range(macs):
        out += node("IpMacFilter_Entry%d" % i, [
            ("Active", "Yes"), ("Interface", "PVC%d" % (i % 8)), ("Direction", rng.choice(["Incoming", "Outgoing"])),
            ("MacAddr", mac(rng)), ("SrcIPAddr", lan_ip(rng)), ("SrcIPMask", "255.255.255.255"),
            ("DesIPAddr", wan_ip(rng)), ("DesIPMask", "255.255.255.255"), ("SrcPort", "N/A"),
            ("DesPort", str(rng.choice([80, 443, 53, 8080]))), ("Protocol", rng.choice(["TCP", "UDP", "ICMP"]))])
    for i in range(urls):
        out += node("UrlFilter_Entry%d" % i, [("Activate", "1"),
                                             ("URL", "www.%s%d.example.com" % (rng.choice(NAMES), i))])
    for i in range(routes):
        out += node("Route_Entry%d" % i, [("DST_IP", "10.%d.%d.0" % (i, rng.randrange(256))),
                                          ("Sub_mask", "255.255.255.0"), ("Gateway", lan_ip(rng)),
                                          ("Device", "PVC%d" % (i % 8)), ("metric", str(rng.randrange(1, 16)))])
    return out


def rom(rng, size):
    full = size == "full"
    text = "<ROMFILE>\n"
    text += system(rng)
    text += wan(rng, 8 if full else 2)
    text += wlan(rng, 4 if full else 1)
    text += firewall(rng, 12 if full else 3)
    text += services(rng, 32 if full else 4)
    text += dhcp(rng, 64 if full else 4, 200 if full else 9)
    text += filters(rng, 16 if full else 0, 32 if full else 2, 16 if full else 1)
    return text + "</ROMFILE>\n"


def main():
    for size, seed in (("home", 1), ("full", 2)):
        with open(os.path.join(HERE, "gateway_%s.cfg" % size), "w", newline="\n") as f:
            f.write(rom(random.Random(seed), size))


if __name__ == "__main__":
    main()
