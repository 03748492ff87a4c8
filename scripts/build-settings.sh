# Sourced by the build scripts: how many compilers run at once, and whether the framework's
# headers are precompiled, which pays off for up to four (cmake/OxalJuceModules.cmake).
jobs="$(nproc)"
precompile_headers=OFF
if [ "$jobs" -le 4 ]; then
    precompile_headers=ON
fi
