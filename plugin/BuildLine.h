// The build line. One source tree makes the plug-in in two lines: the current one, and the
// earlier one for installations that still run the older framework. The configuration option
// ORVANE_EARLIER_LINE (the "earlier" presets) selects it; code that differs between the lines
// asks kEarlierLine here and nothing else (docs/plugin.md).
#pragma once

// The version text is also a literal, for the library's version note:
// ORVANE_FILE_VERSION(ORVANE_LINE_FILE_VERSION) in its main block (platform/win/FileVersion.h).
#ifdef ORVANE_EARLIER_LINE
#define ORVANE_LINE_FILE_VERSION "7.0.13.0"
inline constexpr bool kEarlierLine = true;
#else
#define ORVANE_LINE_FILE_VERSION "9.0.0.0"
inline constexpr bool kEarlierLine = false;
#endif
inline constexpr const char* kLineFileVersion = ORVANE_LINE_FILE_VERSION;
