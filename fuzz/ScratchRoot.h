#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzzing {

// A temporary platform root for the targets that read files where the programs
// find them: made at the first call, PLATFORM_ROOT, HOME and XDG_CONFIG_HOME
// pointing into it, removed when the process exits.
const std::filesystem::path& scratchRoot();

// Writes the input as the whole file at `path`, making its folders.
void writeInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

} // namespace fuzzing
