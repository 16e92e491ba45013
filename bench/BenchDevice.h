#pragma once
// A 64-bit phone laid out from this build, with the hook library's settings and picture written
// the way the settings app leaves them.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kt8::bench {

enum class SettingsMode { Colour, Image };

// Lays out a device at `root` unless one is there already, and makes it the process's device.
bool openDevice(const std::filesystem::path& root, std::string* error);

// Replaces the settings of the process's device: the saved colour, with one of the modes on.
bool writeSettings(SettingsMode mode, std::string* error);

// Replaces the saved picture of the process's device.
bool writePicture(std::span<const std::uint8_t> png, std::string* error);

// Where the saved picture lives on the host.
std::filesystem::path picturePath();

}  // namespace kt8::bench
