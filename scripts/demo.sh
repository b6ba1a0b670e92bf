#!/usr/bin/env bash
# Starts the stand-in key service and device server on loopback with their
# sample scenarios, points both consoles at them and runs the consoles. With
# no display it runs them under Xvfb and saves screenshots instead.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$ROOT/build/bin"
RUN="$ROOT/demo-run"
mkdir -p "$RUN/trelvik" "$RUN/screenshots"
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Both stand-ins take port 0 as "any free port" and print the ports they got
# on a ready line, which this waits for in their log: ready_port LOG NAME.
ready_port() {
    local line
    for _ in $(seq 50); do
        line=$(grep -m 1 '^ready ' "$1" || true)
        if [ -n "$line" ]; then
            sed -n "s/.*\b$2=\([0-9]*\).*/\1/p" <<<"$line"
            return 0
        fi
        sleep 0.1
    done
    echo "no ready line in $1" >&2
    return 1
}

have() { [ -x "$BIN/$1" ]; }

if have keyservice-sim; then
    "$BIN/keyservice-sim" --scenario "$ROOT/peers/keyservice/scenarios/demo.ini" \
        --bind 127.0.0.1 --port 0 >"$RUN/keyservice-sim.log" 2>&1 &
    PIDS+=($!)
    KS_TCP=$(ready_port "$RUN/keyservice-sim.log" tcp)
    KS_UDP=$(ready_port "$RUN/keyservice-sim.log" udp)
    # The console reads clicfg.ini beside its executable.
    printf '[Common]\r\nTimeOut=2\r\nSearchFlag=1\r\n[TCPUDP]\r\nbUsedTCP=1\r\nbUsedUDP=0\r\nTcpPort=%s\r\nUdpPort=%s\r\nSearchList=127.0.0.1\r\n' \
        "$KS_TCP" "$KS_UDP" >"$BIN/clicfg.ini"
    echo "keyservice-sim listens on 127.0.0.1 (TCP $KS_TCP, UDP $KS_UDP; log: $RUN/keyservice-sim.log)"
else
    echo "keyservice-sim is not built yet: KestrinManager has nothing to connect to."
fi

if have deviceserver-sim; then
    "$BIN/deviceserver-sim" --scenario "$ROOT/peers/deviceserver/scenarios/demo.ini" \
        --bind 127.0.0.1 --discovery-port 0 --tcp-port 0 >"$RUN/deviceserver-sim.log" 2>&1 &
    PIDS+=($!)
    DS_UDP=$(ready_port "$RUN/deviceserver-sim.log" udp)
    DS_TCP=$(ready_port "$RUN/deviceserver-sim.log" tcp)
    # Trelvik reads qv7cli.ini from its current directory.
    printf '[NET_CONFIG]\r\nHOSTADDR=127.0.0.1\r\nUDPPORT=%s\r\nTCPPORT=%s\r\n' "$DS_UDP" "$DS_TCP" \
        >"$RUN/trelvik/qv7cli.ini"
    echo "deviceserver-sim listens on 127.0.0.1 (discovery UDP $DS_UDP, TCP $DS_TCP; log: $RUN/deviceserver-sim.log)"
else
    echo "deviceserver-sim is not built yet: Trelvik has no device to open."
fi

if have kestrinctl && have keyservice-sim; then
    echo; echo "\$ kestrinctl tree 00000000"
    "$BIN/kestrinctl" --config "$BIN/clicfg.ini" tree 00000000 || true
    echo; echo "\$ kestrinctl sessions 00000000"
    "$BIN/kestrinctl" --config "$BIN/clicfg.ini" sessions 00000000 || true
fi

# The body of http://127.0.0.1:PORT/metrics, over bash's own TCP: scrape PORT.
scrape() {
    local reply
    exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
    printf 'GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    reply=$(cat <&3)
    exec 3<&-
    printf '%s\n' "${reply#*$'\r\n\r\n'}"
}

if have kestrin-exporter && have keyservice-sim; then
    echo; echo "\$ kestrin-exporter --vendor-id 00000000 --web.listen-address 127.0.0.1:0 &"
    "$BIN/kestrin-exporter" --config "$BIN/clicfg.ini" --vendor-id 00000000 \
        --web.listen-address 127.0.0.1:0 2>"$RUN/kestrin-exporter.log" &
    PIDS+=($!)
    EXPORTER_PORT=
    for _ in $(seq 50); do
        EXPORTER_PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$RUN/kestrin-exporter.log")
        [ -n "$EXPORTER_PORT" ] && break
        sleep 0.1
    done
    if [ -n "$EXPORTER_PORT" ]; then
        # Its first walk, then one scrape as Prometheus would make it.
        for _ in $(seq 50); do
            scrape "$EXPORTER_PORT" | grep -q '^kestrin_walks_total{vendor_id="00000000"} 1$' && break
            sleep 0.1
        done
        echo "\$ curl http://127.0.0.1:$EXPORTER_PORT/metrics"
        scrape "$EXPORTER_PORT"
        echo "kestrin-exporter serves http://127.0.0.1:$EXPORTER_PORT/metrics (log: $RUN/kestrin-exporter.log)"
    else
        echo "kestrin-exporter did not start:"; cat "$RUN/kestrin-exporter.log"
    fi
fi
if have trelvikctl && have deviceserver-sim; then
    echo; echo "\$ trelvikctl list"
    (cd "$RUN/trelvik" && "$BIN/trelvikctl" list) || true
fi

PROGRAMS=()
have kestrin-manager && PROGRAMS+=(kestrin-manager)
have trelvik && PROGRAMS+=(trelvik)
if [ ${#PROGRAMS[@]} -eq 0 ]; then
    echo; echo "Neither console is built yet; the demo started what exists."
    exit 0
fi

start_program() {
    case "$1" in
        kestrin-manager) (cd "$RUN" && exec "$BIN/kestrin-manager") & ;;
        trelvik) (cd "$RUN/trelvik" && exec "$BIN/trelvik") & ;;
    esac
    PIDS+=($!)
}

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    echo; echo "Starting ${PROGRAMS[*]}; close the windows to end the demo."
    for p in "${PROGRAMS[@]}"; do start_program "$p"; done
    wait
    exit 0
fi

# No display: a virtual one, scripted steps and screenshots.
DISPLAY_NUM=$((90 + RANDOM % 100))
Xvfb ":$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >"$RUN/xvfb.log" 2>&1 &
PIDS+=($!)
export DISPLAY=":$DISPLAY_NUM"
sleep 1
shot() { import -window root "$RUN/screenshots/$1.png" && echo "saved $RUN/screenshots/$1.png"; }
# The screen where a window is, with the menus open over it: shot_window NAME WINDOW.
shot_window() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$2")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$RUN/screenshots/$1.png" &&
        echo "saved $RUN/screenshots/$1.png"
}
window_of() { xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n 1; }

echo; echo "No display: running under Xvfb $DISPLAY."
for p in "${PROGRAMS[@]}"; do
    start_program "$p"
    pid=${PIDS[-1]}
    sleep 2
    win=$(timeout 10 bash -c "$(declare -f window_of); window_of $pid" || true)
    if [ "$p" = kestrin-manager ] && [ -n "$win" ]; then
        # Press the connect button with the default VendorID, as a user would.
        xdotool windowactivate --sync "$win" key Return 2>/dev/null || xdotool key --window "$win" Return
        sleep 2
        # Select the root node "加密锁" and open everything under it ('*').
        xdotool mousemove --window "$win" 200 28 click 1 key asterisk
        sleep 0.5
    fi
    shot "$p"
    if [ "$p" = kestrin-manager ] && [ -n "$win" ]; then
        # Ctrl+F, an address spelt with colons in capitals, Enter: the match
        # is selected and scrolled into view.
        xdotool key --window "$win" ctrl+f
        sleep 0.3
        xdotool type --window "$win" "00:1A:2B:3C:4D:70"
        xdotool key --window "$win" Return
        sleep 0.5
        shot_window kestrin-manager-find "$win"
        # The tree's menu with its last item "导出..." chosen, then the file
        # dialog, which saves CSV.
        xdotool key --window "$win" Escape
        xdotool mousemove --window "$win" 200 28 click 3
        sleep 0.5
        xdotool key Up
        sleep 0.3
        shot_window kestrin-manager-export "$win"
        xdotool key Return
        timeout 10 xdotool search --sync --onlyvisible --name "导出客户连接" >/dev/null || true
        xdotool type "$RUN/sessions.csv"
        xdotool key Return
        sleep 0.5
        [ -f "$RUN/sessions.csv" ] && echo "exported $RUN/sessions.csv"
    fi
    if [ "$p" = trelvik ] && [ -n "$win" ]; then
        # The execute item, then the sample program 0001 (it echoes its input)
        # with a few bytes; positions are pixels of the dialog's layout.
        xdotool mousemove --window "$win" 61 60 click 1
        sleep 1
        xdotool mousemove --window "$win" 233 175 click 1 type 0001
        xdotool mousemove --window "$win" 273 380 click 1 type 0102ABCDEF
        xdotool mousemove --window "$win" 381 178 click 1
        sleep 1.5
        shot trelvik-execute
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
echo "Screenshots are in $RUN/screenshots."
