#!/bin/sh
# The game installed into a prefix of its own, far from the build: it runs
# from there and finds its fonts in share/ludo/assets, its menu entry and
# metainfo pass their validators, and the icon they name is there in every
# size of the icon theme, each PNG of its folder's size.
#   installed_program_test.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/opt/ludo
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$("$prefix/bin/ludo" --version)" = "ludo $(sed -n 's/^project(ludo VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
  fail "ludo --version: $("$prefix/bin/ludo" --version)"
(cd "$tmp" && SDL_AUDIODRIVER=dummy "$prefix/bin/ludo" --headless --data-dir "$tmp/data" --language bn --screenshot "$tmp/home.png")
[ -s "$tmp/home.png" ] || fail "no screenshot"
grep -q "fonts from $prefix/share/ludo/assets," "$tmp/data/ludo.log" || fail "the fonts were not taken from the prefix: $(grep 'fonts from' "$tmp/data/ludo.log")"
for face in DejaVuSans.ttf DejaVuSans-Bold.ttf NotoSansBengali-Regular.ttf NotoSansDevanagari-Regular.ttf; do
  [ -s "$prefix/share/ludo/assets/$face" ] || fail "no $face"
done

desktop=$prefix/share/applications/com.ludogames.Ludo.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.ludogames.Ludo.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net "$prefix/share/metainfo/com.ludogames.Ludo.metainfo.xml")"
grep -qx "Exec=ludo" "$desktop" || fail "the entry does not start ludo"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
  [ -s "$png" ] || fail "no icon $png"
  # The width and height in the PNG's header.
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$got" = "${size}x$size" ] || fail "$png is $got"
done
echo "installed into $prefix: runs, finds its fonts, entry and metainfo valid, icons in 8 sizes"
