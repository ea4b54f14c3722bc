#!/usr/bin/env bash
# Checks the Windows download: the zip that cpack makes from a build folder
# holds corvalen.exe as built, README.txt and LICENSE.txt with Windows' line
# ends, and nothing else; and two zips made at other times, in other folders,
# in another time zone and with another umask, are the same byte for byte.
#   zip.sh <cpack> <build folder> <corvalen.exe> <zip name> <version text> <LICENSE>
set -uo pipefail

cpack=$1
build=$2
program=$3
name=$4
version=$5
licence=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

pack() {
    "$cpack" --config "$build/CPackConfig.cmake" -B "$work/$1" >"$work/$1.log" 2>&1 \
        || { cat "$work/$1.log" >&2; fail "cpack failed"; }
    [ -f "$work/$1/$name" ] || fail "cpack made no $name: $(ls "$work/$1")"
}
(umask 022 && TZ=UTC pack first)
# The files are staged afresh, so their times on disk differ too.
(umask 077 && TZ=Pacific/Kiritimati pack second)
cmp "$work/first/$name" "$work/second/$name" || fail "two zips of the same build differ"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/first/$name") || fail "the zip cannot be unpacked"
entries=$(cmake -E tar tf "$work/first/$name" | sort | tr '\n' ' ')
[ "$entries" = "LICENSE.txt README.txt corvalen.exe " ] || fail "the zip holds: $entries"
cmp "$work/unpacked/corvalen.exe" "$program" || fail "corvalen.exe in the zip is not the one built"

for text in README.txt LICENSE.txt; do
    lines=$(grep -c '' "$work/unpacked/$text")
    windows_lines=$(grep -c $'\r$' "$work/unpacked/$text")
    [ "$lines" -gt 0 ] && [ "$lines" = "$windows_lines" ] || fail "$text has lines without Windows' line end"
done
diff <(tr -d '\r' <"$work/unpacked/LICENSE.txt") "$licence" >/dev/null || fail "LICENSE.txt is not the licence"
grep -qF "Version $version." "$work/unpacked/README.txt" || fail "README.txt does not name version $version"
echo PASS
