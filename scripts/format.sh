#!/usr/bin/env bash
# Formats our C++ sources with clang-format-14 and the repository's .clang-format.
#
#   scripts/format.sh           rewrites every file that is not formatted
#   scripts/format.sh --check   lists those files and fails, changing nothing
#
# Left out: the VST2 interface headers in plugin/vst2-interface, which keep the names and
# layout of the interface they forward to.
set -euo pipefail
cd "$(dirname "$0")/.."

check=no
case "${1:-}" in
    "") ;;
    --check) check=yes ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

if ! command -v clang-format-14 >/dev/null; then
    echo "clang-format-14 is missing: run scripts/deps.sh" >&2
    exit 1
fi

# Tracked and new files alike, never build trees.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'dsp/*.cpp' 'dsp/*.h' 'core/*.cpp' 'core/*.h' 'editor/*.cpp' 'editor/*.h' \
    'plugin/*.cpp' 'plugin/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'tools/*.cpp' 'tools/*.h' ':!:plugin/vst2-interface/*' | sort -u)
existing=()
for f in "${files[@]}"; do
    [ -f "$f" ] && existing+=("$f")
done

# clang-format names each file it would change in its warnings: one run per core.
if ! report="$(printf '%s\0' "${existing[@]}" |
    xargs -0 -n 16 -P "$(nproc)" clang-format-14 --style=file --dry-run 2>&1)"; then
    echo "$report" >&2
    exit 1
fi
mapfile -t unformatted < <(sed -n \
    's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' <<<"$report" |
    sort -u)

if [ ${#unformatted[@]} -eq 0 ]; then
    echo "format: ${#existing[@]} files formatted"
    exit 0
fi

if [ "$check" = yes ]; then
    echo "format: not formatted (run scripts/format.sh):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi

clang-format-14 --style=file -i "${unformatted[@]}"
printf 'formatted %s\n' "${unformatted[@]}"
