// Where a whole 11x11 match frame's time goes in the page (scripts/web --profile): chromium's
// sampling profiler over the bench's frame (?play=Copenhagen at 1080x1920, every frame drawn
// whole) on a build with function names (--profiling-funcs), self time per function over the
// page's busy samples. node profile.mjs URL [SECONDS]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Game, launchPhone } from './phone.mjs';

const [url, seconds = '4'] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), 'tafl-profile-'));
const context = await launchPhone(join(profile, 'run'), { width: 1080, height: 1920 }, 1);
const page = context.pages()[0] || await context.newPage();
await page.goto(url + '?play=Copenhagen');
const game = new Game(page, profile);
await game.firstFrame(10000);
await game.settle();
await page.evaluate(() => { Module.taflDrawWhole = true; });
await game.frames(10);

const cdp = await context.newCDPSession(page);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
await cdp.send('Profiler.start');
await page.waitForTimeout(Number(seconds) * 1000);
const { profile: samples } = await cdp.send('Profiler.stop');

// Self time per function name, as shares of the samples on the page's main thread.
const byId = new Map(samples.nodes.map((n) => [n.id, n]));
const self = new Map();
let total = 0;
for (const id of samples.samples) {
  const frame = byId.get(id).callFrame;
  const name = frame.functionName || `(${frame.url.split('/').pop() || 'program'})`;
  if (name === '(idle)' || name === '(program)') continue;
  self.set(name, (self.get(name) || 0) + 1);
  total += 1;
}
const rows = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 30);
console.log(`${total} busy samples`);
for (const [name, n] of rows) {
  console.log(`${(100 * n / total).toFixed(1).padStart(5)} %  ${name}`);
}
await context.close();
rmSync(profile, { recursive: true, force: true });
