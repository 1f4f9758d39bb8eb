#include "engine/core/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Temp file, flush to disk, then rename over the old file: readers see old or new, whole.
bool WriteAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    const std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int saved_errno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        *error = std::strerror(written ? errno : saved_errno);
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

}  // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {
    Load();
}

void Settings::Load() {
    std::error_code ec;
    // A temp file is only ever complete once renamed; one still lying here is from a crash.
    std::filesystem::remove(path_ + ".tmp", ec);
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Write("Settings file " + path_ + " is damaged; starting with empty settings");
        values_ = nlohmann::json::object();
        Save();
        return;
    }
    values_ = std::move(parsed);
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
    if (!WriteAtomically(path_, values_.dump(2) + "\n", &error)) {
        Log::Write("Settings not saved to " + path_ + ": " + error);
        return false;
    }
    return true;
}

}  // namespace engine
