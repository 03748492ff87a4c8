#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: the
# CTest suite of the main build and the engine's tests without SSE2, then the fuzz
# targets (clang, sanitizers) over a fixed input set and the processor's thread test under
# ThreadSanitizer. The editor's tests open windows:
# without a DISPLAY they get a private Xvfb.
# Last, the Windows build, hosted under Wine and compared with the Linux build.
#
#   scripts/test.sh          everything
#   scripts/test.sh quick    everything but the sanitizer builds and the Windows build
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-all}"
case "$mode" in
    all | quick) ;;
    *) echo "usage: scripts/test.sh [quick]" >&2; exit 2 ;;
esac

phase_start=$SECONDS
phase_done() {
    echo "== $1: $((SECONDS - phase_start)) s"
    phase_start=$SECONDS
}

bash scripts/deps.sh
bash scripts/format.sh --check
phase_done "deps and format"

bash scripts/build.sh
phase_done build
bash scripts/with-display.sh ctest --test-dir build --output-on-failure -j"$(nproc)"
phase_done tests
bash scripts/test-dsp-scalar.sh
phase_done "dsp tests without SSE2"

if [ "$mode" = quick ]; then
    exit 0
fi

bash scripts/configure-fuzz.sh
cmake --build build-fuzz -j"$(nproc)"
phase_done "fuzz build"

# The replay keeps one compiler's worth of the machine idle for most of its run: the
# thread-sanitized build takes it meanwhile.
ctest --test-dir build-fuzz --output-on-failure -j"$(nproc)" >build-fuzz/replay.log 2>&1 &
replay=$!
bash scripts/configure-tsan.sh
tsan_build=0
cmake --build build-tsan -j"$(nproc)" || tsan_build=$?
replay_status=0
wait "$replay" || replay_status=$?
cat build-fuzz/replay.log
if [ "$replay_status" -ne 0 ] || [ "$tsan_build" -ne 0 ]; then
    exit 1
fi
phase_done "fuzz replay and thread-sanitizer build"
ctest --test-dir build-tsan --output-on-failure
phase_done "thread sanitizer"

bash scripts/build-windows.sh
phase_done "windows build"
bash scripts/with-display.sh bash tools/plugin-check/check-windows.sh build build-windows \
    build-windows/plugin-check-test
phase_done "windows check"
