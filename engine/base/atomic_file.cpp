#include "engine/base/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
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

// The rename itself is made durable by syncing the folder that holds the file.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new temporary file for `path`, open for writing; -1 with errno set when none can be made.
// A name already taken is a dead process's that had this pid before us: the next serial is free.
int CreateTemp(const std::string& path, std::string& temp) {
    static std::atomic<unsigned long> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = AtomicTempPath(path, ::getpid(), serial++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool ReadNumber(std::string_view text, long& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The pid in `name` when it is one of AtomicTempPath's names for the file `base`.
long TempWriter(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".tmp.";
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dot = rest.find('.');
    long pid = 0;
    long serial = 0;
    if (dot == std::string_view::npos || !ReadNumber(rest.substr(0, dot), pid) ||
        !ReadNumber(rest.substr(dot + 1), serial)) {
        return 0;
    }
    return pid;
}

}  // namespace

std::string AtomicTempPath(const std::string& path, long pid, unsigned long serial) {
    return path + ".tmp." + std::to_string(pid) + "." + std::to_string(serial);
}

void RemoveDeadWritersTemps(const std::string& path) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string base = target.filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const long pid = TempWriter(it->path().filename().string(), base);
        // Only "no such process" proves the writer gone; pid 0 or less would name a group.
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         bool create_folders) {
    const std::filesystem::path target(path);
    std::error_code ec;
    if (create_folders && target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    std::string temp;
    const int fd = CreateTemp(path, temp);
    if (fd < 0) {
        if (error != nullptr)
            *error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int saved_errno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (error != nullptr) {
            *error = (written ? "cannot rename " + temp + " to " + path + ": "
                              : "cannot write " + temp + ": ") +
                     std::strerror(written ? errno : saved_errno);
        }
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

}  // namespace engine
