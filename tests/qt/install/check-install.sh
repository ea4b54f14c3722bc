#!/usr/bin/env bash
# Installs the build as a packager of any distribution does, into /usr under
# a DESTDIR, and checks what lands there with the desktop's own validators,
# that none of Debian's own files does, and that it can be removed.
# Usage: check-install.sh <build folder> <application id>
set -euo pipefail
build=$1
id=$2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr > /dev/null
[ -x "$prefix/bin/corvalen" ] || fail "bin/corvalen is not installed"
# The system's loader finds the system's Qt: the program needs no search path of its own.
runpath=$(readelf --dynamic "$prefix/bin/corvalen" | grep -E '\((RPATH|RUNPATH)\)' || true)
[ -z "$runpath" ] || fail "bin/corvalen has a library search path: $runpath"

# The licence as it is, where most systems keep licences; nothing of Debian's.
licence=$(dirname "$0")/../../../LICENSE
cmp -s "$licence" "$prefix/share/licenses/corvalen/LICENSE" || fail "share/licenses/corvalen/LICENSE is not LICENSE"
debian=$(cd "$root" && find . -path '*/lintian/*' -o -path '*/doc/corvalen/*')
[ -z "$debian" ] || fail "Debian's own files installed: $debian"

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
# Debian 12's AppStream 0.16 does not know <developer> yet, which AppStream
# 1.0 has in place of <developer_name>: that note may stay, besides the
# pedantic ones. AppStream 1.0 wants a home page, which the project has not yet
# (see docs/development.md): until one is configured, that warning stays too.
expected=': unknown-tag developer$'
grep -q '<url type="homepage">' "$metainfo" || expected+='|: url-homepage-missing$'
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) \
    || grep -qE "$expected" <<< "$report" || fail "appstreamcli validate: $report"
notes=$(grep -E '^[EWI]: ' <<< "$report" | grep -vE "$expected" || true)
[ -z "$notes" ] || fail "appstreamcli validate: $notes"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "no launchable $id.desktop"

# What software centres show on a tile and the menu under the name, as their
# guidelines ask and the validators do not check: at most 35 characters,
# without the program's name, and no full stop.
short_text() {
    [ ${#1} -le 35 ] || fail "$2 longer than 35 characters: $1"
    [[ $1 != *Corvalen* && $1 != *. ]] || fail "$2 names the program or ends in a full stop: $1"
}
short_text "$(sed -n 's:.*<summary>\(.*\)</summary>.*:\1:p' "$metainfo")" "the AppStream summary"
short_text "$(sed -n 's/^Comment=//p' "$entry")" "the menu entry's comment"

# The icons: every size in black and green alone; the larger ones the 32
# pixel picture scaled by whole pixels, on a black margin at 48; the
# scalable one the same picture at any multiple of 32.
icons=$prefix/share/icons/hicolor
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no $size pixel icon"
    [ "$(identify -format '%w %h %k' "$png")" = "$size $size 2" ] || fail "$png: $(identify "$png")"
done
# compare's status says whether they differ; what it prints changed with ImageMagick 7.
same() { compare -metric AE "$1" "$2" null: 2> /dev/null || fail "$3"; }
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

# The manual page: read by man without a warning at a terminal's width, with
# the NAME section that whatis and apropos index.
manual=$prefix/share/man/man1/corvalen.1.gz
[ -f "$manual" ] || fail "no manual page $manual"
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 > /dev/null) || fail "man: $warnings"
[ -z "$warnings" ] || fail "man --warnings: $warnings"
lexgrog "$manual" | grep -q ': "corvalen - ' || fail "lexgrog finds no NAME section: $(lexgrog "$manual")"

# Removal as the README gives it for a source install, there into
# /usr/local: the files that the install listed, then the one folder that is
# the launcher's alone. Nothing but the shared folders stays.
usr_local=$root/usr-local
cmake --install "$build" --prefix "$usr_local" > /dev/null
xargs -rd '\n' rm -f -- < "$build/install_manifest.txt" && rmdir "$usr_local/share/licenses/corvalen"
left=$(find "$usr_local" ! -type d)
[ -z "$left" ] || fail "left after removal: $left"

echo "installed, valid and removed: $prefix"
