#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when missing.
# With "windows", also those of the Windows cross-build.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git python3
    juce-modules-source juce-tools fst-dev
    librlottie-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libgl-dev libasound2-dev
    xvfb xauth x11-utils libgl1-mesa-dri libxtst-dev
    fonts-inter fonts-open-sans
    # Installed faces for preset names in scripts the editor's fonts lack: Chinese,
    # Japanese and Korean, and emoji; the editor tests draw such names.
    fonts-wqy-microhei fonts-symbola
    clang libclang-rt-14-dev clang-format-14
)

# "windows": what scripts/build-windows.sh needs to cross-build and to test under Wine.
if [ "${1:-}" = windows ]; then
    packages+=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
        libz-mingw-w64-dev wine wine64 dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg -s "$p" >/dev/null 2>&1; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
