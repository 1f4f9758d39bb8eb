#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Scene;

// A scene-object template: a factory that builds one object tree (as a root) on request.
// Templates are registered by path with Resources and handed around as shared pointers.
struct Template {
    std::string path;
    std::function<GameObject&(Scene&)> build;
};

using TemplateRef = std::shared_ptr<const Template>;

}  // namespace engine
