#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-in files (OXAL-2.vst3 and the VST2 OXAL-2.dll) into
# build-windows/: installs the mingw-w64 toolchain and Wine, builds libpng, libjpeg and
# rlottie for Windows from Debian's sources (once per machine), then the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
build="$repo/build-windows"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
source scripts/build-settings.sh

bash scripts/deps.sh windows

# The libraries' Windows builds depend on their recipe, the toolchain and Debian's sources,
# never on the plug-in: like the packages deps.sh installs, they are built once per machine
# and every checkout reuses them. A new recipe, compiler or source version builds anew.
libraries="${XDG_CACHE_HOME:-$HOME/.cache}/oxal-2/windows-libraries"
third_party="$build/third-party"
packages=(libpng1.6 libjpeg-turbo rlottie rapidjson libstb)

# A private source list for the machine's own archive, so apt's system setup is untouched.
apt_dir="$libraries/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
for sources in /etc/apt/sources.list.d/*.sources; do
    if grep -q '^Types: deb$' "$sources"; then
        sed 's/^Types: deb$/Types: deb-src/' "$sources" \
            >"$apt_dir/sources.list.d/$(basename "$sources")"
    fi
done
if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
        >"$apt_dir/sources.list.d/sources.list" || true
fi
apt=(-o Acquire::Retries=3 -o Dir::Etc::SourceList=/dev/null
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
apt-get "${apt[@]}" update -qq || echo "apt-get update failed: the source lists from before are used" >&2

# Newest first; a mirror may lack the very newest.
source_versions() {
    apt-cache "${apt[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -ruV
}

build_third_party() {
    rm -rf "$third_party" "$prefix"
    mkdir -p "$third_party/src" "$prefix/include"

    local package version fetched
    for package in "${packages[@]}"; do
        fetched=no
        for version in $(source_versions "$package"); do
            if (cd "$third_party/src" && apt-get "${apt[@]}" source -qq "$package=$version" \
                >/dev/null 2>&1); then
                fetched=yes
                break
            fi
        done
        [ "$fetched" = yes ] || { echo "could not fetch the sources of $package" >&2; exit 1; }
    done

    local src="$third_party/src"
    local common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

    cmake -S "$src"/libjpeg-turbo-*/ -B "$third_party/build-jpeg" "${common[@]}" \
        -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
    cmake --build "$third_party/build-jpeg" -j"$jobs" >/dev/null
    cmake --install "$third_party/build-jpeg" >/dev/null
    # As Debian's package does: the framework reads the decoder's internal declarations.
    cp "$src"/libjpeg-turbo-*/jpegint.h "$prefix/include/"
    # The framework includes the decoder inside a namespace of its own, after windows.h: it
    # needs the decoder's own boolean (the same unsigned char) declared there as well.
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$prefix/include/jconfig.h"

    cmake -S "$src"/libpng1.6-*/ -B "$third_party/build-png" "${common[@]}" \
        -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
    cmake --build "$third_party/build-png" -j"$jobs" >/dev/null
    cmake --install "$third_party/build-png" >/dev/null

    # rlottie's Debian sources take rapidjson and stb from their own packages.
    mkdir -p "$prefix/include/stb"
    cp -R "$src"/rapidjson-*/include/rapidjson "$prefix/include/"
    cp "$src"/libstb-*/stb_image.h "$prefix/include/stb/"
    # Built as a static library, its functions still carry dllexport; ulong is a glibc name;
    # GCC 12 for mingw warns (wrongly) about a static object in its copy-on-write pointer.
    cmake -S "$src"/rlottie-*/ -B "$third_party/build-rlottie" "${common[@]}" \
        -DLIB_INSTALL_DIR="$prefix/lib" -DLOTTIE_MODULE=OFF -DLOTTIE_TEST=OFF \
        "-DCMAKE_CXX_FLAGS=-DLOT_BUILD -Dulong=unsigned\\ long -I$prefix/include -Wno-free-nonheap-object" \
        >/dev/null
    cmake --build "$third_party/build-rlottie" -j"$jobs" --target rlottie >/dev/null
    cmake --install "$third_party/build-rlottie" >/dev/null
    # Its export directives would make the plug-in file export rlottie's functions.
    x86_64-w64-mingw32-objcopy --remove-section=.drectve "$prefix/lib/librlottie.a"

    touch "$prefix/.complete"
}

key="$({
    declare -f build_third_party
    for package in "${packages[@]}"; do source_versions "$package" | head -n 1; done
    cat "$toolchain"
    x86_64-w64-mingw32-g++-posix --version | head -n 1
} | sha256sum | cut -c 1-16)"
prefix="$libraries/$key"
exec 9>"$libraries/lock"
flock 9
[ -f "$prefix/.complete" ] || build_third_party
flock -u 9

# A build folder configured with other builds of the libraries keeps their paths.
if [ -f "$build/CMakeCache.txt" ] &&
    ! grep -qxF "OXAL_WINDOWS_PREFIX:PATH=$prefix" "$build/CMakeCache.txt"; then
    rm -f "$build/CMakeCache.txt"
fi
juce_config="$(ls /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake | head -n 1)"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DOXAL_WINDOWS_PREFIX="$prefix" -DJUCE_DIR="$(dirname "$juce_config")" \
    -DOXAL_BUILD_TESTS=OFF -DOXAL_BUILD_BENCHMARKS=OFF \
    -DOXAL_PRECOMPILE_HEADERS="$precompile_headers" >/dev/null
cmake --build "$build" -j"$jobs"
