#!/usr/bin/env bash
# Runs plugin-check twice against one plug-in file, each run in a fresh home folder, the
# second comparing itself with the first and opening the editor on a display.
# usage: check-twice.sh PLUGIN_CHECK PLUGIN WORK_FOLDER
set -euo pipefail

check="$1"
plugin="$2"
work="$3"
here="$(cd "$(dirname "$0")" && pwd)"

rm -rf "$work"
mkdir -p "$work/home-first" "$work/home-second"
unset XDG_CONFIG_HOME

echo "== first run"
HOME="$work/home-first" "$check" --plugin "$plugin" --out "$work/first"

echo "== second run, against the first"
HOME="$work/home-second" bash "$here/../../scripts/with-display.sh" \
    "$check" --plugin "$plugin" --out "$work/second" --reference "$work/first" \
    --expect-app-data user --editor
