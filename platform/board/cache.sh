# The board's build cache, outside the checkout: shared by every checkout and
# every run of the test command on this machine.
wy_board_cache() {
  if [ -n "${WY_BOARD_CACHE:-}" ]; then
    echo "$WY_BOARD_CACHE"
  elif [ "$(id -u)" -eq 0 ]; then
    echo /var/cache/wy-board
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/wy-board"
  fi
}

# Opens the cache entry KIND-KEY: sets `entry` to its directory and holds the
# lock of KIND for the rest of the calling script, so that two runs never
# build one entry at once. Status 0 when the entry is complete (".done").
wy_board_entry() {  # wy_board_entry KIND KEY
  local cache
  cache=$(wy_board_cache)
  mkdir -p "$cache"
  entry=$cache/$1-$2
  exec 9>"$cache/$1.lock"
  flock 9
  [ -f "$entry/.done" ]
}

# wy_board_entry, and when the entry is complete: prints ENTRY/RESULT (ENTRY
# when RESULT is empty) and ends the calling script.
wy_board_reuse() {  # wy_board_reuse KIND KEY [RESULT]
  wy_board_entry "$1" "$2" || return 0
  printf -- '-- %s: cached in %s\n' "$1" "$entry" >&2
  echo "$entry${3:+/$3}"
  exit 0
}
