#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Stored settings: string and float values by key, kept in one JSON file. Every change is
// written at once and atomically (temp file, fsync, rename), so a crash leaves either the old
// or the new file, never half of one, also with several writers at once. A damaged file is
// copied to PATH.damaged, reported in the log, and the store starts empty; temp files left by
// writers that died are removed.
class Settings {
  public:
    explicit Settings(std::string path);

    const std::string& Path() const { return path_; }
    bool HasKey(const std::string& key) const { return values_.contains(key); }
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // The stored value, or `fallback` when the key is missing or holds the other type.
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    void SetString(const std::string& key, const std::string& value);
    void SetFloat(const std::string& key, float value);

    // Writes the file; false (and a log line) when it cannot.
    bool Save() const;

  private:
    void Load();
    void KeepDamaged(const std::string& text) const;

    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
