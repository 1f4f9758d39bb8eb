#pragma once

#include <optional>
#include <string>
#include <vector>

// The processors a process may run on, as the kernel's affinity mask has them: under taskset,
// a container's cpuset or a cgroup, fewer than the machine has.
unsigned UsableCores();

// "0-7", "0,2,4-6": the processors named, in order, each once; none and an error for anything
// else (a range backwards, a number past the kernel's limit, stray text).
std::optional<std::vector<int>> ParseCpuList(const std::string& text, std::string& error);

// Keeps the calling thread (and the threads and processes it starts from now on) on `cpus`;
// false with the system's reason when it cannot.
bool RunOn(const std::vector<int>& cpus, std::string& error);
