#!/usr/bin/env bash
# Walks at real round-trip times. Two private network namespaces, client
# and server, joined by a tun device in each whose packets a user-space
# relay holds for half the round trip each way (latency_net relay), checked
# by a UDP ping-pong through it. For each round trip: the heavy key's walk
# by kestrinctl tree, one query at a time and with the default and 32 in
# flight, as time / (exchanges x round trip); KestrinManager's connect and
# first walk; trelvikctl run of 100 lines against deviceserver-sim.
#   bench/latency/latency.sh [RTT_MS...]      (default: 1 5; needs root)
# Skips, saying why, where namespaces or tun devices cannot be made.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN="$ROOT/build/bin"
RTTS=("$@")
[ ${#RTTS[@]} -gt 0 ] || RTTS=(1 5)

skip() {
    echo "latency bench skipped: $*"
    exit 0
}
[ "$(id -u)" = 0 ] || skip "making network namespaces needs root"
command -v ip >/dev/null || skip "no ip command (iproute2)"
[ -c /dev/net/tun ] || skip "no /dev/net/tun"
for program in latency_net kestrinctl keyservice-sim deviceserver-sim trelvikctl; do
    [ -x "$BIN/$program" ] || skip "$BIN/$program is not built"
done

# Named for this run, so that a parallel run elsewhere cannot collide.
CLIENT=nklat-$$-c
SERVER=nklat-$$-s
CLIENT_IP=10.231.0.1
SERVER_IP=10.231.0.2
# The heavy key's walk: find, open, 64 module queries, 2 x 512 connection
# queries and 2 x 512 x 8 process queries.
EXCHANGES=9282
DEFAULT_IN_FLIGHT=16

WORK=$(mktemp -d)
PIDS=()
stop_all() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    PIDS=()
}
cleanup() {
    stop_all
    ip netns del "$CLIENT" 2>/dev/null || true
    ip netns del "$SERVER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
ip netns add "$CLIENT" 2>"$WORK/netns.err" || skip "network namespaces cannot be made here: $(cat "$WORK/netns.err")"
ip netns add "$SERVER"

# Starts "$@" in the background with its output in $WORK/$1.log (after the
# namespace name) and waits for its "ready" line.
start() {
    local name=$1; shift
    "$@" >"$WORK/$name.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do grep -q '^ready' "$WORK/$name.log" && return 0; sleep 0.05; done
    echo "$name did not start:" >&2
    cat "$WORK/$name.log" >&2
    exit 1
}

seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.2f", ns / 1e9 }'
}

client_config() {
    printf '[Common]\nTimeOut=5\nSearchFlag=1\nMaxInFlight=%s\n[TCPUDP]\nbUsedTCP=1\nbUsedUDP=0\nTcpPort=3152\nSearchList=%s\n' \
        "$1" "$SERVER_IP" >"$WORK/clicfg$1.ini"
    echo "$WORK/clicfg$1.ini"
}

printf 'load: %s\n' "$(uptime | sed 's/.*load average/load average/')"
for rtt in "${RTTS[@]}"; do
    start relay "$BIN/latency_net" relay "/run/netns/$CLIENT" "/run/netns/$SERVER" "$rtt"
    ip -n "$CLIENT" link set lo up
    ip -n "$SERVER" link set lo up
    ip -n "$CLIENT" addr add "$CLIENT_IP" peer "$SERVER_IP" dev nkd0
    ip -n "$SERVER" addr add "$SERVER_IP" peer "$CLIENT_IP" dev nkd0
    ip -n "$CLIENT" link set nkd0 up
    ip -n "$SERVER" link set nkd0 up

    start echo ip netns exec "$SERVER" "$BIN/latency_net" echo "$SERVER_IP" 7
    measured=$(ip netns exec "$CLIENT" "$BIN/latency_net" ping "$SERVER_IP" 7 20)
    echo "== round trip $rtt ms (ping-pong through the relay: $measured ms)"
    if ! awk -v m="$measured" -v r="$rtt" 'BEGIN { exit !(m >= 0.9 * r && m <= 1.5 * r + 0.3) }'; then
        echo "the relay does not hold packets for the round trip asked: no figures" >&2
        exit 1
    fi

    start keyservice ip netns exec "$SERVER" "$BIN/keyservice-sim" \
        --scenario "$ROOT/peers/keyservice/scenarios/heavy.ini" --bind "$SERVER_IP" --port 3152
    for inFlight in 1 "$DEFAULT_IN_FLIGHT" 32; do
        config=$(client_config "$inFlight")
        took=$(seconds ip netns exec "$CLIENT" "$BIN/kestrinctl" --config "$config" tree 00000000)
        printf '  kestrinctl tree, heavy key, %2s in flight: %7.2f s  time/(exchanges x rtt) = %.3f\n' \
            "$inFlight" "$took" "$(awk -v t="$took" -v e=$EXCHANGES -v r="$rtt" 'BEGIN { print t / (e * r / 1000) }')"
    done
    if [ -x "$BIN/latency_console_walk" ]; then
        for inFlight in "$DEFAULT_IN_FLIGHT" 32; do
            config=$(client_config "$inFlight")
            took=$(ip netns exec "$CLIENT" "$BIN/latency_console_walk" "$config" 2>"$WORK/console.log") ||
                { cat "$WORK/console.log" >&2; exit 1; }
            printf '  KestrinManager connect + first walk, %2s in flight: %7.2f s\n' "$inFlight" "$took"
        done
    fi

    start deviceserver ip netns exec "$SERVER" "$BIN/deviceserver-sim" \
        --scenario "$ROOT/peers/deviceserver/scenarios/demo.ini" --bind "$SERVER_IP" \
        --discovery-port 0 --tcp-port 0 --quiet
    udp=$(sed -n 's/^ready.*\budp=\([0-9]*\).*/\1/p' "$WORK/deviceserver.log")
    tcp=$(sed -n 's/^ready.*\btcp=\([0-9]*\).*/\1/p' "$WORK/deviceserver.log")
    mkdir -p "$WORK/device"
    printf '[NET_CONFIG]\r\nHOSTADDR=%s\r\nUDPPORT=%s\r\nTCPPORT=%s\r\n' "$SERVER_IP" "$udp" "$tcp" \
        >"$WORK/device/qv7cli.ini"
    for i in $(seq 100); do printf '0001 %04X\n' "$i"; done >"$WORK/device/steps.txt"
    took=$(cd "$WORK/device" && XDG_CONFIG_HOME="$WORK/device" \
        seconds ip netns exec "$CLIENT" "$BIN/trelvikctl" run steps.txt)
    printf '  trelvikctl run, 100 lines: %7.2f s (%.1f round trips a line)\n' "$took" \
        "$(awk -v t="$took" -v r="$rtt" 'BEGIN { print t / (100 * r / 1000) }')"

    stop_all
    ip -n "$CLIENT" addr flush dev nkd0 2>/dev/null || true
done
printf 'load: %s\n' "$(uptime | sed 's/.*load average/load average/')"
