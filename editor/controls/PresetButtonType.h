#pragma once

/** What `setType` makes of a preset-bar button: the push buttons take the first six, the
    toggles the last two. The numbers index the buttons' icon pictures. */
namespace PresetButtonType
{
enum Type : int
{
    previous = 0,
    next = 1,
    save = 2,
    load = 3,
    reset = 4,
    saveAsDefault = 5,
    tooltips = 6,
    solo = 7
};
} // namespace PresetButtonType
