#include "engine/platform/web/web_display.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/platform/web/dom_input.h"

namespace engine {

namespace {

// The context is opaque: our frames are, and the browser skips blending them with the page.
EM_JS(int, tafl_display_open, (const char* selector), {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas)
        return 0;
    Module.taflContext = canvas.getContext('2d', {alpha : false, desynchronized : true});
    return Module.taflContext ? 1 : 0;
});

// The heap is shared between threads, and ImageData takes no shared memory: the rows are
// copied into an image of the part's size, kept while that size stays.
EM_JS(void, tafl_display_put, (const uint8_t* frame, int width, int x, int y, int w, int h), {
    var ctx = Module.taflContext;
    var image = Module.taflImage;
    if (!image || image.width != w || image.height != h) {
        image = Module.taflImage = ctx.createImageData(w, h);
    }
    var data = image.data;
    var stride = width * 4;
    var row = w * 4;
    if (x == 0 && w == width) {
        data.set(HEAPU8.subarray(frame + y * stride, frame + (y + h) * stride));
    } else {
        for (var i = 0; i < h; i++) {
            var from = frame + (y + i) * stride + x * 4;
            data.set(HEAPU8.subarray(from, from + row), i * row);
        }
    }
    ctx.putImageData(image, x, y);
    // For the page's tests and measurements: how many frames were shown, the first when.
    if (!Module.taflFrames)
        Module.taflFirstFrameAt = performance.now();
    Module.taflFrames = (Module.taflFrames || 0) + 1;
});

}  // namespace

WebDisplay::WebDisplay(std::string selector) : selector_(std::move(selector)) {
    ok_ = tafl_display_open(selector_.c_str()) != 0;
}

Vec2i WebDisplay::WantedSize() const {
    double w = 0, h = 0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    return CanvasPixels(w, h, emscripten_get_device_pixel_ratio());
}

void WebDisplay::SetSize(Vec2i size) {
    emscripten_set_canvas_element_size(selector_.c_str(), size.x, size.y);
}

void WebDisplay::Put(const uint8_t* frame, int width, RectI part) {
    tafl_display_put(frame, width, part.x, part.y, part.w, part.h);
}

}  // namespace engine
