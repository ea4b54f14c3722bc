#!/usr/bin/env bash
# Drives corvalen.exe under Wine with key presses and clicks, in an X server
# of its own:
#   corvalen-e2e.sh <case> <corvalen.exe> <stand-in m1.exe> <wine-run> <wine prefix>
# Cases:
#   launch          all files there: game 2, song entry 9, Launch M1 starts "m1.exe 2 9"
#   missing-archive game 2's archive missing: choosing it brings up "Missing ROM file";
#                   after OK the arrow keys work at once, and Enter launches game 3
#   missing-m1      no m1.exe: "Missing essential file", no window, exit status 1
#   m1-gone         m1.exe deleted after start-up: Launch M1 brings up "Cannot start M1";
#                   while it is open, with m1.exe back, clicks and keys on the launcher
#                   choose and start nothing; after OK, Enter on the button launches
#   focus           after a click elsewhere and back the arrow keys work at once; Enter
#                   on a clicked button launches
#   deep-folder     everything in a folder whose name has 200 characters, the launcher
#                   started from another folder: game 3 launches, in that folder
#   non-ascii-folder the same in a folder named "Музыка 音楽"
set -uo pipefail

case_name=$1
corvalen=$2
standin=$3
wine_run=$4
prefix=$5

work=$(mktemp -d)
case $case_name in
    deep-folder) folder=$work/$(printf 'deep-%.0s' $(seq 40)) ;;
    non-ascii-folder) folder="$work/Музыка 音楽" ;;
    *) folder=$work/folder ;;
esac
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

# Clicks a control of the window, given in pixels of its client area at
# 96 DPI; the caption and border lie above and left of it.
click_at() {
    xdotool mousemove --window "$1" $(($2 + 3)) $(($3 + 20)) click 1
    sleep 0.3
}

# Waits for the stand-in to record its start, and checks its arguments.
expect_started() {
    for _ in $(seq 300); do
        [ "$(wc -l <"$folder/m1-args.txt" 2>/dev/null)" -ge "$(printf '%s\n' "$1" | wc -l)" ] && break
        sleep 0.1
    done
    recorded=$(cat "$folder/m1-args.txt" 2>/dev/null)
    [ "$recorded" = "$1" ] || fail "m1.exe was started with '$recorded', not '$1'"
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
    launch | m1-gone | focus | deep-folder | non-ascii-folder) cp "$standin" "$folder/m1.exe" ;;
    missing-archive) cp "$standin" "$folder/m1.exe"; rm "$folder/DaytonaUSA_Soundroms.zip" ;;
    missing-m1) ;;
    *) fail "unknown case" ;;
esac

"$(dirname "$0")/../../tools/start-xvfb" >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

# The folder cases start the launcher from another folder, as a shortcut
# whose "Start in" is elsewhere does.
case $case_name in
    deep-folder | non-ascii-folder) cd "$work" ;;
    *) cd "$folder" ;;
esac
WINE_RUN_DISPLAY=current WINE_RUN_TIMEOUT=90 setsid "$wine_run" "$prefix" "$folder/corvalen.exe" \
    >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

case $case_name in
    launch)
        window=$(await_window "Corvalen 0.5 r2")
        [ -n "$window" ] || fail "the launcher window did not appear"
        # Game list: down to game 2; song list: down to entry 9; the button.
        press "$window" Down Down Tab Down Down Down Down Down Down Down Down Tab space
        expect_started "2 9"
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
        # The launcher is active again with the focus in the game list: no
        # click first. Game 3; past the song list to the button; Enter.
        xdotool key --delay 150 Down Tab Tab Return
        expect_started "3 1"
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
        # Game 2's archive missing: a choice of it would bring up a message.
        rm "$folder/DaytonaUSA_Soundroms.zip"
        # From the game list past the song list to the button.
        press "$window" Tab Tab space
        box=$(await_window "Cannot start M1")
        [ -n "$box" ] || fail "no Cannot start M1 message"
        # While the message is open, the launcher takes nothing: a click on
        # Launch M1, a click in the game list and the arrow keys choose and
        # start nothing, and the message keeps the keyboard.
        cp "$standin" "$folder/m1.exe"
        click_at "$window" 88 232
        click_at "$window" 88 42
        xdotool key --delay 150 Down Down
        sleep 1
        [ -e "$folder/m1-args.txt" ] && fail "m1.exe was started while the message was open"
        xdotool search --onlyvisible --name "^Missing ROM file\$" >/dev/null 2>&1 && fail "another game was chosen"
        [ "$(xdotool getwindowfocus)" = "$box" ] || fail "the message lost the keyboard"
        xdotool key Return
        # Back to the button, which still has the focus: Enter presses it.
        xdotool key --delay 300 Return
        expect_started "0 1"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    focus)
        window=$(await_window "Corvalen 0.5 r2")
        [ -n "$window" ] || fail "the launcher window did not appear"
        # To the song list; then a click in another program's window, and
        # back on the launcher's caption: the song list has the focus again.
        press "$window" Tab
        xmessage -title elsewhere -geometry +600+500 elsewhere >/dev/null 2>&1 &
        other_pid=$!
        other=$(await_window elsewhere)
        xdotool mousemove --window "$other" 10 10 click 1 windowfocus --sync "$other"
        sleep 0.5
        press "$window" Down
        kill "$other_pid"
        # A click on Launch M1 launches the song chosen by that Down key;
        # the console window opens and closes; back on the launcher, Enter
        # on the clicked button launches it again.
        click_at "$window" 88 232
        expect_started "0 2"
        press "$window" Return
        expect_started "0 2
0 2"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    deep-folder | non-ascii-folder)
        window=$(await_window "Corvalen 0.5 r2")
        [ -n "$window" ] || fail "the launcher window did not appear (m1.exe not found?)"
        # Game 3, whose archive is there: no message, and the button launches.
        press "$window" Down Down Down Tab Tab space
        expect_started "3 1"
        xdotool search --onlyvisible --name "^Missing ROM file\$" >/dev/null 2>&1 && fail "an archive was missing"
        # The emulator ran in its own folder, not in the launcher's working directory.
        [ "$(cat "$folder/m1-folder.txt")" = "Z:${folder//\//\\}" ] || fail "M1 ran in $(cat "$folder/m1-folder.txt")"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
esac
echo "PASS ($case_name)"
