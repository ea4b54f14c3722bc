#!/usr/bin/env bash
# Checks that a program file comes out the same from every build of the
# same sources: no link time in its PE header, and no path of the source or
# build folder, as 8-bit or UTF-16 text, anywhere in it.
#   reproducible.sh <program.exe> <folder>...
set -uo pipefail

program=$1
shift
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The PE header starts where the 32-bit value at 0x3C says; its time stamp
# follows the signature and two 16-bit fields.
header=$(od -An -t u4 -j 60 -N 4 "$program" | tr -d ' ')
stamp=$(od -An -t u4 -j $((header + 8)) -N 4 "$program" | tr -d ' ')
[ "$stamp" = 0 ] || fail "the PE header holds the time stamp $stamp"

for folder in "$@"; do
    grep -qaF "$folder" "$program" && fail "$program holds the path $folder"
    wide=$(printf '%s' "$folder" | iconv -t UTF-16LE | od -An -v -t x1 | tr -d ' \n')
    od -An -v -t x1 "$program" | tr -d ' \n' | grep -qE "^(..)*$wide" && fail "$program holds the path $folder in UTF-16"
done
echo PASS
