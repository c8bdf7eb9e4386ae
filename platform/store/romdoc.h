// The running configuration in memory: a ROM file ("<ROMFILE>" ... "</ROMFILE>")
// whose child elements are the store's nodes and whose attributes are theirs,
// with a hash index from node name (a node's attributes are few: looked up
// in place).
// Part of the store stand-in; not a deliverable, so the standard library is fine.
#ifndef WY_PLATFORM_STORE_ROMDOC_H
#define WY_PLATFORM_STORE_ROMDOC_H

#include <stddef.h>

#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>

#include <pugixml.hpp>

namespace romdoc {

// Names of 1 to WYAPI_NAME_MAX characters of [A-Za-z0-9_], the first a letter.
bool valid_name(const char *name);
// Values of at most WYAPI_VALUE_MAX bytes (NUL ends them).
bool valid_value(const char *value);

class Doc {
public:
    Doc();
    Doc(const Doc &) = delete;
    Doc &operator=(const Doc &) = delete;

    // An empty store.
    void clear();
    // Takes the ROM text out of `bytes`: from the first "<ROMFILE>" through the
    // first "</ROMFILE>" after it. Bytes that are empty or only white space are
    // an empty store. Returns false (and leaves an empty store) when there is no
    // ROM text, it is not well-formed XML, or an element below the root of the
    // root's own name holds anything (its end tag, written back, would end the
    // ROM text early).
    bool parse(std::string_view bytes);

    bool has_node(const char *node) const;
    // The value, or nullptr when node or attribute is missing; with
    // `has_node`, whether the node is there, from the same lookup.
    const char *get(const char *node, const char *attr, bool *has_node = nullptr) const;
    // Returns false only when memory runs out. `changed` tells whether the
    // document differs afterwards.
    bool set(const char *node, const char *attr, const char *value, bool &changed);
    // Removes every element of that name; `changed` as above.
    void unset(const char *node, bool &changed);

    // The ROM file text: "<ROMFILE>\n", one line per node, "</ROMFILE>\n".
    std::string serialize() const;

    size_t node_count() const { return nodes_.size(); }

private:
    void index();
    // The first attribute named `attr` of `n`, or an empty one.
    static pugi::xml_attribute find_attr(pugi::xml_node n, const char *attr);

    // Looked up by string_view: a read allocates nothing.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <typename V>
    using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

    pugi::xml_document doc_;
    pugi::xml_node root_;
    NameMap<pugi::xml_node> nodes_;
};

} // namespace romdoc

#endif
