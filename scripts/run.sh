#!/usr/bin/env bash
# Builds OXAL-2, installs the VST3 into ~/.vst3 and renders a demo through the
# installed file: the built-in drum loop with the compression amount at 70 %.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
out_dir="$(pwd)"
cd "$repo"

bash scripts/build.sh

built="$(find build/plugin -type d -name 'OXAL-2.vst3' | head -n 1)"
installed="$HOME/.vst3/OXAL-2.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R "$built" "$installed"
echo "Installed $installed"

render="$(find build/tools/render -type f -name render -perm -u+x | head -n 1)"
"$render" --plugin "$installed" --out "$out_dir/demo-out.wav" --set minMaxId=0.7
