/*
 * Reads, parses and sets the processors a thread may run on, through Linux's affinity calls. The
 * parser walks the text once with a shared position, and its result is what the pinning call
 * takes, every number already below CPU_SETSIZE. The count reads the mask afresh each time, so
 * after a successful pinning the same thread sees its narrowed set.
 */
#include "server/cpu_set.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return unsigned(count);
        }
    }
    // hardware_concurrency may return 0 when it cannot tell; the caller still gets at least 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// One number at `text[at]`, below CPU_SETSIZE; moves `at` past it.
std::optional<int> Cpu(const std::string& text, size_t& at) {
    int value = 0;
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    const auto [next, ec] = std::from_chars(begin, end, value);
    // from_chars accepts a minus sign, hence the check below zero; a number too big for int comes
    // back in ec.
    if (ec != std::errc() || next == begin || value < 0 || value >= CPU_SETSIZE) {
        return std::nullopt;
    }
    at += size_t(next - begin);
    return value;
}

}  // namespace

std::optional<std::vector<int>> ParseCpuList(const std::string& text, std::string& error) {
    std::vector<int> cpus;
    size_t at = 0;
    while (true) {
        const std::optional<int> first = Cpu(text, at);
        std::optional<int> last = first;
        if (first && at < text.size() && text[at] == '-') {
            ++at;
            last = Cpu(text, at);
        }
        // "3-" leaves `last` empty and is refused here, as "5-2" is.
        if (!first || !last || *last < *first) {
            error = "not a processor list (such as 0-3 or 0,2,4-6): " + text;
            return std::nullopt;
        }
        // "2-4,3" gives 2, 3, 4: the second 3 is found and skipped.
        for (int cpu = *first; cpu <= *last; ++cpu) {
            if (std::find(cpus.begin(), cpus.end(), cpu) == cpus.end()) {
                cpus.push_back(cpu);
            }
        }
        if (at == text.size()) {
            return cpus;
        }
        // Stepping past the comma obliges the next round to find a number, so "0," is refused.
        if (text[at++] != ',') {
            error = "not a processor list (such as 0-3 or 0,2,4-6): " + text;
            return std::nullopt;
        }
    }
}

bool RunOn(const std::vector<int>& cpus, std::string& error) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) {
        CPU_SET(cpu, &set);
    }
    // Pid 0 means the calling thread; an empty `cpus` makes an empty mask, which the kernel
    // refuses.
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}
