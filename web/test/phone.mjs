// A phone in headless chromium and the game on its page: taps on the game's own controls and
// board squares (found through the game's probe, tafl_probe in app/tafl/web_probe.cpp).
import { chromium } from 'playwright-core';
import { join } from 'node:path';

export const portrait = { width: 412, height: 732 };
export const landscape = { width: 732, height: 412 };
const scale = 2.625;

// A fresh profile each time (`dir` must not exist yet). Playwright adds --no-sandbox itself
// when it runs as root.
export async function launchPhone(dir, viewport = portrait, deviceScaleFactor = scale) {
  return chromium.launchPersistentContext(dir, {
    executablePath: process.env.TAFL_CHROMIUM,
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport,
    deviceScaleFactor,
    hasTouch: true,
    isMobile: true,
  });
}

export class Game {
  constructor(page, shots) {
    this.page = page;
    this.shots = shots;
    this.lines = [];
    page.on('console', (m) => this.lines.push(m.text()));
    page.on('pageerror', (e) => this.lines.push(`page error: ${e.message}`));
  }

  async firstFrame(timeout) {
    await this.page.waitForFunction(() => window.taflFailed || (window.Module && Module.taflFrames > 0),
                                    null, { timeout });
    const failed = await this.page.evaluate(() => window.taflFailed);
    if (failed) throw new Error(`the page says: ${failed}`);
  }

  probe(question) {
    return this.page.evaluate((q) => {
      const size = 512;
      const buffer = Module._malloc(size);
      try {
        const n = Module.ccall('tafl_probe', 'number', ['string', 'number', 'number'],
                               [q, buffer, size]);
        return n < 0 ? null : JSON.parse(Module.UTF8ToString(buffer));
      } finally {
        Module._free(buffer);
      }
    }, question);
  }

  state() { return this.probe('state'); }
  audioState() {
    return this.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                    Module.SDL2.audioContext.state);
  }
  square(x, y) { return this.probe(`square:${x},${y}`); }
  async shown(path) { return (await this.probe(`control:${path}`)) !== null; }

  canvasSize() {
    return this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.width, height: c.height };
    });
  }

  // Colours among a grid of the canvas's pixels: a blank or one-colour frame has a few.
  distinctColours() {
    return this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let y = 0; y < c.height; y += 16) {
        for (let x = 0; x < c.width; x += 16) {
          const i = (y * c.width + x) * 4;
          seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        }
      }
      return seen.size;
    });
  }

  // A finger's tap in CSS pixels; the game's positions are canvas pixels.
  // The darkest pixel in the middle of a control (its caption, on a button), as [r, g, b].
  async darkestInside(path) {
    const r = await this.probe(`control:${path}`);
    if (!r) throw new Error(`${path} is not shown`);
    return this.page.evaluate((r) => {
      const c = document.getElementById('canvas');
      const x0 = Math.round(r.x + r.w / 4), y0 = Math.round(r.y + r.h * 0.3);
      const w = Math.round(r.w / 2), h = Math.round(r.h * 0.4);
      const data = c.getContext('2d').getImageData(x0, y0, w, h).data;
      let best = [255, 255, 255];
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] + data[i + 1] + data[i + 2] < best[0] + best[1] + best[2]) {
          best = [data[i], data[i + 1], data[i + 2]];
        }
      }
      return best;
    }, r);
  }

  async tapAt(p) {
    const ratio = await this.page.evaluate(() => window.devicePixelRatio);
    await this.page.touchscreen.tap(p.x / ratio, p.y / ratio);
    await this.frames(3);
  }

  async tap(path) {
    const r = await this.probe(`control:${path}`);
    if (!r) throw new Error(`${path} is not shown`);
    await this.tapAt({ x: r.x + r.w / 2, y: r.y + r.h / 2 });
  }

  async tapSquare(x, y) {
    await this.settle();
    const p = await this.square(x, y);
    if (!p) throw new Error('no camera');
    await this.tapAt(p);
  }

  // Two fingers `from` CSS pixels apart about the screen's middle, moved to `to` apart over
  // `steps` frames (real touch events with two ids, as a phone sends them).
  async pinch(from, to, steps = 12) {
    const size = this.page.viewportSize();
    const cdp = await this.page.context().newCDPSession(this.page);
    const points = (gap) => [{ x: size.width / 2 - gap / 2, y: size.height / 2, id: 1 },
                             { x: size.width / 2 + gap / 2, y: size.height / 2, id: 2 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(from) });
    await this.frames(2);
    for (let i = 1; i <= steps; i++) {
      await cdp.send('Input.dispatchTouchEvent',
                     { type: 'touchMove', touchPoints: points(from + (to - from) * i / steps) });
      await this.frames(1);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await this.frames(2);
    await cdp.detach();
  }

  // Until the camera stops moving: the same square in the same place a few frames apart.
  async settle() {
    let last = null;
    for (let i = 0; i < 100; i++) {
      const p = await this.square(0, 0);
      if (last && p && Math.abs(p.x - last.x) < 0.5 && Math.abs(p.y - last.y) < 0.5) return;
      last = p;
      await this.frames(6);
    }
    throw new Error('the camera never settles');
  }

  frames(n) {
    return this.page.evaluate((count) => new Promise((done) => {
      let left = count;
      const step = () => (--left <= 0 ? done() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }

  async until(condition, what, timeout = 5000) {
    const end = Date.now() + timeout;
    while (Date.now() < end) {
      if (await condition()) return;
      await this.frames(2);
    }
    const tail = this.lines.slice(-8).join('\n       ');
    throw new Error(`timed out waiting: ${what}\n     last page lines:\n       ${tail}`);
  }

  async shot(name) {
    await this.frames(2);
    await this.page.screenshot({ path: join(this.shots, `${name}.png`) });
  }
}
