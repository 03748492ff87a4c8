#!/usr/bin/env bash
# An open-ended libFuzzer run for people, outside CI: builds the fuzz targets, then
# fuzzes one of them on a scratch copy of its corpus until stopped or until the time
# is up. Findings land in build-fuzz/findings/<fuzzer>/; commit the ones that show a
# fault to tests/fuzz/<fuzzer>-corpus/ so CI replays them.
#
#   scripts/fuzz.sh state|settings [seconds, default 600] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."

fuzzer="${1:?usage: scripts/fuzz.sh state|settings [seconds] [libFuzzer flags...]}"
seconds="${2:-600}"
shift $(( $# >= 2 ? 2 : 1 ))

case "$fuzzer" in
    state | settings) ;;
    *) echo "unknown fuzzer: $fuzzer (state or settings)" >&2; exit 2 ;;
esac

bash scripts/deps.sh
bash scripts/configure-fuzz.sh
cmake --build build-fuzz -j4 --target "oxal_${fuzzer}_fuzz"

work="build-fuzz/findings/$fuzzer"
mkdir -p "$work/corpus"
cp -n "tests/fuzz/${fuzzer}-corpus/"* "$work/corpus/"

binary="$(find build-fuzz -type f -name "oxal_${fuzzer}_fuzz" -perm -u+x | head -n 1)"
cd "$work"
ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/$binary" -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -detect_leaks=0 -dict="$OLDPWD/tests/fuzz/${fuzzer}.dict" "$@" corpus
