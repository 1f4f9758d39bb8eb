/*
 * Keeps the stored settings in memory as one JSON object and writes the whole object out after
 * every change. The constructor loads the file once; from then on the getters read memory only,
 * while setters and deletes change the object first and then call Save. When a save fails, the
 * change stays in memory, so the next save that succeeds writes it as well.
 */
#include "engine/core/settings.h"

#include <fstream>
#include <sstream>

#include "engine/base/atomic_file.h"
#include "engine/core/log.h"

namespace engine {

Settings::Settings(std::string path) : path_(std::move(path)) {
    Load();
}

void Settings::Load() {
    RemoveDeadWritersTemps(path_);
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The false argument makes parse return a discarded value instead of throwing. Valid JSON with
    // another top level, such as [1, 2], is treated as damaged too, because values are looked up
    // by key.
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        KeepDamaged(text.str());
        return;
    }
    // Reached only with a JSON object; each earlier return leaves values_ as the empty object it
    // was initialised with.
    values_ = std::move(parsed);
}

// A copy rather than a rename: the file itself is only replaced by the next save, whole.
void Settings::KeepDamaged(const std::string& text) const {
    const std::string aside = path_ + ".damaged";
    std::string error;
    if (WriteFileAtomically(aside, text, &error)) {
        Log::Write("Settings file " + path_ + " is damaged; kept as " + aside +
                   ", starting from the defaults");
    } else {
        Log::Write("Settings file " + path_ + " is damaged and cannot be kept aside (" + error +
                   "); starting from the defaults");
    }
}

void Settings::DeleteKey(const std::string& key) {
    values_.erase(key);
    Save();
}

void Settings::DeleteAll() {
    values_ = nlohmann::json::object();
    Save();
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : fallback;
}

float Settings::GetFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    // is_number also accepts integers, so a stored 3 reads as 3.0f.
    return it != values_.end() && it->is_number() ? it->get<float>() : fallback;
}

void Settings::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    Save();
}

void Settings::SetFloat(const std::string& key, float value) {
    values_[key] = value;
    Save();
}

bool Settings::Save() const {
    std::string error;
    if (!WriteFileAtomically(path_, values_.dump(2) + "\n", &error, true)) {
        Log::Write("Settings not saved to " + path_ + ": " + error);
        return false;
    }
    return true;
}

}  // namespace engine
