#!/bin/sh
# Stands in for the M1 emulator in the demo folder: it plays nothing, but
# prints which game and song it was asked for, then waits for CTRL-C as the
# emulator does.
echo "M1 stand-in, no sound: song $2 of game $1."
echo "Press CTRL-C to stop."
while :; do
    sleep 1
done
