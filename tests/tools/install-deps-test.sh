#!/usr/bin/env bash
# tools/install-deps with stand-ins: each run has a PATH of its own with
# bash, a stand-in sudo, and stand-ins for one system's package manager and
# its package database, which record what they are asked.
# Usage: install-deps-test.sh <tools/install-deps>
set -euo pipefail
install_deps=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A stand-in that records its name and arguments, then does what the case says.
standin() {
    printf '#!/bin/sh\necho "${0##*/} $*" >> "%s/asked"\n%s\n' "$bin" "$2" > "$bin/$1"
    chmod +x "$bin/$1"
}

# Runs install-deps with its arguments on a PATH of the stand-ins given as
# "name=what it does" pairs; leaves its output in $output, its status in
# $status and what was asked in $asked.
run() {
    bin=$work/$1
    shift
    mkdir "$bin"
    ln -s "$(command -v bash)" "$bin/bash"
    standin sudo 'exec "$@"'
    while [ "$1" != -- ]; do
        standin "${1%%=*}" "${1#*=}"
        shift
    done
    shift
    status=0
    output=$(PATH=$bin "$install_deps" "$@" 2>&1) || status=$?
    asked=$(cat "$bin/asked" 2> /dev/null || true)
}

# Every package missing: the system's own manager is asked for the demo's
# packages under its own names, without a question.
run dnf-none dnf=true 'rpm=exit 1' -- demo
[ "$status" = 0 ] || fail "dnf: exit status $status: $output"
grep -qx 'dnf install -y cmake ninja-build gcc-c++ pkgconf-pkg-config qt6-qtbase-devel wayland-devel qt6-qtwayland dejavu-sans-fonts xterm' <<< "$asked" \
    || fail "dnf was not asked for Fedora's packages: $asked"

run pacman-none 'pacman=[ "$1" = -T ] && { shift; printf "%s\n" "$@"; exit 127; }; exit 0' -- demo
[ "$status" = 0 ] || fail "pacman: exit status $status: $output"
grep -qx 'pacman -S --needed --noconfirm cmake ninja gcc pkgconf qt6-base wayland qt6-wayland ttf-dejavu xterm' <<< "$asked" \
    || fail "pacman was not asked for Arch's packages: $asked"

run zypper-none zypper=true 'rpm=exit 1' -- demo
[ "$status" = 0 ] || fail "zypper: exit status $status: $output"
grep -qx 'zypper --non-interactive install cmake ninja gcc-c++ pkg-config qt6-widgets-devel wayland-devel qt6-wayland dejavu-fonts xterm' <<< "$asked" \
    || fail "zypper was not asked for openSUSE's packages: $asked"

# Some missing: only those.
run dnf-some dnf=true 'rpm=[ "$3" != xterm ]' -- demo
grep -qx 'dnf install -y xterm' <<< "$asked" || fail "dnf was not asked for xterm alone: $asked"

# Nothing missing: no package manager installs anything.
run dnf-all dnf=true rpm=true -- demo
[ "$status" = 0 ] && ! grep -q '^dnf' <<< "$asked" || fail "dnf called with everything installed: $asked"
run pacman-all pacman=true -- demo
[ "$status" = 0 ] && ! grep -q '^pacman -S' <<< "$asked" || fail "pacman installed with everything installed: $asked"

# No package manager it knows: what to install, and a failure.
run none -- demo
[ "$status" != 0 ] || fail "no failure without a package manager"
grep -q 'apt, dnf, pacman and zypper' <<< "$output" && grep -q 'Qt 6.4' <<< "$output" \
    || fail "without a package manager it does not say what to install: $output"

# The tests' packages are Debian's.
run dnf-test dnf=true 'rpm=exit 1' -- test
[ "$status" != 0 ] && [ -z "$asked" ] || fail "the tests' packages were asked of dnf: $asked"
grep -q 'Debian' <<< "$output" || fail "it does not say that the tests need Debian: $output"

# The Windows download's packages, and no test tool among them.
run apt-windows apt-get=true 'dpkg-query=exit 1' env=true -- windows
[ "$status" = 0 ] || fail "windows: exit status $status: $output"
windows_packages='cmake ninja-build g++ g++-mingw-w64-x86-64-posix dpkg-dev'
grep -qx "env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $windows_packages" <<< "$asked" \
    || fail "apt-get was not asked for the Windows download's packages alone: $asked"
run dnf-windows dnf=true 'rpm=exit 1' -- windows
[ "$status" != 0 ] && [ -z "$asked" ] || fail "the Windows download's packages were asked of dnf: $asked"

[ "$failures" = 0 ] || exit 1
echo "install-deps asks each system's own package manager, and none when nothing is missing"
