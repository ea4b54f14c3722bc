#!/usr/bin/env bash
# Makes the Debian package as a packager does (cpack -G DEB in the build
# folder) and checks that its dependencies came from the program's libraries,
# that it holds what an installation holds under one version, with Debian's
# own files and the licence in Debian's format, and that lintian finds
# nothing wrong with it.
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
# Qt's core library is libqt6core6t64 from Debian 13 and Ubuntu 24.04 on, since
# the move to a 64-bit time_t.
for library in libqt6widgets6 libqt6gui6 'libqt6core6(t64)?' 'libstdc\+\+6' libc6; do
    grep -qE "\b$library\b" <<< "$depends" || fail "$library missing from Depends: $depends"
done

contents=$(dpkg-deb --contents "$package" | awk '{print $6}')
for file in ./usr/bin/corvalen ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
            ./usr/share/icons/hicolor/256x256/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg \
            ./usr/share/man/man1/corvalen.1.gz ./usr/share/doc/corvalen/copyright ./usr/share/doc/corvalen/changelog.gz \
            ./usr/share/lintian/overrides/corvalen; do
    grep -qx "$file" <<< "$contents" || fail "$file missing from the package"
done

# One version throughout: the package's, the metadata's latest release and
# the changelog's latest entry, so that a new version comes with its entry.
version=$(dpkg-deb --field "$package" Version)
unpacked=$output/unpacked
dpkg-deb --extract "$package" "$unpacked"
grep -q "<release version=\"$version\"" "$unpacked/usr/share/metainfo/$id.metainfo.xml" \
    || fail "the metadata has no release $version"
gunzip -c "$unpacked/usr/share/doc/corvalen/changelog.gz" > "$output/changelog"
logged=$(dpkg-parsechangelog -l "$output/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the changelog's latest entry is $logged, the package $version"

# The licence in Debian's copyright format: the holder and the permission
# text of LICENSE, each line indented by a space and an empty one a dot.
licence=$(dirname "$0")/../../../LICENSE
copyright=$unpacked/usr/share/doc/corvalen/copyright
holder=$(sed -n 's/^Copyright (c) //p' "$licence")
grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file does not name $holder"
diff <(sed -n '/^Permission/,$p' "$licence") \
     <(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
    || fail "the licence text in the copyright file is not that of LICENSE"
[ ! -e "$unpacked/usr/share/licenses" ] || fail "the package holds a licence besides its copyright file"

# As Debian's archive checks packages: no error and no warning. Information
# tags, such as hardening hints, may stay. The AppStream metadata is left to
# check-install.sh, which knows the one note that may stand while the project
# has no home page.
# Debian 12's lintian has no such tag to suppress: its report is filtered.
report=$(lintian --fail-on none "$package" 2>&1) || fail "lintian: $report"
notes=$(grep -E '^[EW]: ' <<< "$report" | grep -v ' appstream-metadata-validation-failed ' || true)
[ -z "$notes" ] || fail "lintian: $notes"
echo "$report"
