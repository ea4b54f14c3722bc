#!/usr/bin/env bash
# Drives corvalen.exe under Wine with key presses, in an X server of its own:
#   corvalen-e2e.sh <case> <corvalen.exe> <stand-in m1.exe> <wine-run> <wine prefix>
# Cases:
#   launch          all files there: game 2, song entry 9, Launch M1 starts "m1.exe 2 9"
#   missing-archive game 2's archive missing: choosing it brings up "Missing ROM file"
#   missing-m1      no m1.exe: "Missing essential file", no window, exit status 1
#   m1-gone         m1.exe deleted after start-up: Launch M1 brings up "Cannot start M1"
set -uo pipefail

case_name=$1
corvalen=$2
standin=$3
wine_run=$4
prefix=$5

work=$(mktemp -d)
folder=$work/folder
mkdir "$folder"
xvfb_pid=
app_pid=

fail() {
    echo "FAIL ($case_name): $*" >&2
    for log in "$work"/app.out "$work"/app.err; do
        [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}

cleanup() {
    # The launcher and Wine run in a process group of their own.
    [ -n "$app_pid" ] && kill -- -"$app_pid" 2>/dev/null
    WINEPREFIX=$prefix timeout 30 wineserver -w 2>/dev/null
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 30 s for a top-level window with exactly this title and
# prints its X id.
await_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}

# Presses keys in the window. There is no window manager to activate it, and
# Wine takes no keys before it is active: a click on its caption does that,
# as a user's would.
press() {
    local window=$1
    shift
    xdotool mousemove --window "$window" 40 6 click 1
    sleep 0.3
    xdotool key --delay 150 "$@"
}

# Closes the launcher with Alt+F4. A console window that the emulator's
# start opened and closed can take the activation away again just after
# the click, so the keys are pressed again until the launcher has ended.
close_launcher() {
    for _ in 1 2 3 4 5; do
        press "$1" alt+F4
        for _ in $(seq 20); do
            kill -0 "$app_pid" 2>/dev/null || return 0
            sleep 0.1
        done
    done
}

# Waits for the launcher to end and returns its exit status.
await_end() {
    local waited=0
    while kill -0 "$app_pid" 2>/dev/null && [ $waited -lt 300 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the launcher did not end"
    wait "$app_pid"
    local status=$?
    app_pid=
    return $status
}

cp "$corvalen" "$folder/corvalen.exe"
: >"$folder/libz.dll"
for archive in vrracin.zip vf.zip DaytonaUSA_Soundroms.zip VirtuaCop.zip; do
    : >"$folder/$archive"
done
case $case_name in
    launch | m1-gone) cp "$standin" "$folder/m1.exe" ;;
    missing-archive) cp "$standin" "$folder/m1.exe"; rm "$folder/DaytonaUSA_Soundroms.zip" ;;
    missing-m1) ;;
    *) fail "unknown case" ;;
esac

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

cd "$folder"
WINE_RUN_DISPLAY=current WINE_RUN_TIMEOUT=90 setsid "$wine_run" "$prefix" corvalen.exe >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

case $case_name in
    launch)
        window=$(await_window "Corvalen 0.5 r2")
        [ -n "$window" ] || fail "the launcher window did not appear"
        # Game list: down to game 2; song list: down to entry 9; the button.
        press "$window" Down Down Tab Down Down Down Down Down Down Down Down Tab space
        for _ in $(seq 300); do
            [ -s "$folder/m1-args.txt" ] && break
            sleep 0.1
        done
        recorded=$(cat "$folder/m1-args.txt" 2>/dev/null)
        [ "$recorded" = "2 9" ] || fail "m1.exe was started with '$recorded', not '2 9'"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    missing-archive)
        window=$(await_window "Corvalen 0.5 r2")
        [ -n "$window" ] || fail "the launcher window did not appear"
        press "$window" Down Down
        box=$(await_window "Missing ROM file")
        [ -n "$box" ] || fail "no Missing ROM file message"
        press "$box" Return
        for _ in $(seq 100); do
            xdotool search --onlyvisible --name "^Missing ROM file\$" >/dev/null 2>&1 || break
            sleep 0.1
        done
        xdotool search --onlyvisible --name "^Missing ROM file\$" >/dev/null 2>&1 && fail "the message stayed open"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    missing-m1)
        box=$(await_window "Missing essential file")
        [ -n "$box" ] || fail "no Missing essential file message"
        xdotool search --onlyvisible --name "^Corvalen 0.5 r2\$" >/dev/null 2>&1 && fail "the launcher window opened"
        press "$box" Return
        await_end
        status=$?
        [ $status -eq 1 ] || fail "the launcher ended with status $status, not 1"
        xdotool search --onlyvisible --name "^Corvalen 0.5 r2\$" >/dev/null 2>&1 && fail "the launcher window opened"
        [ -e "$folder/m1-args.txt" ] && fail "something was started"
        ;;
    m1-gone)
        window=$(await_window "Corvalen 0.5 r2")
        [ -n "$window" ] || fail "the launcher window did not appear"
        rm "$folder/m1.exe"
        # From the game list past the song list to the button.
        press "$window" Tab Tab space
        box=$(await_window "Cannot start M1")
        [ -n "$box" ] || fail "no Cannot start M1 message"
        press "$box" Return
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
esac
echo "PASS ($case_name)"
