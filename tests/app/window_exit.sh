#!/bin/sh
# Windowed runs end cleanly however they end: after --frames, by SIGTERM and by SIGINT (status 0 each),
# under SDL's offscreen video driver; without any display the program says so and exits 1.
# usage: window_exit.sh FOAMRUN
set -u
foamrun=$1
save=$(mktemp -d /tmp/foam-window-XXXXXX)
trap 'rm -rf "$save"' EXIT
fail=0
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

"$foamrun" --scene Game --frames 30 --save-dir "$save" 2>"$save/err"
status=$?
if [ $status -ne 0 ]; then echo "window closed after 30 frames: status $status"; cat "$save/err"; fail=1; fi

for sig in TERM INT; do
    # A background job of a script starts with SIGINT ignored: give it back its default first.
    python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
        "$foamrun" --scene Game --save-dir "$save" 2>"$save/err" &
    pid=$!
    sleep 3
    kill -$sig $pid
    wait $pid
    status=$?
    if [ $status -ne 0 ]; then echo "window ended by SIG$sig: status $status"; cat "$save/err"; fail=1; fi
done

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$foamrun" --frames 5 --save-dir "$save" 2>"$save/err"
status=$?
if [ $status -ne 1 ] || ! grep -q -- "--headless" "$save/err"; then
    echo "no display: expected status 1 and a hint at --headless, got $status:"; cat "$save/err"; fail=1
fi
exit $fail
