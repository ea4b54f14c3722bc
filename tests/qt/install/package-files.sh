# What the checks of the packages share; sourced, with "$work" their
# temporary folder.

# A compiler cache, if one is set, finds a check's compilations again in the
# next run's folder, as paths inside it are hashed relative to the build's.
export CCACHE_BASEDIR=$work

fail() { echo "FAIL: $*" >&2; exit 1; }
# CTest reports this status as a skip (SKIP_RETURN_CODE).
skip() { echo "SKIPPED: $*"; exit 77; }

# Copies the tree as it is now, uncommitted changes included and nothing that
# git ignores, into a new folder: snapshot <source folder> <folder>.
snapshot() {
    mkdir -p "$2"
    git -C "$1" ls-files -z --cached --others --exclude-standard \
        | (cd "$1" && tar --null -T - -cf -) | tar -xf - -C "$2"
}

# Fails unless a package holds the files, not folders, that the build folder
# installs into /usr, each named from the root, one a line in the list given:
# same_files <build folder> <list> <the package's name>.
same_files() {
    local destdir=$work/installed
    DESTDIR=$destdir cmake --install "$1" --prefix /usr > /dev/null
    diff <(cd "$destdir" && find . ! -type d | sed 's/^\.//' | sort) <(sort "$2") \
        || fail "$3 does not hold what cmake --install installs (<: installed only, >: packaged only)"
}
