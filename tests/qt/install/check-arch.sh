#!/usr/bin/env bash
# Builds the Arch package as its users do, makepkg in packaging/arch of a
# checkout, here a copy of the tree, as a user without root's powers, its
# check() included; with Debian's makepkg, which has none of Arch's packages
# to satisfy the dependencies with. Then checks that the package carries the
# project's version and holds what an installation holds.
# Usage: check-arch.sh <source folder> <build folder> <version>
set -euo pipefail
source=$1
build=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/package-files.sh"
# makepkg looks for pacman even when it is told not to check dependencies,
# and packs with bsdtar.
for tool in makepkg pacman bsdtar; do
    command -v "$tool" > /dev/null \
        || skip "no $tool: Debian's makepkg, pacman-package-manager and libarchive-tools packages bring them"
done

tree=$work/tree
snapshot "$source" "$tree"
# makepkg refuses to run as root: there the user nobody builds, in folders
# of its own, its compiler cache among them, as root's is root's alone.
as_user=()
if [ "$EUID" -eq 0 ]; then
    chown -R nobody: "$work"
    as_user=(runuser -u nobody --)
    if [ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
        export CCACHE_DIR=/var/cache/corvalen/makepkg-ccache
        install -d -o nobody -m 700 "$CCACHE_DIR"
    fi
fi
(cd "$tree/packaging/arch" && "${as_user[@]}" makepkg --nodeps --noconfirm) > "$work/makepkg.log" 2>&1 \
    || { cat "$work/makepkg.log"; fail "makepkg"; }
package=$(find "$tree/packaging/arch" -maxdepth 1 -name "corvalen-$version-*.pkg.tar*")
[ -n "$package" ] || fail "no corvalen-$version package made: $(ls "$tree/packaging/arch")"

# pacman reads the package's name and version from its .PKGINFO.
tar -xf "$package" -C "$work" .PKGINFO
grep -qx "pkgver = $version-[0-9]*" "$work/.PKGINFO" || fail "the package's version is not $version: $(cat "$work/.PKGINFO")"

# Besides pacman's own files, what an installation holds, and no more.
same_files "$build" <(tar -tf "$package" | grep -v -e '/$' -e '^\.' | sed 's,^,/,') "the Arch package"
echo "built and checked: $(basename "$package")"
