#pragma once

#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

// Starts `args` (args[0] the binary) with stdout, and stderr when `quiet_errors`, on /dev/null
// and none of our descriptors; throws when it cannot fork.
pid_t StartQuietChild(std::vector<std::string> args, bool quiet_errors);
// Polls `ready` for up to 20 s (a loaded machine starts children slowly); false when it never
// held, or at once when the child `pid` (if given) has exited meanwhile, `pid` then being -1.
bool WaitUntilReady(const std::function<bool()>& ready, pid_t* pid = nullptr);
// Starts a child that listens on loopback `port` (`start(port)`) and waits until `ready(port)`:
// the child, or -1 when it exited first (its port was taken). Throws `what` when it runs and
// never gets ready.
using StartFn = std::function<pid_t(uint16_t port)>;
using ReadyFn = std::function<bool(uint16_t port)>;
pid_t StartListeningOn(uint16_t port, const StartFn& start, const ReadyFn& ready,
                       const std::string& what);
// The same on a port found free. Another test's connection can take that port before the child
// binds it: the child then exits, and another port is tried, up to 5 times. `port` becomes the
// one it listens on.
pid_t StartOnFreePort(uint16_t& port, const StartFn& start, const ReadyFn& ready,
                      const std::string& what);
// SIGKILL and reap; `pid` becomes -1. Nothing when it is not running.
void KillChild(pid_t& pid);
