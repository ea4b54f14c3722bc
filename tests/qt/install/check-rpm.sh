#!/usr/bin/env bash
# Builds the RPM from packaging/rpm/corvalen.spec as Fedora's and openSUSE's
# build services do, from a source archive of the tree, with Debian's rpmbuild
# and Fedora's CMake macros, its %check included; then checks that the RPM spec
# and its changelog carry the project's version, that rpmlint finds no error
# in either, that the package holds what an installation holds, and that it
# installs into a root of its own and leaves nothing there once removed.
# Usage: check-rpm.sh <source folder> <build folder> <version>
set -euo pipefail
source=$1
build=$2
version=$3
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/package-files.sh"

for tool in rpmbuild rpmlint; do
    command -v "$tool" > /dev/null || skip "no $tool: Debian's rpm and rpmlint packages bring them"
done
specfile=$source/packaging/rpm/corvalen.spec

# The archive that git archive --prefix makes, of the tree as it is now.
snapshot "$source" "$work/corvalen-$version"
tar -czf "$work/corvalen-$version.tar.gz" -C "$work" "corvalen-$version"
# Debian's rpmbuild has neither Fedora's build dependencies nor its macros.
rpmbuild -bb --nodeps --load "$here/fedora.macros" \
    --define "_topdir $work/rpmbuild" --define "_sourcedir $work" \
    "$specfile" > "$work/rpmbuild.log" 2>&1 || { cat "$work/rpmbuild.log"; fail "rpmbuild"; }
package=$(find "$work/rpmbuild/RPMS" -name "corvalen-$version-*.rpm")
[ -n "$package" ] || fail "no corvalen-$version RPM made: $(find "$work/rpmbuild/RPMS" -type f)"

# The changelog's latest entry is this version's.
release=$(rpm -qp --queryformat '%{VERSION}-%{RELEASE}' "$package")
latest=$(rpm -qp --changelog "$package" | head -n 1)
[[ $latest == *" - $release" ]] || fail "the changelog's latest entry is not $release: $latest"

# No error in either. Debian's rpmlint also wants what Fedora's does not ask
# for: a signature, a Packager and a Group.
report=$(rpmlint "$specfile" "$package" 2>&1) || true
errors=$(grep -E '\bE: ' <<< "$report" | grep -vE ' E: (no-signature|no-packager-tag|no-group-tag|non-standard-group)\b' || true)
[ -z "$errors" ] || fail "rpmlint: $errors"
echo "$report"

# What an installation holds, and no more, besides the links from the
# program's build id to it that rpmbuild adds, as Fedora's does.
same_files "$build" <(rpm -qp --queryformat '[%{FILEMODES:perms} %{FILENAMES}\n]' "$package" \
    | sed -n 's/^[^d][^ ]* //p' | grep -v '^/usr/lib/\.build-id/') "the RPM"

# Installed into a root of its own, as rpm checks it, and removed from it:
# only the database and folders that other packages own stay.
root=$work/root
rpm --root "$root" --nodeps --install "$package"
report=$(rpm --root "$root" --verify --nodeps corvalen 2>&1) || fail "rpm --verify: $report"
rpm --root "$root" --nodeps --erase corvalen
database=$(rpm --root "$root" --eval '%{_dbpath}')
left=$(cd "$root" && find . ! -path ".$database*" \( ! -type d -o -iname '*corvalen*' \))
[ -z "$left" ] || fail "left after removal: $left"
echo "built, checked, installed and removed: $(basename "$package")"
