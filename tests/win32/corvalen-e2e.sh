#!/usr/bin/env bash
# Drives corvalen.exe under Wine with key presses and clicks, in an X server
# of its own:
#   corvalen-e2e.sh <case> <window title> <corvalen.exe> <stand-in m1.exe> <stand-in for the M1 with m1.xml>
#                   <wine-run> <wine prefix>
# Cases:
#   launch          all files there: game 2, song entry 9, Launch M1 starts "m1.exe 2 9"
#   missing-archive game 2's archive missing: choosing it brings up "Missing ROM file",
#                   owned by the launcher, over it and in front of it; after OK the
#                   arrow keys work at once, and Enter launches game 3
#   open-list       game 1's archive missing: in the opened game list, Down Down Return
#                   passes game 1 without a message and chooses game 2
#   named-m1        the M1 with m1.xml, its archives in roms, and no libz.dll anywhere:
#                   Launch M1 starts "m1.exe vr 1", which finds its archive
#   missing-m1      no m1.exe: "Missing essential file", no window, exit status 1
#   m1-gone         m1.exe deleted after start-up: Launch M1 brings up "Cannot start M1";
#                   while it is open, with m1.exe back, clicks and keys on the launcher
#                   choose and start nothing, and the message stays in front; after OK,
#                   Enter on the button launches
#   focus           after a click elsewhere and back the arrow keys work at once; Enter
#                   on a clicked button launches
set -uo pipefail

case_name=$1
title=$2
corvalen=$3
standin=$4
named_standin=$5
wine_run=$6
prefix=$7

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
    WINEPREFIX=$prefix timeout 30 "$(dirname "$wine_run")/wineserver" -w 2>/dev/null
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

# Waits up to 10 s for the window with exactly this title to go; fails if it stays.
await_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the message \"$1\" stayed open"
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

# Checks that the message box belongs to the launcher's window: X knows it
# as transient for it, and it lies over it and above it.
expect_owned_box() {
    local box=$1 window=$2 X Y WIDTH HEIGHT
    xprop -id "$box" WM_TRANSIENT_FOR | grep -q "# $(printf '0x%x' "$window")\$" \
        || fail "the message is not transient for the launcher: $(xprop -id "$box" WM_TRANSIENT_FOR)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
    eval "$(xdotool getwindowgeometry --shell "$box")"
    local middle_x=$((X + WIDTH / 2)) middle_y=$((Y + HEIGHT / 2))
    [ $middle_x -ge $left ] && [ $middle_x -lt $right ] && [ $middle_y -ge $top ] && [ $middle_y -lt $bottom ] \
        || fail "the message lies at $middle_x,$middle_y, off the launcher ($left,$top to $right,$bottom)"
    local stack
    stack=$(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}')
    local below above
    below=$(grep -nx "$(printf '0x%x' "$window")" <<<"$stack" | cut -d: -f1)
    above=$(grep -nx "$(printf '0x%x' "$box")" <<<"$stack" | cut -d: -f1)
    # The root's children, top to bottom.
    [ -n "$below" ] && [ -n "$above" ] && [ "$above" -lt "$below" ] || fail "the message is not in front of the launcher"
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
if [ "$case_name" = named-m1 ]; then
    cp "$named_standin" "$folder/m1.exe"
    mkdir "$folder/roms"
    : >"$folder/m1.xml"
    for archive in vr.zip vf.zip daytona.zip vcop.zip; do
        : >"$folder/roms/$archive"
    done
else
    : >"$folder/libz.dll"
    for archive in vrracin.zip vf.zip DaytonaUSA_Soundroms.zip VirtuaCop.zip; do
        : >"$folder/$archive"
    done
fi
case $case_name in
    named-m1) ;;
    launch | m1-gone | focus) cp "$standin" "$folder/m1.exe" ;;
    missing-archive) cp "$standin" "$folder/m1.exe"; rm "$folder/DaytonaUSA_Soundroms.zip" ;;
    open-list) cp "$standin" "$folder/m1.exe"; rm "$folder/vf.zip" ;;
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

cd "$folder"
WINE_RUN_DISPLAY=current WINE_RUN_TIMEOUT=90 setsid "$wine_run" "$prefix" "$folder/corvalen.exe" \
    >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

case $case_name in
    launch)
        window=$(await_window "$title")
        [ -n "$window" ] || fail "the launcher window did not appear"
        # Game list: down to game 2; song list: down to entry 9; the button.
        press "$window" Down Down Tab Down Down Down Down Down Down Down Down Tab space
        expect_started "2 9"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    missing-archive)
        window=$(await_window "$title")
        [ -n "$window" ] || fail "the launcher window did not appear"
        # Away from the middle of the screen, by its caption, so that the
        # message shows whether it opens over the launcher.
        xdotool mousemove --window "$window" 60 6 mousedown 1 sleep 0.2 mousemove_relative --sync -- -300 -200 \
            sleep 0.2 mouseup 1
        sleep 0.5
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$X" -lt 300 ] || fail "the launcher did not move away from the middle"
        press "$window" Down Down
        box=$(await_window "Missing ROM file")
        [ -n "$box" ] || fail "no Missing ROM file message"
        expect_owned_box "$box" "$window"
        press "$box" Return
        await_gone "Missing ROM file"
        # The launcher is active again with the focus in the game list: no
        # click first. Game 3; past the song list to the button; Enter.
        xdotool key --delay 150 Down Tab Tab Return
        expect_started "3 1"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    named-m1)
        window=$(await_window "$title")
        [ -n "$window" ] || fail "the launcher window did not appear"
        # From the game list, on game 0 and song entry 1, past the song list to the button.
        press "$window" Tab Tab space
        for _ in $(seq 300); do
            record=$(ls "$folder"/m1-record-*.txt 2>/dev/null | head -n1)
            [ -n "$record" ] && break
            sleep 0.1
        done
        [ -n "$record" ] || fail "m1.exe was not started"
        grep -qx 'args: vr 1' "$record" || fail "m1.exe was started as: $(cat "$record")"
        grep -qx 'said: Starting song #1' "$record" || fail "m1.exe did not find its archive: $(cat "$record")"
        [ -z "$(find "$folder" "$prefix/drive_c" -iname libz.dll 2>/dev/null)" ] || fail "a libz.dll was found"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    missing-m1)
        box=$(await_window "Missing essential file")
        [ -n "$box" ] || fail "no Missing essential file message"
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && fail "the launcher window opened"
        press "$box" Return
        await_end
        status=$?
        [ $status -eq 1 ] || fail "the launcher ended with status $status, not 1"
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && fail "the launcher window opened"
        [ -e "$folder/m1-args.txt" ] && fail "something was started"
        ;;
    m1-gone)
        window=$(await_window "$title")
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
        # Wine turns the clicks away from the disabled launcher in its own time.
        for _ in $(seq 50); do
            [ "$(xdotool getwindowfocus)" = "$box" ] && break
            sleep 0.1
        done
        focused=$(xdotool getwindowfocus)
        [ "$focused" = "$box" ] || fail "the message lost the keyboard to $focused ($(xdotool getwindowname "$focused"))"
        expect_owned_box "$box" "$window"
        xdotool key Return
        # Back to the button, which still has the focus: Enter presses it.
        xdotool key --delay 300 Return
        expect_started "0 1"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    open-list)
        window=$(await_window "$title")
        [ -n "$window" ] || fail "the launcher window did not appear"
        # Alt+Down opens the list; the arrows pass game 1, Enter chooses game 2.
        press "$window" alt+Down Down Down Return
        sleep 1
        xdotool search --onlyvisible --name "^Missing ROM file\$" >/dev/null 2>&1 && fail "walking past game 1 chose it"
        xdotool key --delay 150 Tab Tab space
        expect_started "2 1"
        close_launcher "$window"
        await_end || fail "the launcher ended with status $?, not 0"
        ;;
    focus)
        window=$(await_window "$title")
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
esac
echo "PASS ($case_name)"
