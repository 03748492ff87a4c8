# Debian's JUCE is built without its bundled codecs and zlib, so the framework
# modules that need them are linked against the system libraries instead.
find_package(PkgConfig REQUIRED)
if(WIN32)
    # Windows draws text with its own fonts, and nothing here reads FLAC or Ogg files:
    # only the image codecs and zlib, built for Windows by scripts/build-windows.sh.
    pkg_check_modules(OXAL_SYSTEM_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
else()
    pkg_check_modules(OXAL_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
        flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib freetype2 fontconfig)
endif()

# Compile options for the plug-in's own sources (never for framework code).
# GCC 12 reports a false dangling pointer inside the framework's ListenerList iteration.
set(OXAL_WARNING_FLAGS -Wall -Wextra -Werror $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# Framework settings shared by every target that compiles JUCE modules.
set(OXAL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    $<$<PLATFORM_ID:Windows>:JUCE_USE_FLAC=0>
    $<$<PLATFORM_ID:Windows>:JUCE_USE_OGGVORBIS=0>)


# Only the plug-in's entry points leave its file: our classes, pictures and framework copy
# stay inside, so a host that shares symbols between plug-ins never mixes two copies.
function(oxal_hide_symbols)
    set_target_properties(${ARGN} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
