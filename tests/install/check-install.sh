#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a user or a package does,
# and checks what lands there with the desktop's own validators.
# Usage: check-install.sh <build folder> <application id>
set -euo pipefail
build=$1
id=$2

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/corvalen" ] || fail "bin/corvalen is not installed"

# The menu entry: valid, with no hint either, and pointing at the program
# and the icon by their installed names.
entry=$prefix/share/applications/$id.desktop
[ -f "$entry" ] || fail "no desktop entry $entry"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx "Exec=corvalen" "$entry" || fail "the entry does not start corvalen"
grep -qx "Icon=$id" "$entry" || fail "the entry does not name the icon $id"

# The AppStream metadata: valid without the network, and launching that entry.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metadata $metainfo"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "no launchable $id.desktop"

# The icons: every size in black and green alone; the larger ones the 32
# pixel picture scaled by whole pixels, on a black margin at 48; the
# scalable one the same picture at any multiple of 32.
icons=$prefix/share/icons/hicolor
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no $size pixel icon"
    [ "$(identify -format '%w %h %k' "$png")" = "$size $size 2" ] || fail "$png: $(identify "$png")"
done
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ] || fail "$3"; }
picture=$icons/32x32/apps/$id.png
work=$(mktemp -d -p "$prefix")
for scale in 2 4 8; do
    size=$((32 * scale))
    convert "$picture" -sample "${size}x${size}" "png24:$work/scaled.png"
    same "$work/scaled.png" "$icons/${size}x${size}/apps/$id.png" "the $size pixel icon is not the picture scaled $scale times"
done
convert "$picture" -background black -gravity center -extent 48x48 "png24:$work/framed.png"
same "$work/framed.png" "$icons/48x48/apps/$id.png" "the 48 pixel icon is not the picture on a black margin"
for size in 32 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/$id.svg" | convert - -alpha off "png24:$work/svg.png"
    same "$work/svg.png" "$icons/${size}x${size}/apps/$id.png" "the scalable icon drawn at $size pixels differs"
done
echo "installed and valid: $prefix"
