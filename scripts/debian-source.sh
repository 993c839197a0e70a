# Sourced: the Debian source packages of the libraries the game is built with.
# Needs $cache (its sources go to $cache/src) and a say() function.

# The Debian version of a source package, as apt would fetch it.
src_version() { apt-cache showsrc "$1" | awk '/^Version:/ {print $2; exit}'; }

# fetch PKG: unpacks the Debian source of PKG (patches applied) and echoes its folder.
fetch() {
  local pkg=$1 ver dir
  ver=$(src_version "$pkg")
  dir=$cache/src/$pkg-$ver
  if [[ ! -d "$dir" ]]; then
    say "apt-get source $pkg ($ver)"
    mkdir -p "$cache/src"
    local tmp
    tmp=$(mktemp -d "$cache/src/.fetch-XXXXXX")
    (cd "$tmp" && apt-get source -q --download-only "$pkg=$ver" >&2 &&
       dpkg-source --no-check -x ./*.dsc unpacked >&2)
    mv "$tmp/unpacked" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

# apt-get source needs a deb-src entry: adds one beside the deb entries when
# missing (true then: the lists must be read again). Uses "${sudo_cmd[@]}".
add_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    return 1
  fi
  say "adding deb-src entries for apt-get source"
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/ludo-web-src.sources >/dev/null
  else
    grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/ludo-web-src.list >/dev/null
  fi
}
