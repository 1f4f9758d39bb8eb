#pragma once

#include <netinet/in.h>

#include <cstdint>

// 127.0.0.1:port.
sockaddr_in LoopbackAddress(uint16_t port);
// A port nobody listens on at the moment, for a child process to take.
uint16_t FreeLoopbackPort();
// True when something accepts connections on 127.0.0.1:port.
bool LoopbackPortOpen(uint16_t port);
