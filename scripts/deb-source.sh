# Fetching a Debian source package, for the libraries and tools built for the
# target from Debian's own sources. Sourced by the scripts that need it.

# Makes sure `apt-get source PACKAGE=VERSION` can work: deb-src entries for the
# same archives the system installs from are added once when missing.
wy_deb_src_entries() {  # wy_deb_src_entries PACKAGE VERSION
  if apt-cache showsrc "$1=$2" 2>/dev/null | grep -q "^Package: $1\$"; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/wy-deb-src
  if [ -r /etc/apt/sources.list.d/debian.sources ]; then
    printf -- '-- deb-src: adding %s.sources\n' "$list" >&2
    sed 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list.sources"
  elif [ -r /etc/apt/sources.list ]; then
    printf -- '-- deb-src: adding %s.list\n' "$list" >&2
    sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$list.list"
  else
    echo "deb-source: no apt sources to derive deb-src entries from" >&2
    return 1
  fi
  apt-get update -qq
}

# Unpacks Debian's source package PACKAGE of VERSION into DIR (emptied first)
# and prints the directory it unpacked to (DIR/PACKAGE-*).
wy_deb_source() {  # wy_deb_source PACKAGE VERSION DIR
  wy_deb_src_entries "$1" "$2" || return 1
  printf -- '-- deb-src: fetching Debian'"'"'s source package %s %s\n' "$1" "$2" >&2
  rm -rf "$3" && mkdir -p "$3"
  (cd "$3" && apt-get source -qq "$1=$2" >&2) || return 1
  local src
  src=$(find "$3" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
  [ -n "$src" ] || { echo "deb-source: $1 was not unpacked in $3" >&2; return 1; }
  echo "$src"
}
