#!/usr/bin/env bash
# Builds the Debian package twice as a Debian maintainer would, with Debian's
# build flags (the package workflow), from two copies of the sources in
# folders of different names, one after the other, and checks that the two
# packages are the same byte for byte, that the program has Debian's
# hardening, and that lintian, pedantic, has nothing to say.
# Usage: check-reproducible.sh <source folder>
set -euo pipefail
source=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/package-files.sh"

# A shared compiler cache could hand the second build the first one's objects
# and hide a difference.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
umask 022

# One snapshot of the sources, uncommitted changes included, in both folders.
first=$work/first
second=$work/a-second-folder/with-a-longer-name
snapshot "$source" "$first"
mkdir -p "$second"
cp -a "$first/." "$second"

build() {
    (cd "$1" && cmake --workflow --preset package) > "$1.log" 2>&1 || { cat "$1.log"; fail "building in $1"; }
    find "$1/build-package" -maxdepth 1 -name 'corvalen_*.deb'
}

first=$(build "$first")
second=$(build "$second")
[ -n "$first" ] && [ -n "$second" ] || fail "no package made"
cmp "$first" "$second" || fail "two builds of the same sources differ"
echo "Reproducible: $(basename "$first"), $(sha256sum < "$first" | cut -c1-16)"

# Debian's hardening-check on the program as packaged: PIE, stack protector,
# read-only relocations and immediate binding. Not control-flow protection:
# Debian 13 and later compile with -fcf-protection, as this build does, but
# Debian's C library links its start files without the marking, so no program
# built on Debian has it (hardening-check finds it in neither its /usr/bin/ls
# nor here); newer hardening-checks (Debian 13 and later) report it a second
# time as branch protection, left out alike where it is known. Nor fortify,
# which finds no call left to check at run time (see the package's lintian
# override).
dpkg-deb --extract "$first" "$work/unpacked"
options=(--nocfprotection --nofortify)
grep -q -- --nobranchprotection <<< "$(hardening-check --help)" && options+=(--nobranchprotection)
report=$(hardening-check "${options[@]}" "$work/unpacked/usr/bin/corvalen" 2>&1) || fail "hardening-check: $report"
echo "$report"

# The AppStream metadata is left to check-install.sh (see check-package.sh).
report=$(lintian --pedantic --fail-on none "$first" 2>&1) || fail "lintian: $report"
notes=$(grep -E '^[EWIP]: ' <<< "$report" | grep -v ' appstream-metadata-validation-failed ' || true)
[ -z "$notes" ] || fail "lintian: $notes"
echo "$report"
