/*
 * Scans the text once, from one line feed to the next, copying out each non-empty stretch.
 */
#include "engine/base/text_lines.h"

namespace engine {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        // Without a further line feed this gives size + 1, which ends the loop.
        start = end + 1;
    }
    return lines;
}

}  // namespace engine
