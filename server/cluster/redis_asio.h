#pragma once

// A standard header first: Asio picks its allocator from what the library declared so far, and
// every file must agree.
#include <memory>

#include <asio/any_io_executor.hpp>

struct redisAsyncContext;

// Drives a hiredis async context from an Asio loop: hiredis' read and write interest is turned
// into waits on its socket, which call back into hiredis when the socket is ready. The waits
// hold the adapter, so a context that hiredis frees from inside a callback leaves nothing
// dangling; the socket stays hiredis' to close.
//
// Call once, right after the context was made; hiredis removes the adapter when it frees the
// context.
void AttachToAsio(redisAsyncContext& context, const asio::any_io_executor& executor);
