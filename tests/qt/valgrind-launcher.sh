#!/usr/bin/env bash
# Runs the real launcher under valgrind's leak checker on an X server of its
# own, twice: a start-up that ends at the missing-file message (dismissed with
# Enter), and a normal start with all six files that is then closed the way a
# window manager closes it. Fails on any memory error and on any definite leak
# that the toolkit's suppressions do not cover.
#
# usage: valgrind-launcher.sh CORVALEN CLOSE_WINDOW SUPPRESSIONS WINDOW_CAPTION
set -euo pipefail

corvalen=$(realpath "$1")
close_window=$(realpath "$2")
suppressions=$(realpath "$3")
caption=$4

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server writes its display number once it accepts connections.
"$(dirname "$0")/../../tools/start-xvfb" > "$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM

# Waits for the launcher's window of that title and prints its id.
window_named() {
    timeout 120 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
}

# Runs the launcher under valgrind in folder $1, with the action $2 driving it,
# and checks that it ends with status $3 and a clean report.
check() {
    local folder=$1 action=$2 status=$3 log="$work/$(basename "$1").log" code=0
    (cd "$folder" && exec valgrind --leak-check=full --show-leak-kinds=definite \
        --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=40 \
        --child-silent-after-fork=yes --suppressions="$suppressions" --log-file="$log" "$corvalen") &
    local pid=$!
    "$action" || { kill "$pid"; wait "$pid" || true; cat "$log"; return 1; }
    wait "$pid" || code=$?
    if [ "$code" -ne "$status" ]; then
        echo "--- $(basename "$folder"): exit status $code, expected $status"
        cat "$log"
        return 1
    fi
    grep -E 'definitely lost|ERROR SUMMARY' "$log" | sed "s/^/$(basename "$folder"): /"
}

dismiss_message() {
    local id
    id=$(window_named "Missing essential file")
    [ -n "$id" ] || { echo "no message box appeared"; return 1; }
    xdotool windowfocus --sync "$id" key Return
}

close_launcher() {
    local id
    id=$(window_named "$caption")
    [ -n "$id" ] || { echo "the launcher's window did not appear"; return 1; }
    # Leave it idle a moment, as a user would look at it.
    sleep 1
    "$close_window" "$id"
}

mkdir "$work/missing-m1" "$work/all-files"
touch "$work/missing-m1/libz.dll"
for file in m1.exe libz.dll vrracin.zip vf.zip DaytonaUSA_Soundroms.zip VirtuaCop.zip; do
    touch "$work/all-files/$file"
done

check "$work/missing-m1" dismiss_message 1
check "$work/all-files" close_launcher 0
