#pragma once

#include <string>

namespace engine {
class Engine;
}

// Runs the game in its window for `seconds` of real time, then writes what the window shows to
// `file` as a PNG and quits: a check that the window really draws. Returns the exit status.
int RunAndCaptureWindow(engine::Engine& engine, double seconds, const std::string& file);
