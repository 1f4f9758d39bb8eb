// Figures of the game's page in headless chromium (scripts/web --bench): the download's size,
// the first menu frame after the page loads, the cost of a whole 11x11 match frame at
// 1080x1920, and the frames per second a phone (device scale 2.625) shows when every frame
// is drawn whole. node bench.mjs URL SITE
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { Game, launchPhone } from './phone.mjs';

const [url, site] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), 'tafl-bench-'));
let runs = 0;

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : NaN;
}
function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(v.length * p))] : NaN;
}

async function open(query, viewport, scale) {
  const context = await launchPhone(join(profile, `run-${++runs}`), viewport, scale);
  const page = context.pages()[0] || await context.newPage();
  await page.goto(url + query);
  const game = new Game(page, profile);
  await game.firstFrame(10000);
  return { context, page, game };
}

// Every frame drawn whole for `seconds` (Module.taflDrawWhole) while the match stands;
// resolves with what the page measured meanwhile.
async function drawWhole(page, game, seconds) {
  await game.settle();
  await page.evaluate(() => { Module.taflDrawWhole = true; Module.taflTimes = []; });
  await game.frames(10);
  const before = await page.evaluate(() => ({ frames: Module.taflFrames, at: performance.now() }));
  await page.waitForTimeout(seconds * 1000);
  const result = await page.evaluate((b) => ({
    times: Module.taflTimes.slice(10),
    fps: (Module.taflFrames - b.frames) * 1000 / (performance.now() - b.at),
  }), before);
  await page.evaluate(() => { Module.taflDrawWhole = false; });
  return result;
}

function downloadSize() {
  const files = ['tafl.wasm', 'tafl.js', 'tafl.worker.js', 'tafl.data', 'index.html', 'loader.js',
                 'tafl.css'];
  let raw = 0;
  let packed = 0;
  for (const f of files) {
    const bytes = readFileSync(join(site, f));
    raw += bytes.length;
    packed += gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, packed };
}

const phone = { width: 412, height: 732 };
const mb = (n) => (n / 1e6).toFixed(2);

const size = downloadSize();
console.log(`download: ${mb(size.packed)} MB gzipped (${mb(size.raw)} MB as served); target < 3 MB`);

const firsts = [];
for (let i = 0; i < 3; i++) {
  const { context, page } = await open('', phone, 2.625);
  firsts.push(await page.evaluate(() => Module.taflFirstFrameAt));
  await context.close();
}
console.log(`first menu frame: ${median(firsts).toFixed(0)} ms after navigation (median of 3: ` +
            `${firsts.map((t) => t.toFixed(0)).join(', ')}); target 1500 ms`);

{
  const { context, page, game } = await open('?play=Copenhagen', { width: 1080, height: 1920 }, 1);
  const { times } = await drawWhole(page, game, 4);
  const whole = times.filter((t) => t.share > 0.99);
  const total = whole.map((t) => t.draw + t.put);
  console.log(`11x11 match frame at 1080x1920, drawn whole: median ${median(total).toFixed(2)} ms, ` +
              `95th ${percentile(total, 0.95).toFixed(2)} ms (drawing ${median(whole.map((t) => t.draw)).toFixed(2)}` +
              ` ms, putImageData ${median(whole.map((t) => t.put)).toFixed(2)} ms; ${whole.length} frames); target <= 8 ms`);
  await context.close();
}

{
  const { context, page, game } = await open('?play=Copenhagen', phone, 2.625);
  const { fps, times } = await drawWhole(page, game, 4);
  const canvas = await game.canvasSize();
  const total = times.map((t) => t.draw + t.put);
  console.log(`phone at device scale 2.625 (${canvas.width}x${canvas.height}), every frame drawn whole: ` +
              `${fps.toFixed(1)} frames shown per second (frame median ${median(total).toFixed(2)} ms); ` +
              'target 60');
  await context.close();
}

rmSync(profile, { recursive: true, force: true });
