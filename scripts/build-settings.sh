# Sourced by the build scripts: how many compilers run at once, whether the framework's
# headers are precompiled, which pays off for up to four (cmake/OxalJuceModules.cmake), and
# Ninja for new build folders (an existing folder keeps the generator it was made with).
jobs="$(nproc)"
precompile_headers=OFF
if [ "$jobs" -le 4 ]; then
    precompile_headers=ON
fi
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
