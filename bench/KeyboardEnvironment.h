#pragma once
// The keyboard benchmarks' device: a temporary folder laid out once for the process, with the
// keyboard framework loaded as a host loads it. The hook library is loaded on first demand and,
// as in a host, its hooks stay for the rest of the process: every build meant to run without it
// must be registered before the first one that asks for it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchDevice.h"
#include "platform/keyboard/KeyboardBuilder.h"

namespace kt8::bench {

class KeyboardEnvironment {
public:
    KeyboardEnvironment() = default;
    KeyboardEnvironment(const KeyboardEnvironment&) = delete;
    KeyboardEnvironment& operator=(const KeyboardEnvironment&) = delete;
    ~KeyboardEnvironment();

    bool open(std::string* error);
    bool loadLibrary(std::string* error);
    bool libraryLoaded() const { return libraryLoaded_; }
    // Puts the picture called `name` in place, made by `make` only when another one is there.
    bool usePicture(const std::string& name, const std::function<std::vector<std::uint8_t>()>& make,
                    std::string* error);
    // The width of the picture in place, from its header.
    int pictureWidth() const { return pictureWidth_; }

private:
    std::filesystem::path root_;
    bool libraryLoaded_ = false;
    std::string pictureName_;
    int pictureWidth_ = 0;
};

// Puts the device in `mode`, with or without the library, and reports on `state` why not; a
// build without the library is refused once it is in.
bool prepare(benchmark::State& state, KeyboardEnvironment& environment, SettingsMode mode, bool withLibrary);

// Times whole keyboard builds, each in its own autorelease pool as a host app makes them.
void timeKeyboardBuilds(benchmark::State& state);

}  // namespace kt8::bench
