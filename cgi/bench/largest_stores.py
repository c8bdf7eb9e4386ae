"""The largest store each table page's bounds allow: every row its loop can
show filled, every value at a length a real gateway stores (names of people
and hosts, full IPv6 addresses, DUIDs, URLs), and the language set to the
second one, so every branch that prints text is taken. Used by the all-pages
benchmark (pages_bench.py)."""

LANG = {"GUI_Entry1": {"Multi_Language": "Yes", "Language": "Turkey"}}

MAX_STATIC, MAX_LEASES, MAX_BSSIDS, MAX_STATIONS, SLOTS = 64, 256, 16, 64, 16


def mac(i, oui="3C:52:82"):
    return "%s:%02X:%02X:%02X" % (oui, (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF)


def lan_ip(i):
    # 256 leases do not fit one /24: the LAN is a /23.
    return "192.168.%d.%d" % (i // 254, i % 254 + 1)


def ip6(i):
    return "2001:0db8:85a3:0042:1000:8a2e:%04x:%04x" % (0x0370 + i, 0x7334 + i)


def lease(i):
    return {"HostName": "Living-Room-Laptop-%03d" % i, "IP": lan_ip(i), "MAC": mac(i),
            "ExpireTime": "23:59:%02d" % (i % 60)}


def leases():
    s = {"DhcpLease": {"LeaseNum": str(MAX_LEASES)}}
    for i in range(MAX_LEASES):
        s["DhcpLease_Entry%d" % i] = lease(i)
    return s


def dhcp_static_list():
    s = dict(leases())
    s["Dhcpd"] = {"MaxStaticNum": str(MAX_STATIC)}
    # Each entry's lease is near the end of the lease list.
    for i in range(MAX_STATIC):
        k = MAX_LEASES - MAX_STATIC + i
        s["Dhcpd_Entry%d" % i] = {"IP": lan_ip(k), "MAC": mac(k)}
    return s


def dhcp6_lease_list():
    s = {"Dhcp6Lease": {"LeaseNum": str(MAX_LEASES)}}
    for i in range(MAX_LEASES):
        # DUID-LLT: type 1, hardware type 1, time, MAC (14 bytes).
        duid = "00:01:00:01:2c:4f:%02x:%02x:" % (i >> 8, i & 0xFF) + mac(i).lower()
        s["Dhcp6Lease_Entry%d" % i] = {"IP6": ip6(i), "ClientDuid": duid}
    return s


def wlan_ssid_list():
    s = {"WLan_Common": {"BssidNum": str(MAX_BSSIDS)}}
    auth = ["WPA2PSK", "WPAPSKWPA2PSK", "WPA1WPA2", "WEP-128Bits"]
    for i in range(MAX_BSSIDS):
        s["WLan_Entry%d" % i] = {"SSID": ("Guest-Network-Floor-%02d-Building-A" % i)[:32],
                                 "AuthMode": auth[i % 4], "APOn": str(i % 2)}
    return s


def wifi_station_list():
    s = {"wifiMacTab_Common": {"NUM": str(MAX_STATIONS)}}
    for i in range(MAX_STATIONS):
        s["wifiMacTab_Entry%d" % i] = {"MAC": mac(i, "A4:83:E7"), "TIME": "%02d:%02d:%02d" % (i, i, i)}
    return s


def samba_user_list():
    return {"Smbd_Entry%d" % i: {"Active": "Yes", "username": "family-member-%02d" % i}
            for i in range(SLOTS)}


def usb_printer_list():
    return {"UsbDeviceInfo_Entry%d" % i: {
        "Driver": "usblp", "Manufacturer": "Hewlett-Packard Development Company",
        "Product": "LaserJet Pro MFP M428fdw", "SerialNumber": "PHBQK%05d" % i}
        for i in range(SLOTS)}


def fwrule_list():
    s = {"WebCurSet_Entry": {"firewalldir_id": "LANtoWAN"}}
    for i in range(50):
        r = {"Active": "Yes", "IPType": "IPv4",
             "SrcIPAddrType": "RangeAddr", "SrcStartIPAddr": "192.168.1.%d" % (i + 2),
             "SrcEndIPAddr": "192.168.1.%d" % (i + 200), "SrcSubnetMask": "255.255.255.0",
             "DestIPAddrType": "SubnetAddr", "DestStartIPAddr": "203.0.113.%d" % i,
             "DestEndIPAddr": "203.0.113.254", "DestSubnetMask": "255.255.255.224",
             "SrcMac": mac(i), "Service": "HTTPS[TCP/443]", "Action": "Permit",
             "SrcInterface": "LAN", "DestInterface": "WAN", "Log": "Yes",
             "RateLimit": "100", "RateUnit": "pkt/s", "RateBurst": "10", "TcpFlag": "SYN,ACK"}
        for d in ["Schedule_Everyday", "Schedule_Mon", "Schedule_Tue", "Schedule_Wed", "Schedule_Thu",
                  "Schedule_Fri", "Schedule_Sat", "Schedule_Sun", "Schedule_Allday"]:
            r[d] = "No"
        r.update({"Schedule_Start_hour": "08", "Schedule_Start_minute": "30",
                  "Schedule_End_hour": "18", "Schedule_End_minute": "45"})
        s["Firewall_LANtoWAN_Entry%d" % i] = r
    return s


def user_services():
    return {"FWService_Entry%d" % i: {"ServiceName": "Game-Server-%02d" % i, "Protocol": "TCP/UDP",
                                      "ServicePortType": "rangePort", "StartPort": str(27000 + i),
                                      "EndPort": str(27030 + i)}
            for i in range(20)}


def fwservice_list():
    return user_services()


def fwservice_select():
    s = user_services()
    s["WebCurSet_Entry"] = {"firewallrule_action": "2"}
    s["Firewall_Direction_Entry"] = {"Service": "Game-Server-19[TCP/UDP/27019:27049]"}
    return s


def ipmacfilter_list():
    return {"IpMacFilter_Entry%d" % i: {
        "Active": "Yes", "Interface": "PVC%d" % (i % 8), "Direction": "Incoming", "MacAddr": mac(i),
        "SrcIPAddr": "198.51.100.%d" % i, "SrcIPMask": "255.255.255.0",
        "DesIPAddr": "192.168.1.%d" % (i + 10), "DesIPMask": "255.255.255.255",
        "SrcPort": str(1024 + i), "DesPort": str(8080 + i), "Protocol": "TCP"}
        for i in range(16)}


def ipv6macfilter_list():
    return {"Ipv6MacFilter_Entry%d" % i: {
        "Active": "Yes", "Interface": "PVC%d" % (i % 8), "Direction": "Outgoing",
        "ICMPv6Type": "143", "SrcIPAddr": ip6(i), "SrcIPMask": "64", "DesIPAddr": ip6(i + 100),
        "DesIPMask": "128", "MacAddr": mac(i), "Protocol": "ICMPv6"}
        for i in range(16)}


def ipv4_route_list():
    return {"Route_Entry%d" % i: {"DST_IP": "10.%d.0.0" % i, "Sub_mask": "255.255.0.0",
                                  "Gateway": "192.168.1.%d" % (i + 2)}
            for i in range(16)}


def ipv6_route_list():
    return {"IPv6Route_Entry%d" % i: {"DST_IP": "2001:db8:%x::" % (0x1000 + i), "PrefixV6Length": "48",
                                      "Gateway": "fe80::21d:aaff:fe%02x:%04x" % (i, i), "Device": "nas0_%d" % (i % 8)}
            for i in range(16)}


def portbind_list():
    s = {}
    for i in range(16):
        g = {"Name": "Port-Binding-Group-%02d-IPTV-and-Voice" % i}
        g.update({"p%d" % n: "Yes" for n in range(8)})
        g.update({"e%d" % n: "Yes" for n in range(1, 5)})
        g.update({"w%d" % n: "Yes" for n in range(4)})
        s["PortBind_Entry%d" % i] = g
    return s


def qos_queue_list():
    # Priority with rate limits in percent: the widest of its tables.
    c = {"Discipline": "SP", "QoSRateLimit": "Yes", "QoSRatePercent": "Yes"}
    for n in range(1, 5):
        c.update({"Queue%d" % n: "Yes", "QueueSW%d" % n: "Yes", "QueueWRR%d" % n: str(10 * n),
                  "QueueSP%d" % n: str(n), "QueueRate%d" % n: str(20 * n)})
    return {"QoS_Common": c}


def url_filter_list():
    return {"UrlFilter_Entry%d" % i: {
        "Activate": str(i % 2),
        "URL": "www.example-video-streaming-site-%02d.com/watch/category/children" % i}
        for i in range(16)}


def wan_pvcs():
    encap = ["PPPoE LLC", "1483 Bridged IP LLC", "1483 Routed IP LLC", "PPPoA VC-Mux"]
    return {"Wan_PVC%d" % i: {"Active": "Yes", "NodeName": "Internet-PPPoE-Provider-%d" % i,
                              "VPI": str(i), "VCI": str(35 + i), "ENCAP": encap[i % 4]}
            for i in range(8)}


def wan_node_list():
    return wan_pvcs()


def wan_pvc_list():
    s = wan_pvcs()
    for i in range(8):
        s["DeviceInfo_PVC%d" % i] = {"WanIP": "100.64.%d.%d" % (i, 100 + i), "WanSubMask": "255.255.255.255",
                                     "gateway": "100.64.%d.1" % i}
    return s


def trustedca_list():
    return {"SslCA_Entry%d" % i: {"Frag0": "Yes"} for i in range(4)}


# Page name -> store (without the language node).
STORES = {
    "dhcp_static_list": dhcp_static_list, "dhcp_lease_list": leases,
    "dhcp6_lease_list": dhcp6_lease_list, "wlan_ssid_list": wlan_ssid_list,
    "wifi_station_list": wifi_station_list, "samba_user_list": samba_user_list,
    "usb_printer_list": usb_printer_list, "fwrule_list": fwrule_list,
    "fwservice_list": fwservice_list, "fwservice_select": fwservice_select,
    "ipmacfilter_list": ipmacfilter_list, "ipv6macfilter_list": ipv6macfilter_list,
    "ipv4_route_list": ipv4_route_list, "ipv6_route_list": ipv6_route_list,
    "portbind_list": portbind_list, "qos_queue_list": qos_queue_list,
    "url_filter_list": url_filter_list, "wan_node_list": wan_node_list,
    "wan_pvc_list": wan_pvc_list, "trustedca_list": trustedca_list,
}


def store(page):
    s = dict(STORES[page]())
    s.update(LANG)
    return s
