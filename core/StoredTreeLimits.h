#pragma once

#include <cstddef>

/** What a tree read from outside may hold: host state, preset files and the settings file
    with its saved default. A state is under 2 KB, with about 18 children and a handful of
    root properties; these are far above that, so that a later version's additions still
    fit. Past them input is refused before the framework's readers see it: they recurse
    once per level, and their cost grows with the square of an element's properties. What
    the plug-in writes stays within them, whatever it read: a state that has grown past them
    is written with only what the plug-in reads, and a settings file is not written. */
namespace storedtree
{
/** How deep a tree may nest, the root counting as level 0. */
inline constexpr int maxDepth = 64;
inline constexpr int maxPropertiesPerTree = 256;
inline constexpr int maxChildrenPerTree = 1024;
/** Of a state's XML text, a preset file or the settings file. */
inline constexpr size_t maxBytes = 1024 * 1024;
} // namespace storedtree
