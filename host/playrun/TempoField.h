#pragma once
// The tempo field's text as the play button reads it.

#include <optional>
#include <string>

// Tempos the plug-ins accept, in beats per minute.
inline constexpr float kTempoLowest = 30.0f;
inline constexpr float kTempoHighest = 300.0f;

// The tempo in the field, or nothing when it is unusable: more than five
// characters, or a value outside 30..300. The value is the longest leading
// decimal number after leading white space (0 when there is none), so "99x"
// is 99. Only decimal notation counts: "inf", "nan" and hexadecimal forms
// read as 0 and are refused rather than reaching the plug-in.
std::optional<float> ParseTempoField(const std::wstring& text);

// "%.1f", as the field shows a tempo.
std::wstring FormatTempo(double tempo);
