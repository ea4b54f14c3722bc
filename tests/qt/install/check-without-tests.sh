#!/usr/bin/env bash
# Configures and builds the sources as a user or a packager of any
# distribution does, without the tests, and checks that nothing looked for
# what only the tests and the benchmark need: X11's library and headers.
# Usage: check-without-tests.sh <source folder>
set -euo pipefail
source=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/package-files.sh"
build=$work/build
mkdir "$build"
snapshot "$source" "$work/tree"

cmake -S "$work/tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; fail "configuring"; }
# FindX11 leaves its findings in the cache, found or not.
x11=$(grep '^X11_' "$build/CMakeCache.txt" || true)
[ -z "$x11" ] || fail "X11 was looked for: $x11"
cmake --build "$build" > "$build/build.log" 2>&1 || { cat "$build/build.log"; fail "building"; }
[ -x "$build/corvalen" ] || fail "no corvalen built"
[ ! -e "$build/bench" ] || fail "the benchmark was built"
echo "built without the tests, X11 or the benchmark"
