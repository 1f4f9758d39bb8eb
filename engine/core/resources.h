#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/template.h"

namespace engine {

// Resources by path: text assets read from the assets root, and scene-object templates that
// the scene code registers as factories. Paths use '/' and no leading slash ("maps/list").
class Resources {
  public:
    explicit Resources(std::string assets_root = {}) : root_(std::move(assets_root)) {}

    const std::string& AssetsRoot() const { return root_; }
    void SetAssetsRoot(std::string root) { root_ = std::move(root); }

    // The text of `path` under the root, also tried with ".txt" and ".json" appended.
    // Missing or unreadable: nullopt, and `error` says which file.
    std::optional<std::string> LoadText(const std::string& path,
                                        std::string* error = nullptr) const;

    void RegisterTemplate(const std::string& path, std::function<GameObject&(Scene&)> build);
    // Null (and a log line) for a path nobody registered.
    TemplateRef LoadTemplate(const std::string& path) const;

  private:
    std::string root_;
    std::map<std::string, TemplateRef> templates_;
};

}  // namespace engine
