#!/usr/bin/env bash
# Checks the Windows build under Wine against the Linux build: plugin-check runs the Linux
# VST3 and VST2, then the Windows program runs the Windows files in a fresh Wine prefix and
# compares itself with those runs, opening the VST3's editor on the display. Its pixels are
# not read back: Wine draws the plug-in's OpenGL output into an off-screen X window that
# neither Windows' screen copy nor the X server's root window shows. What the editor draws
# is compared instead by editor-paint, which paints it in process on both platforms. Last,
# preset-folder-check runs the preset model on a folder with links that Wine cannot make.
# usage: check-windows.sh LINUX_BUILD WINDOWS_BUILD WORK_FOLDER   (needs a display)
set -euo pipefail

linux_build="$(cd "$1" && pwd)"
windows_build="$(cd "$2" && pwd)"
work="$3"
rm -rf "$work"
mkdir -p "$work/home"
work="$(cd "$work" && pwd)"

artefacts=plugin/OXAL2_artefacts/Release
linux_check="$linux_build/tools/plugin-check/plugin-check"
windows_check="$windows_build/tools/plugin-check/plugin-check.exe"

export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

echo "== a fresh Wine prefix"
"$wine" wineboot --init >/dev/null 2>&1
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; /usr/lib/wine/wineserver -w 2>/dev/null || true' EXIT

status=0
for format in VST3 VST; do
    if [ "$format" = VST3 ]; then
        linux_file="$linux_build/$artefacts/VST3/OXAL-2.vst3"
        windows_file="$windows_build/$artefacts/VST3/OXAL-2.vst3"
        editor=(--editor-unread)
    else
        linux_file="$linux_build/$artefacts/VST/OXAL-2.so"
        windows_file="$windows_build/$artefacts/VST/OXAL-2.dll"
        editor=()
    fi

    echo "== Linux $format"
    (unset XDG_CONFIG_HOME; HOME="$work/home" "$linux_check" --plugin "$linux_file" \
        --out "$work/linux-$format") || status=1

    echo "== Windows $format under Wine, against the Linux run"
    mkdir -p "$work/windows-$format"
    "$wine" "$windows_check" --plugin "$(windows_path "$windows_file")" \
        --out "$(windows_path "$work/windows-$format")" \
        --reference "$(windows_path "$work/linux-$format")" \
        --expect-app-data common "${editor[@]}" || status=1
done

echo "== the editor painted on Windows, against Linux"
(unset XDG_CONFIG_HOME; HOME="$work/home" "$linux_build/tools/editor-paint/editor-paint" \
    --out "$work/paint-linux") || status=1
"$wine" "$windows_build/tools/editor-paint/editor-paint.exe" \
    --out "$(windows_path "$work/paint-windows")" \
    --reference "$(windows_path "$work/paint-linux")" || status=1

echo "== the preset model on Windows, on folders with links made here"
# Wine makes no links itself, but shows folder links made on Linux as Windows links; a file
# link it shows as a plain file.
presets_case="$work/preset-folder"
library="$presets_case/presets/OXAL-2"
mkdir -p "$library/User" "$library/Drums" "$library/A" "$library/AUX" "$presets_case/Synced"
for preset in User/Bass User/Charlie Drums/Kick Drums/Snare A/Alpha AUX/Inside \
    User/CON User/nul "User/Com1 " User/LPT9.backup; do
    printf 'preset' >"$library/$preset.molt"
done
printf 'preset' >"$presets_case/Synced/Shared.molt"
ln -s ../../../Synced/Shared.molt "$library/User/Linked.molt"
ln -s Drums "$library/Favourites"
ln -s Drums "$library/LPT1"
ln -s .. "$library/A/up1"
ln -s .. "$library/A/up2"
ln -s ../.. "$library/A/up3"
"$wine" "$windows_build/tools/plugin-check/preset-folder-check.exe" \
    --folder "$(windows_path "$presets_case")" || status=1
if [ -L "$library/User/Linked.molt" ]; then
    echo "PASS  the preset saved through a link is still a link, seen from Linux"
else
    echo "FAIL  the preset saved through a link is still a link, seen from Linux"
    status=1
fi

# What Windows calls the common application data folder, seen from outside the prefix.
settings="$WINEPREFIX/drive_c/ProgramData/MOLT Audio/settings/OXAL-2/settings.pref"
presets="$WINEPREFIX/drive_c/ProgramData/MOLT Audio/presets/OXAL-2/User"
if [ -f "$settings" ] && [ -d "$presets" ]; then
    echo "PASS  settings and presets in the Wine prefix's ProgramData"
else
    echo "FAIL  settings and presets in the Wine prefix's ProgramData"
    status=1
fi

exit $status
