// Processes saving the settings and the identity over and over are killed at random moments:
// every read, while they save and after they die, finds the old file or a new one, whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "match/identity.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A writer whose killer died still ends.
constexpr int kMaxWrites = 20000;

// Writer w's n-th value: its numbers, then a length and a letter of its own.
std::string Payload(int writer, int n) {
    // Lengths vary between 1000 and 7999, so files grow and shrink from save to save: n = 17 gives
    // 7613, n = 18 gives 1002, because 18 * 389 = 7002. A short text written over a longer one
    // would show the old tail.
    const size_t length = 1000 + static_cast<size_t>(n * 389 % 7000);
    return std::to_string(writer) + ":" + std::to_string(n) + ":" +
           std::string(length, static_cast<char>('a' + writer)) + ":end";
}

// Runs in the forked child and must not return, or the child would go on with the parent's test
// code. `_exit` ends it without the exit handlers and stream buffers copied from the parent.
[[noreturn]] void SaveUntilKilled(const fs::path& dir, int writer, int ready) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    engine::Settings settings((dir / "settings.json").string());
    std::string error;
    // Sent once the settings object exists, so the parent's random delay covers saving rather than
    // start-up.
    [[maybe_unused]] const ssize_t said = ::write(ready, "r", 1);
    for (int n = 0; n < kMaxWrites; ++n) {
        settings.SetString("data", Payload(writer, n));
        Identity::WriteFile((dir / "id").string(), Identity::NewGuid(), error);
    }
    ::_exit(0);
}

// A kill, not a power cut: readers see the page cache, so a folder in memory tests the same
// and spares the disk's slow flushes.
fs::path MemoryFolder() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// Gives an empty string for a file that cannot be opened; neither check accepts that, so a missing
// file is reported as a problem too.
std::string Read(const fs::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

bool IsGuidText(const std::string& text) {
    return text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
           text[23] == '-' && text.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

// Reads the files many times while the writers save, so a damaged moment does not slip by:
// a file as it was saved is recognised without parsing it.
class Checker {
  public:
    explicit Checker(fs::path dir) : dir_(std::move(dir)) {}

    void Check() {
        ++reads;
        const std::string text = Read(dir_ / "settings.json");
        if (!IsSaved(text))
            CheckParsed(text);
        const std::string id = Read(dir_ / "id");
        if (!IsGuidText(id))
            problems.push_back("identity \"" + id + "\"");
    }

    int reads = 0;
    std::vector<std::string> problems;
    std::set<int> writers;  // whose settings were read

  private:
    // Takes writer and n from the start of the value, rebuilds the whole file these two must give
    // and compares all of it. False means only "not recognised": before the first save by a writer
    // there is no data entry, and CheckParsed decides.
    bool IsSaved(const std::string& text) {
        const size_t data = text.find("\"data\": \"");
        int writer = -1;
        int n = -1;
        // The searched text is nine characters long, so `data + 9` is where the value begins;
        // `1:18:bbb` yields writer 1 and n 18.
        if (data == std::string::npos ||
            std::sscanf(text.c_str() + data + 9, "%d:%d:", &writer, &n) != 2 || writer < 0 || n < 0)
            return false;
        // Each expected text is built once. The writers of every round count from 0 again, so
        // later rounds find theirs here.
        auto [saved, added] = saved_.try_emplace({writer, n});
        // The layout has to match the saved file, with two-space indent and a final newline;
        // otherwise the text takes the slow way through CheckParsed, which does not depend on
        // layout.
        if (added)
            saved->second =
                nlohmann::json{{"data", Payload(writer, n)}, {"kept", "yes"}}.dump(2) + "\n";
        if (text != saved->second)
            return false;
        writers.insert(writer);
        return true;
    }

    // Judges by content: the text must be a JSON object, still hold `kept`, and carry either no
    // `data` yet or exactly the Payload that its own numbers name. A value cut short fails, since
    // its length follows from n.
    void CheckParsed(const std::string& text) {
        // With exceptions off, broken text comes back as a discarded value instead of ending the
        // test.
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            problems.push_back("settings not a JSON object: \"" + text.substr(0, 40) + "\"");
        } else if (json.value("kept", "") != "yes") {
            problems.push_back("the setting saved before the writers is lost");
        } else if (json.contains("data")) {
            const std::string data =
                json["data"].is_string() ? json["data"].get<std::string>() : "";
            int writer = -1;
            int n = -1;
            if (std::sscanf(data.c_str(), "%d:%d:", &writer, &n) != 2 || data != Payload(writer, n))
                problems.push_back("a torn value: \"" + data.substr(0, 40) + "\"");
            else
                writers.insert(writer);
        }
    }

    fs::path dir_;
    std::map<std::pair<int, int>, std::string> saved_;
};

// Sorted, because a directory is listed in no fixed order and the caller compares with a fixed
// list.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts `count` writers and returns once each is about to save.
std::vector<pid_t> StartWriters(const fs::path& dir, int count) {
    std::vector<pid_t> children;
    int ready[2];
    // An empty or short result tells the caller that the pipe or a fork failed.
    if (::pipe(ready) != 0)
        return children;
    for (int w = 0; w < count; ++w) {
        const pid_t child = ::fork();
        if (child == 0)
            SaveUntilKilled(dir, w, ready[1]);
        if (child > 0)
            children.push_back(child);
    }
    ::close(ready[1]);
    // The parent's own write end is closed by now, so if a writer dies before sending its byte,
    // read returns 0 once no writer holds the pipe, and the wait ends.
    char started = 0;
    for (size_t w = 0; w < children.size() && ::read(ready[0], &started, 1) == 1;)
        ++w;
    ::close(ready[0]);
    return children;
}

}  // namespace

TEST(KilledSaves, EveryReadFindsTheOldFilesOrNewOnesWhole) {
    struct Case {
        int writers;
        int rounds;
    } cases[] = {{1, 100}, {2, 100}};
    for (const Case& c : cases) {
        const fs::path dir = MemoryFolder() / tafl_test::ScratchDir("tafl_killed").filename();
        fs::create_directories(dir);
        // Saved before any writer starts: each one must carry it through its own saves, which
        // Checker tests on every read.
        engine::Settings(dir / "settings.json").SetString("kept", "yes");
        std::string error;
        ASSERT_TRUE(Identity::WriteFile((dir / "id").string(), Identity::NewGuid(), error));
        // A fixed seed, 2027 for one writer and 2028 for two, draws the same delays on each run;
        // how far the writers have come by then still varies.
        std::mt19937 random(2026 + c.writers);
        std::uniform_int_distribution<int> moment_us(0, 3000);
        Checker checker(dir);
        for (int round = 0; round < c.rounds; ++round) {
            const std::vector<pid_t> children = StartWriters(dir, c.writers);
            ASSERT_EQ(children.size(), static_cast<size_t>(c.writers));
            const auto kill_at =
                std::chrono::steady_clock::now() + std::chrono::microseconds(moment_us(random));
            // Runs at least once, even when the drawn delay is 0.
            do {
                checker.Check();
            } while (std::chrono::steady_clock::now() < kill_at);
            for (const pid_t child : children)
                ::kill(child, SIGKILL);
            // Once the children are reaped none of them can still write, so the check below sees
            // what their deaths left behind.
            for (const pid_t child : children)
                ::waitpid(child, nullptr, 0);
            checker.Check();
        }
        // The message is built only when the expectation fails, so `front()` is not called on an
        // empty list.
        EXPECT_TRUE(checker.problems.empty())
            << c.writers << " writers: " << checker.problems.size() << " bad reads of "
            << checker.reads << ", the first: " << checker.problems.front();
        EXPECT_EQ(checker.writers.size(), static_cast<size_t>(c.writers)) << "all got to save";
        // A restart keeps every setting and clears what the dead writers left.
        engine::LogCapture log;
        const engine::Settings settings((dir / "settings.json").string());
        EXPECT_EQ(settings.GetString("kept"), "yes");
        EXPECT_FALSE(log.Contains("damaged"));
        std::string id;
        EXPECT_EQ(Identity::ReadFile((dir / "id").string(), id, error), Identity::ReadResult::Read);
        // Listed after both files were opened as a new start would, so a leftover that survives
        // this fails the comparison.
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"id", "settings.json"}));
        fs::remove_all(dir);
    }
}
