#!/bin/sh
# Stands in for the M1 emulator in the demo folder, laid out as M1's own: it
# plays nothing, but takes a game by its short name, as M1 does, knows no
# game without m1.xml in its folder, says which song it starts, and waits
# for CTRL-C.
game=$(printf '%s' "$1" | tr 'A-Z' 'a-z')
case $game in
    vr | vf | daytona | vcop) [ -f m1.xml ] || game= ;;
    *) game= ;;
esac
if [ -z "$game" ]; then
    echo "Unknown/unsupported game $1"
    exit 255
fi
if [ ! -f "roms/$game.zip" ]; then
    echo "ROMs are missing"
    exit 255
fi
echo "M1 stand-in, no sound: game $game."
echo "Starting song #$2"
echo "Press CTRL-C to stop."
while :; do
    sleep 1
done
