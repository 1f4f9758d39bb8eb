// Emscripten's libuuid has no uuid_generate_random; its uuid_generate makes a random (version
// 4) id from the browser's crypto source, which is what the game asks for.
#pragma once

#include_next <uuid/uuid.h>

static inline void uuid_generate_random(uuid_t out) {
    uuid_generate(out);
}
