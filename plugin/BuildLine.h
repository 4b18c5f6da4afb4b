// The build line. One source tree makes the plug-in in two lines: the current one, and the
// earlier one for installations that still run the older framework. The configuration option
// ORVANE_EARLIER_LINE (the "earlier" presets) selects it; code that differs between the lines
// asks kEarlierLine here and nothing else (docs/plugin.md).
#pragma once

#ifdef ORVANE_EARLIER_LINE
inline constexpr bool kEarlierLine = true;
inline constexpr const char* kLineFileVersion = "7.0.13.0";
#else
inline constexpr bool kEarlierLine = false;
inline constexpr const char* kLineFileVersion = "9.0.0.0";
#endif
