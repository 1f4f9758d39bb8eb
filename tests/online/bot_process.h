#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A child program whose standard output and error are read line by line while it runs.
class BotProcess {
  public:
    using Millis = std::chrono::milliseconds;

    BotProcess(const std::string& program, const std::vector<std::string>& args);
    // Kills the child if it still runs.
    ~BotProcess();
    BotProcess(const BotProcess&) = delete;
    BotProcess& operator=(const BotProcess&) = delete;

    std::vector<std::string> Lines();
    // Waits until a line containing `fragment` was printed; false on timeout or exit first.
    bool WaitFor(const std::string& fragment, Millis timeout);
    // The exit status, or -1 when the child had to be killed after `timeout`.
    int Wait(Millis timeout);
    // Everything printed, for failure messages.
    std::string Output();

  private:
    void ReadAll(int fd);

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool eof_ = false;
    std::thread reader_;
};
