#!/bin/sh
# Stands in for the M1 emulator in the demo folder: says which game and song
# it was asked to play, then waits for CTRL-C as the emulator does.
echo "M1 stand-in: playing song $2 of game $1."
echo "Press CTRL-C to stop."
while :; do
    sleep 1
done
