#include "romdoc.h"

#include <string.h>

#include <array>

#include "wyapi.h"

namespace romdoc {

namespace {

constexpr std::string_view kOpen = "<ROMFILE>";
constexpr std::string_view kClose = "</ROMFILE>";
constexpr const char *kRoot = "ROMFILE";

// pugixml's defaults keep escaped tabs, line ends and every byte 1..255 intact;
// UTF-8 is named so no transcoding happens to bytes that are not valid UTF-8.
constexpr unsigned kParseFlags = pugi::parse_default;
constexpr pugi::xml_encoding kEncoding = pugi::encoding_utf8;

// Bit 1: may start a name (a letter); bit 2: may go on one (letter, digit, '_').
constexpr auto kNameChars = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        t[c] = static_cast<unsigned char>((letter ? 1 : 0) |
                                          (letter || (c >= '0' && c <= '9') || c == '_' ? 2 : 0));
    }
    return t;
}();

bool only_space(std::string_view s)
{
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// Written back, an element of the root's name that holds anything gets an end
// tag, and the first end tag of that name ends the ROM text: everything after
// it would be lost and the rest no longer parse. Such a document is refused.
bool closes_only_at_end(pugi::xml_node root)
{
    return !root.find_node([](pugi::xml_node n) {
        return n.type() == pugi::node_element && strcmp(n.name(), kRoot) == 0 && n.first_child();
    });
}

struct StringWriter : pugi::xml_writer {
    std::string &out;
    explicit StringWriter(std::string &o) : out(o) {}
    void write(const void *data, size_t size) override
    {
        out.append(static_cast<const char *>(data), size);
    }
};

} // namespace

bool valid_name(const char *name)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name);
    if (!p || !(kNameChars[p[0]] & 1))
        return false;
    size_t i = 1;
    for (; p[i]; ++i)
        if (i >= WYAPI_NAME_MAX || !(kNameChars[p[i]] & 2))
            return false;
    return true;
}

bool valid_value(const char *value)
{
    return value && strnlen(value, WYAPI_VALUE_MAX + 1) <= WYAPI_VALUE_MAX;
}

Doc::Doc() { clear(); }

void Doc::clear()
{
    nodes_.clear();
    doc_.reset();
    root_ = doc_.append_child(kRoot);
}

bool Doc::parse(std::string_view bytes)
{
    clear();
    if (only_space(bytes))
        return true;
    size_t start = bytes.find(kOpen);
    if (start == std::string_view::npos)
        return false;
    size_t end = bytes.find(kClose, start + kOpen.size());
    if (end == std::string_view::npos)
        return false;
    std::string_view text = bytes.substr(start, end + kClose.size() - start);
    doc_.reset();
    pugi::xml_parse_result r = doc_.load_buffer(text.data(), text.size(), kParseFlags, kEncoding);
    root_ = doc_.document_element();
    if (!r || strcmp(root_.name(), kRoot) != 0 || !closes_only_at_end(root_)) {
        clear();
        return false;
    }
    index();
    return true;
}

pugi::xml_attribute Doc::find_attr(pugi::xml_node n, const char *attr)
{
    return n.attribute(attr); // the first of that name
}

void Doc::index()
{
    // Sized once: growing the table as it fills cost as much as filling it.
    size_t nodes = 0;
    for (pugi::xml_node n = root_.first_child(); n; n = n.next_sibling())
        ++nodes;
    nodes_.reserve(nodes);
    // The first element of a name wins.
    for (pugi::xml_node n = root_.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && valid_name(n.name()))
            nodes_.emplace(n.name(), n);
}

bool Doc::has_node(const char *node) const
{
    return nodes_.find(std::string_view(node)) != nodes_.end();
}

const char *Doc::get(const char *node, const char *attr, bool *has_node) const
{
    // Attributes whose names are outside the limits are never found.
    auto it = nodes_.find(std::string_view(node));
    if (has_node)
        *has_node = it != nodes_.end();
    if (it == nodes_.end() || !valid_name(attr))
        return nullptr;
    pugi::xml_attribute a = find_attr(it->second, attr);
    return a ? a.value() : nullptr;
}

bool Doc::set(const char *node, const char *attr, const char *value, bool &changed)
{
    changed = false;
    pugi::xml_node n;
    auto nit = nodes_.find(std::string_view(node));
    if (nit != nodes_.end()) {
        n = nit->second;
        if (pugi::xml_attribute a = find_attr(n, attr)) {
            if (strcmp(a.value(), value) == 0)
                return true;
            changed = true;
            return a.set_value(value);
        }
    } else {
        n = root_.append_child(node);
        if (!n)
            return false;
        nodes_.emplace(node, n);
    }
    pugi::xml_attribute a = n.append_attribute(attr);
    changed = true;
    return a && a.set_value(value);
}

void Doc::unset(const char *node, bool &changed)
{
    changed = false;
    auto nit = nodes_.find(std::string_view(node));
    if (nit == nodes_.end())
        return;
    nodes_.erase(nit);
    for (pugi::xml_node n = root_.child(node); n; n = root_.child(node))
        root_.remove_child(n);
    changed = true;
}

std::string Doc::serialize() const
{
    std::string out;
    out.append(kOpen).append(1, '\n');
    StringWriter w(out);
    for (pugi::xml_node n = root_.first_child(); n; n = n.next_sibling())
        n.print(w, "\t", pugi::format_indent | pugi::format_no_declaration, kEncoding, 1);
    out.append(kClose).append(1, '\n');
    return out;
}

} // namespace romdoc
