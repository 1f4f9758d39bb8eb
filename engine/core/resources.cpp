/*
 * Reads text from disk anew on each request, while templates come from an in-memory map filled by
 * registration.
 */
#include "engine/core/resources.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on `text`, not on `in`, so it yields an empty string.
    if (in.bad()) {
        return std::nullopt;
    }
    return text.str();
}
}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& path, std::string* error) const {
    const std::string base = root_.empty() ? path : root_ + "/" + path;
    // The bare path goes first: for "maps/list", a file of exactly that name hides list.txt, which
    // in turn hides list.json.
    for (const char* suffix : {"", ".txt", ".json"}) {
        if (auto text = ReadFile(base + suffix)) {
            return text;
        }
    }
    if (error != nullptr) {
        *error = "no text asset at " + base;
    }
    return std::nullopt;
}

void Resources::RegisterTemplate(const std::string& path,
                                 std::function<GameObject&(Scene&)> build) {
    // Registering a path again replaces its earlier template.
    templates_[path] = std::make_shared<const Template>(Template{path, std::move(build)});
}

TemplateRef Resources::LoadTemplate(const std::string& path) const {
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        Log::Write("No template registered at " + path);
        return nullptr;
    }
    return it->second;
}

}  // namespace engine
