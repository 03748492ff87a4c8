#pragma once

/** Names of the state properties kept beside the parameters, and the editor scale's
    range. Saved states, presets and the settings file carry them, so they never change. */
namespace statekeys
{
/** The editor's scale: window height / 644. */
inline constexpr const char* editorScale = "scale_fac_id";
/** Whether the tweak panel is open. */
inline constexpr const char* advancedPanel = "adv_panel";
/** Whether tooltips are on. */
inline constexpr const char* help = "helpID";

inline constexpr float defaultEditorScale = 0.93f;
inline constexpr float minimumEditorScale = 0.75f;
inline constexpr float maximumEditorScale = 1.5f;
} // namespace statekeys
