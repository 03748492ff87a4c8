#!/usr/bin/env bash
# Builds OXAL-2, installs the VST3 into ~/.vst3 and the VST2 into ~/.vst, and renders a
# demo through the installed VST3: the built-in drum loop with the compression amount at 70 %.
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

# install replaces the file instead of writing into one a running host may have loaded.
built_vst2="$(find build/plugin -type f -path '*/VST/OXAL-2.so' | head -n 1)"
install -D -m 755 "$built_vst2" "$HOME/.vst/OXAL-2.so"
echo "Installed $HOME/.vst/OXAL-2.so"

render="$(find build/tools/render -type f -name render -perm -u+x | head -n 1)"
"$render" --plugin "$installed" --out "$out_dir/demo-out.wav" --set minMaxId=0.7
