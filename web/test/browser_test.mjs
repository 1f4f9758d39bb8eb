// The game's page in headless chromium, as a phone shows it: node browser_test.mjs URL SITE.
// Each check prints one line; the run fails when one does. Screenshots of the phone's screen
// go to $TAFL_WEB_SHOTS for people to look at.
import { mkdirSync, mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Game, launchPhone, portrait, landscape } from './phone.mjs';
import { onlineMatch } from './online_test.mjs';

// The attackers' first move on each built-in board size: the piece below the top middle
// steps sideways (squares counted from the bottom left).
const OPENING = {
  7: { from: [3, 6], to: [5, 6] },
  9: { from: [4, 7], to: [1, 7] },
};

const [url, site] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const shots = process.env.TAFL_WEB_SHOTS;
mkdirSync(shots, { recursive: true });

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push([name, null]);
    console.log(`PASS ${name}`);
  } catch (e) {
    results.push([name, e]);
    console.log(`FAIL ${name}\n     ${String(e && e.stack || e).split('\n').join('\n     ')}`);
  }
}

function expect(ok, what) {
  if (!ok) throw new Error(what);
}

const profile = mkdtempSync(join(tmpdir(), 'tafl-web-'));
const context = await launchPhone(join(profile, 'phone'));
const page = context.pages()[0] || await context.newPage();
const game = new Game(page, shots);
let started = false;
let played = false;

await check('WebTafl.TheMenuIsShownWithinThreeSecondsAtTheDevicesPixels', async () => {
  const t0 = Date.now();
  await page.goto(url);
  await game.firstFrame(3000);
  const ms = Date.now() - t0;
  const canvas = await game.canvasSize();
  expect(canvas.width === 1082 && canvas.height === 1922,
         `the canvas is ${canvas.width}x${canvas.height}, not 412x732 at 2.625 (1082x1922)`);
  const colours = await game.distinctColours();
  expect(colours >= 12, `the first frame looks blank (${colours} colours)`);
  expect(await game.shown('Question'), 'the first start asks about the rules');
  await game.shot('menu-first-start-portrait');
  console.log(`     first frame after ${ms} ms, ${colours} colours sampled`);
  started = true;
});

// The canvas blends rows four pixels at a time with wasm SIMD; only a browser runs those loops.
await check('WebTafl.TheCanvasSimdRowsGiveThePixelsOfThePlainLoops', async () => {
  const unlike = await page.evaluate(() => Module._tafl_rows_unlike_portable());
  expect(unlike === 0, `${unlike} rows differ from the plain loops'`);
});

await check('WebTafl.TapsPlayAMoveAgainstTheComputerAndItAnswers', async () => {
  expect(started, 'the page did not start');
  await game.tap('Question/Cancel');
  await game.until(async () => !(await game.shown('Question')), 'the question closes');
  await game.until(async () => (await game.audioState()) === 'running',
                   'the sound output runs after the first touch');
  await game.shot('menu-portrait');
  const ink = await game.darkestInside('Menu/Content/Column/Play AI');
  expect(ink.every((v) => v < 110), `the caption on the gold button is not dark ink (${ink})`);
  await game.tap('Menu/Content/Column/Play AI');
  await game.until(() => game.shown('Set-up/Begin'), 'the set-up screen opens');
  await game.tap('Set-up/Map Page/Side/Attackers');
  await game.shot('setup-portrait');
  await game.tap('Set-up/Begin');
  await game.until(async () => (await game.state()).state === 'Game', 'the match starts');
  const state = await game.state();
  expect(state.team === 0, `playing the attackers (team ${state.team})`);
  const move = OPENING[state.width];
  expect(move, `a first move for a board ${state.width} wide`);
  await game.settle();
  await game.shot('match-portrait');
  await game.tapSquare(...move.from);
  await game.until(async () => (await game.state()).selected, 'the piece is picked up');
  await game.tapSquare(...move.to);
  await game.until(async () => (await game.state()).moves[0] === 1, 'the move is played');
  await game.until(async () => (await game.state()).moves[1] === 1, 'the computer answers',
                   20000);
  await game.settle();
  await game.shot('match-answered-portrait');
  played = true;
});

await check('WebTafl.TwoFingersSpreadingZoomInAndTheWheelZoomsOut', async () => {
  expect(played, 'no match to zoom');
  const square = async () => {
    const a = await game.square(0, 0);
    const b = await game.square(1, 0);
    return Math.hypot(b.x - a.x, b.y - a.y);
  };
  await game.settle();
  const before = await square();
  await game.pinch(60, 220);
  await game.settle();
  const after = await square();
  expect(after > before * 1.3, `a square is ${after.toFixed(1)} px wide after the pinch, ` +
                               `${before.toFixed(1)} px before`);
  await game.shot('match-zoomed-portrait');
  // The mouse's wheel turned away from the user zooms out again, as on the desktop.
  const viewport = page.viewportSize();
  await page.mouse.move(viewport.width / 2, viewport.height / 2);
  for (let i = 0; i < 12; i++) {  // twelve notches, a little each as on the desktop
    await page.mouse.wheel(0, -100);
    await game.frames(2);
  }
  await game.settle();
  const out = await square();
  expect(out < after * 0.97, `a square is ${out.toFixed(1)} px wide after the wheel, ` +
                            `${after.toFixed(1)} px before`);
});

await check('WebTafl.TurningThePhoneFramesTheBoardAgainAndTheMenuFollows', async () => {
  expect(played, 'no match to turn');
  await page.setViewportSize(landscape);
  await game.until(async () => (await game.canvasSize()).width === 1922, 'the canvas turns');
  await game.settle();
  // The board's middle square (it was zoomed in on, so a corner may be out of sight).
  const middle = Math.floor((await game.state()).width / 2);
  const p = await game.square(middle, middle);
  const size = await game.canvasSize();
  expect(p && p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height,
         `the board is on the turned screen (its middle at ${JSON.stringify(p)})`);
  await game.shot('match-landscape');
  await game.tap('Game/Resign');
  await game.tap('Resign Panel/Card/Yes');
  await game.until(() => game.shown('Game/Result/Card/Menu'), 'the result is shown');
  await game.tap('Game/Result/Card/Menu');
  await game.until(async () => (await game.state()).state === 'Menu', 'back on the menu');
  await game.until(() => game.shown('Menu/Content/Column/Play AI'), 'the menu is shown');
  await game.shot('menu-landscape');
  await game.tap('Menu/Content/Column/Play AI');
  await game.until(() => game.shown('Set-up/Begin'), 'the set-up screen opens');
  await game.shot('setup-landscape');
  await page.setViewportSize(portrait);
  await game.until(async () => (await game.canvasSize()).width === 1082, 'the canvas turns back');
});

await check('WebTafl.AReloadKeepsTheSettings', async () => {
  expect(started, 'the page did not start');
  await game.until(() => page.evaluate(() => (Module.taflSyncs || 0) > 0),
                   'the settings reach IndexedDB');
  await page.reload();
  await game.firstFrame(3000);
  // The first start's question is asked once: its answer was kept.
  await game.until(() => game.shown('Menu/Content/Column/Play AI'), 'the menu is shown');
  expect(!(await game.shown('Question')), 'the first-start question is asked again');
});

await context.close();

await check('WebTafl.WithoutCrossOriginIsolationThePageSaysWhatItNeeds', async () => {
  const plain = spawn('python3', [join(here, '../../scripts/web_server.py'), '--root', site,
                                  '--port', '0', '--quiet', '--plain']);
  try {
    const address = await new Promise((resolve, reject) => {
      plain.stdout.on('data', (d) => {
        const m = /serving (\S+)/.exec(String(d));
        if (m) resolve(m[1]);
      });
      plain.on('exit', (code) => reject(new Error(`the plain server exited (${code})`)));
    });
    const other = await launchPhone(join(profile, 'plain'));
    try {
      const page2 = other.pages()[0] || await other.newPage();
      await page2.goto(address);
      await page2.waitForFunction(() => window.taflFailed, null, { timeout: 5000 });
      const text = await page2.locator('#problem').innerText();
      expect(/Cross-Origin-Opener-Policy/.test(text) && /SharedArrayBuffer/.test(text),
             `the page says: ${text}`);
      expect(await page2.locator('#loading').isHidden(), 'the loading indicator stays');
      await page2.screenshot({ path: join(shots, 'not-isolated-portrait.png') });
    } finally {
      await other.close();
    }
  } finally {
    plain.kill();
  }
});

const server = process.env.TAFL_SERVER;
if (server && existsSync(server)) {
  await check('WebTafl.TwoPagesPlayEachOtherThroughTheServersWebSocket', async () => {
    await onlineMatch(url, server, profile, shots);
  });
} else {
  console.log(`SKIP WebTafl.TwoPagesPlayEachOtherThroughTheServersWebSocket (no ${server})`);
}

rmSync(profile, { recursive: true, force: true });
const failed = results.filter(([, e]) => e).length;
console.log(`${results.length - failed} passed, ${failed} failed; screenshots in ${shots}`);
process.exit(failed ? 1 : 0);
