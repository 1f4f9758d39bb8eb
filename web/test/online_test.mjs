// Two phones matched through tafl-server's WebSocket port; each sees the other's move.
import { spawn } from 'node:child_process';
import { join } from 'node:path';

import { Game, launchPhone } from './phone.mjs';

// A server on free ports of loopback; resolves with its WebSocket port once it listens.
function startServer(binary) {
  const server = spawn(binary, ['--bind', '127.0.0.1', '--port', '0', '--ws-port', '0'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  const port = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server did not listen:\n${lines.join('\n')}`)),
                             10000);
    const read = (chunk) => {
      for (const line of String(chunk).split('\n')) {
        if (line) lines.push(line);
        const m = /WebSocket on port (\d+)/.exec(line);
        if (m) {
          clearTimeout(timer);
          resolve(Number(m[1]));
        }
      }
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('exit', (code) => reject(new Error(`the server exited (${code}):\n${lines.join('\n')}`)));
  });
  return { server, port, lines };
}

// From the first start to the queue: the rules question declined, an alias given through the
// keyboard, then Play Online. Resolves once the match has started.
async function queueUp(game, alias) {
  let named = false;
  let queued = false;
  await game.until(async () => {
    if (await game.shown('Question/Cancel')) {
      await game.tap('Question/Cancel');
    } else if (!named && await game.shown('Alias/Card/Field')) {
      await game.tap('Alias/Card/Field');
      await game.page.keyboard.type(alias);
      await game.tap('Alias/Card/OK');
      named = true;
    } else if (!queued && !(await game.shown('Alias')) &&
               await game.shown('Menu/Content/Column/Online/Play Online')) {
      await game.tap('Menu/Content/Column/Online/Play Online');
      queued = true;
    }
    const state = await game.state();
    return state && state.state === 'Game';
  }, `${alias} reaches a match`, 30000);
}

export async function onlineMatch(url, binary, profile, shots) {
  const { server, port, lines } = startServer(binary);
  const contexts = [];
  try {
    const ws = await port;
    const page_url = `${url}?online=1&server=ws://127.0.0.1:${ws}/`;
    const games = [];
    for (const name of ['anna', 'bjorn']) {
      const context = await launchPhone(join(profile, `online-${name}`));
      contexts.push(context);
      const page = context.pages()[0] || await context.newPage();
      await page.goto(page_url);
      const game = new Game(page, shots);
      await game.firstFrame(5000);
      games.push(game);
    }
    await Promise.all([queueUp(games[0], 'anna'), queueUp(games[1], 'bjorn')]);
    const teams = await Promise.all(games.map(async (g) => (await g.state()).team));
    const attacker = games[teams.indexOf(0)];
    const defender = games[teams.indexOf(1)];
    if (!attacker || !defender) throw new Error(`the teams are ${teams}`);
    const width = (await attacker.state()).width;
    if (width !== 7) throw new Error(`the server's map is ${width} wide, not Brandubh's 7`);

    // Brandubh: the attacker below the top middle steps right, the defender above the King
    // steps left (squares counted from the bottom left).
    await attacker.tapSquare(3, 6);
    await attacker.tapSquare(5, 6);
    await defender.until(async () => (await defender.state()).moves[0] === 1,
                         'the defender sees the attacker\'s move', 10000);
    await defender.tapSquare(3, 4);
    await defender.tapSquare(1, 4);
    await attacker.until(async () => (await attacker.state()).moves[1] === 1,
                         'the attacker sees the defender\'s move', 10000);
    await attacker.shot('online-attacker-portrait');
    await defender.shot('online-defender-portrait');
  } catch (e) {
    throw new Error(`${e.message}\n     server log:\n       ${lines.slice(-12).join('\n       ')}`);
  } finally {
    for (const c of contexts) await c.close();
    server.kill();
  }
}
