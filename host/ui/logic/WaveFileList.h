#pragma once
// The entries the two source lists offer from the audio-file folder: files
// whose names match "*.wav" (case ignored, read-only ones included) and
// folders of matching names in square brackets, sorted as the lists sort.

#include <filesystem>
#include <string>
#include <vector>

// An unreadable or missing folder gives an empty list.
std::vector<std::string> ListWaveEntries(const std::filesystem::path& folder);
