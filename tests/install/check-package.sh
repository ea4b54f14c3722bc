#!/usr/bin/env bash
# Makes the Debian package as a packager does (cpack -G DEB in the build
# folder) and checks that its dependencies came from the program's libraries
# and that it holds what an installation holds.
# Usage: check-package.sh <build folder> <application id>
set -euo pipefail
build=$1
id=$2

output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$output" > "$output/cpack.log") || { cat "$output/cpack.log"; fail "cpack"; }
package=$(find "$output" -maxdepth 1 -name 'corvalen_*.deb')
[ -n "$package" ] || fail "no package made"

depends=$(dpkg-deb --field "$package" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps names the Qt and C++ runtime libraries the program links.
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
    grep -q "\b$library\b" <<< "$depends" || fail "$library missing from Depends: $depends"
done

contents=$(dpkg-deb --contents "$package" | awk '{print $6}')
for file in ./usr/bin/corvalen ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
            ./usr/share/icons/hicolor/256x256/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg; do
    grep -qx "$file" <<< "$contents" || fail "$file missing from the package"
done
