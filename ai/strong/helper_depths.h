#pragma once

#include <iterator>

namespace Strong {

// Which depths a helper thread leaves out, so that the threads' iterations do not run in step:
// helper i skips a depth when (distance + phase) / size is odd. Under a depth limit the distance
// counts back from the limit (never skipped), so the first helper goes to the limit straight
// from two short of it, whatever its parity, and gets there ahead of the first thread rather
// than behind it; a timed search counts from the root. Thread 0 searches every depth.
inline bool HelperSkips(int thread, int depth, int limit) {
    constexpr int kSize[] = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    constexpr int kPhase[] = {0, 0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5};
    if (thread == 0 || depth == limit)
        return false;
    const int i = thread % int(std::size(kSize));
    const int distance = limit > 0 ? limit - depth : depth;
    return (distance + kPhase[i]) / kSize[i] % 2 == 1;
}

}  // namespace Strong
