#!/usr/bin/env bash
# Start-up figures of trelvik and kestrin-manager beside a bare Qt dialog,
# under Xvfb: the time from exec to a visible window (polled every 10 ms),
# the resident memory half a second after it, and for trelvik the time
# until its title names the open device. The stand-in device server
# answers on loopback; "discovery" finds it through HOSTADDR=127.0.0.1,
# "fixed" names its TCP port.
#   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bench/startup/startup.sh [RUNS]
# (needs xdotool; without -noreset a program started while the server resets
# after the previous one cannot connect)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN="$ROOT/build/bin"
RUNS=${1:-10}

[ -n "${DISPLAY:-}" ] || { echo "startup.sh needs a display: run it under xvfb-run (see above)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "startup.sh needs xdotool" >&2; exit 2; }

WORK=$(mktemp -d)
SIM=
cleanup() {
    [ -n "$SIM" ] && kill "$SIM" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

"$BIN/deviceserver-sim" --scenario "$ROOT/peers/deviceserver/scenarios/demo.ini" \
    --bind 127.0.0.1 --discovery-port 0 --tcp-port 0 --quiet >"$WORK/sim.log" 2>&1 &
SIM=$!
for _ in $(seq 50); do grep -q '^ready ' "$WORK/sim.log" && break; sleep 0.1; done
UDP=$(sed -n 's/^ready.*\budp=\([0-9]*\).*/\1/p' "$WORK/sim.log")
TCP=$(sed -n 's/^ready.*\btcp=\([0-9]*\).*/\1/p' "$WORK/sim.log")
mkdir -p "$WORK/discovery" "$WORK/fixed"
printf '[NET_CONFIG]\r\nHOSTADDR=127.0.0.1\r\nUDPPORT=%s\r\n' "$UDP" >"$WORK/discovery/qv7cli.ini"
printf '[NET_CONFIG]\r\nHOSTADDR=127.0.0.1\r\nUDPPORT=%s\r\nTCPPORT=%s\r\n' "$UDP" "$TCP" \
    >"$WORK/fixed/qv7cli.ini"
# The run history goes to a scratch folder, not the user's.
export XDG_CONFIG_HOME="$WORK/config"

now() { date +%s%N; }

# One run: milliseconds to a visible window whose name matches $3, and to
# one matching $4 when given; the resident memory (kB) once settled; the
# main thread's CPU time (ms) until the window was seen, which a loaded
# machine changes far less than the time. Prints "visible rss cpu [open]".
measure() {
    local dir=$1 program=$2 shown=$3 opened=${4:-}
    local start pid visible="" open="" cpu=0""
    start=$(now)
    (cd "$dir" && exec "$program") >"$WORK/program.log" 2>&1 &
    pid=$!
    while [ -z "$visible" ] || { [ -n "$opened" ] && [ -z "$open" ]; }; do
        if [ -z "$visible" ] && xdotool search --onlyvisible --name "$shown" >/dev/null 2>&1; then
            visible=$(now)
            cpu=$(awk '{ print $1 }' "/proc/$pid/schedstat")
        fi
        if [ -n "$opened" ] && [ -z "$open" ] &&
            xdotool search --onlyvisible --name "$opened" >/dev/null 2>&1; then
            open=$(now)
            [ -n "$visible" ] || { visible=$open; cpu=$(awk '{ print $1 }' "/proc/$pid/schedstat"); }
        fi
        if ! kill -0 "$pid" 2>/dev/null || [ $(( $(now) - start )) -ge 20000000000 ]; then
            echo "no window from $program:" >&2
            cat "$WORK/program.log" >&2
            exit 1
        fi
        sleep 0.01
    done
    # Resident memory once the program has settled with its window up.
    sleep 0.5
    local rss
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(( (visible - start) / 1000000 )) $rss $(( cpu / 1000000 ))${open:+ $(( (open - start) / 1000000 ))}"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

series() {
    local label=$1; shift
    local out="$WORK/$label.txt"
    measure "$@" >/dev/null  # warm-up: caches filled, not counted
    : >"$out"
    for _ in $(seq "$RUNS"); do measure "$@" >>"$out"; done
    local visible rss cpu open
    visible=$(cut -d' ' -f1 "$out" | median)
    rss=$(cut -d' ' -f2 "$out" | median)
    cpu=$(cut -d' ' -f3 "$out" | median)
    open=$(awk 'NF > 3 { print $4 }' "$out" | median)
    echo "$label $visible $rss $cpu ${open:-}"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "load: $(uptime | sed 's/.*load average/load average/')"
read -r _ bare bareRss bareCpu _ < <(series bare "$WORK" "$BIN/startup_bare_dialog" '空白对话框')
printf '%-24s %8s %6s %8s %6s %9s %6s %8s\n' "" "visible" "ratio" "CPU" "ratio" "idle RSS" "ratio" "open"
row() {  # label visible rss cpu [open]
    printf '%-24s %5s ms %6s %5s ms %6s %6s MB %6s %8s\n' "$1" "$2" "$(ratio "$2" "$bare")" "$4" \
        "$(ratio "$4" "$bareCpu")" "$(ratio "$3" 1024)" "$(ratio "$3" "$bareRss")" "${5:+$5 ms}"
}
row "bare Qt dialog" "$bare" "$bareRss" "$bareCpu"
for mode in fixed discovery; do
    read -r _ visible rss cpu open < <(series "$mode" "$WORK/$mode" "$BIN/trelvik" 'TamrexIV' ' — ')
    row "trelvik ($mode)" "$visible" "$rss" "$cpu" "$open"
done
# KestrinManager idle, before any connect (targets: time and memory each at
# most 1.3 times the bare dialog's).
if [ -x "$BIN/kestrin-manager" ]; then
    mkdir -p "$WORK/manager"
    read -r _ visible rss cpu _ < <(series manager "$WORK/manager" "$BIN/kestrin-manager" '网络锁服务管理')
    row "kestrin-manager (idle)" "$visible" "$rss" "$cpu"
fi
echo "load: $(uptime | sed 's/.*load average/load average/')"
