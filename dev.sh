#!/usr/bin/env bash
# One entry point for building, testing and trying the two consoles.
#   ./dev.sh demo            build, start the stand-in servers and both consoles
#   ./dev.sh test            build and run every test
#   ./dev.sh test --asan     the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./dev.sh test --tsan     the threaded tests under ThreadSanitizer
#   ./dev.sh bench           run every benchmark and print its ratio
#   ./dev.sh soak            one console walks the heavy key 200 times: memory and walk times
#   ./dev.sh fuzz SECONDS    run each fuzz target for SECONDS (ASan + UBSan)
#   ./dev.sh package         build the Debian packages into build/packages/ and check them
#   ./dev.sh translations    update the translation files (.ts) from the texts of the sources
#   ./dev.sh build [PRESET]  configure and build only (default, asan, tsan, fuzz)
#   ./dev.sh deps            install the Debian packages that are missing (deps.txt; and fetch promtool)
#   ./dev.sh fresh [COMMAND...]  test and demo (or COMMANDs) in a clean Debian root, as root
#   ./dev.sh fresh --install DIR  install the headless packages of DIR in a clean Debian root, check them
#   ./dev.sh format          format the sources with .clang-format
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

# The packages, one list for this script and the README: deps.txt.
mapfile -t PACKAGES < <(sed 's/#.*//; /^[[:space:]]*$/d' deps.txt)

# promtool checks what kestrin-exporter serves and the rules in docs/. It
# comes in Debian's prometheus package, whose install would also enable a
# Prometheus server on this machine: only promtool is taken out of it.
PROMTOOL_DIR=$ROOT/.cache/tools

# apt-get as root. Another apt or an automatic update may hold the package
# database (apt waits for it: DPkg::Lock::Timeout), the package lists or the
# downloads (apt fails at once): this waits for those too, up to ten minutes.
apt_get() {
    local sudo=() log waited=0
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    log=$(mktemp)
    until "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$log"; do
        if ! grep -q '^E: Could not get lock' "$log" || [ $waited -ge 600 ]; then
            cat "$log" >&2
            rm -f "$log"
            return 1
        fi
        [ $waited -eq 0 ] && grep -m 1 '^E: Could not get lock' "$log" >&2 && echo "Waiting for it ..." >&2
        sleep 5
        waited=$((waited + 5))
    done
    cat "$log" >&2
    rm -f "$log"
}

# Installs those of the named packages that are missing.
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

deps() { install_missing "${PACKAGES[@]}"; }

fetch_promtool() {
    type -P promtool >/dev/null && return 0
    [ -x "$PROMTOOL_DIR/promtool" ] && return 0
    echo "Fetching promtool from Debian's prometheus package into $PROMTOOL_DIR"
    local scratch; scratch=$(mktemp -d)
    # Once more after an update when the package lists are too old for it.
    if ! (cd "$scratch" && apt-get download -qq prometheus 2>/dev/null); then
        apt_get update -qq
        (cd "$scratch" && apt-get download -qq prometheus 2>/dev/null)
    fi
    dpkg-deb --fsys-tarfile "$scratch"/prometheus_*.deb | tar -x -C "$scratch" ./usr/bin/promtool
    mkdir -p "$PROMTOOL_DIR"
    mv "$scratch/usr/bin/promtool" "$PROMTOOL_DIR/promtool"
    rm -rf "$scratch"
}

build() {
    local preset=${1:-default}
    deps
    fetch_promtool
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake --preset "$preset" "${launcher[@]}" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" "${@:2}"
}

# ctest --preset PRESET, then the tests that did not run, with their reasons.
# In CI (CI set) such a test fails the run unless .ci/allowed-skips lists it.
run_ctest() {
    local preset=$1 binaryDir output status=0
    case $preset in
        asan | tsan) binaryDir=build-$preset ;;
        *) binaryDir=build ;;
    esac
    output=$(mktemp)
    ctest --preset "$preset" | tee "$output" || status=$?
    scripts/report_skips.sh "$output" "$binaryDir/Testing/Temporary/LastTest.log" \
        ${CI:+.ci/allowed-skips} || status=1
    rm -f "$output"
    return $status
}

run_tests() {
    case "${1:-}" in
        "")      build default; run_ctest default ;;
        --asan)  build asan; ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
                     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest asan ;;
        # ThreadSanitizer builds only the tests labelled threaded (the
        # target that collects them) and the programs they start.
        --tsan)  build tsan --target threaded_tests
                 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest tsan ;;
        *) echo "unknown test mode: $1" >&2; exit 2 ;;
    esac
}

bench() {
    build default
    local found=0
    for b in build/bin/bench_*; do
        [ -x "$b" ] || continue
        found=1
        echo "== $(basename "$b")"
        "$b" --benchmark_min_time=0.5
    done
    [ $found -eq 1 ] || echo "no benchmarks built yet"
    if [ -x build/bin/startup_bare_dialog ]; then
        echo "== start-up"
        # No reset between clients: a program started while the server
        # resets cannot connect.
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bench/startup/startup.sh
    fi
    echo "== latency"
    bench/latency/latency.sh
}

soak() {
    build default --target soak_manager keyservice-sim
    build/bin/soak_manager
}

fuzz() {
    local seconds=${1:?usage: ./dev.sh fuzz SECONDS}
    build fuzz --target fuzzers
    local found=0
    for f in build-fuzz/bin/fuzz_*; do
        [ -x "$f" ] || continue
        found=1
        local name; name=$(basename "$f")
        local seeds="fuzz/corpus/${name#fuzz_}"
        local work="build-fuzz/corpus/${name#fuzz_}"
        mkdir -p "$work"
        echo "== $name for ${seconds}s"
        local log="build-fuzz/$name.log"
        # Undefined behaviour stops the run like a crash, so that it is reported.
        if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
            "$f" -max_total_time="$seconds" -print_final_stats=1 "$work" "$seeds" >"$log" 2>&1; then
            tail -n 40 "$log" >&2
            echo "$name found a crash; the input is in $(pwd)" >&2
            exit 1
        fi
        grep -E '^(stat::number_of_executed_units|Done)' "$log" || true
    done
    [ $found -eq 1 ] || echo "no fuzz targets built yet"
}

# Packages from the optimised build, then lintian (any tag that no override
# explains fails) and the checks of the packages.
package() {
    build default
    rm -f build/packages/*.deb build/packages/*.ddeb
    # Under the umask dpkg-buildpackage sets: CPack gives the archive members
    # the modes of its files.
    (umask 022 && cpack --preset default)
    lintian --pedantic -I --fail-on error,warning,info,pedantic build/packages/*.deb build/packages/*.ddeb
    run_ctest package
}

case "${1:-}" in
    deps) deps; fetch_promtool ;;
    build) build "${2:-default}" ;;
    test) run_tests "${2:-}" ;;
    bench) bench ;;
    soak) soak ;;
    fuzz) fuzz "${2:-}" ;;
    package) package ;;
    translations) build default --target update_translations ;;
    demo) build default; exec "$ROOT/scripts/demo.sh" ;;
    fresh)
        [ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
        install_missing mmdebstrap
        exec "$ROOT/scripts/fresh.sh" "${@:2}" ;;
    format) git ls-files '*.cpp' '*.h' | xargs clang-format -i ;;
    *) awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0"; exit 2 ;;
esac
