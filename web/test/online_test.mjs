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

// Whether the hidden input a phone's keyboard types into has the page's focus.
function keyboardShown(game) {
  return game.page.evaluate(() => !!Module.taflTextInput &&
                                  document.activeElement === Module.taflTextInput);
}

// Text as a phone's keyboard gives it: no key codes, one input event per character on the
// focused hidden input, and a deletion.
async function typeOnThePhone(game, text) {
  await game.page.evaluate((t) => {
    const input = document.activeElement;
    const put = (inputType, data) => {
      input.value += data || '';
      input.dispatchEvent(new InputEvent('input', { inputType, data, bubbles: true }));
    };
    for (const c of t + 'x') put('insertText', c);
    put('deleteContentBackward', null);
  }, text);
  await game.frames(3);
}

// From the first start to the queue: the rules question declined, an alias typed into the
// alias field (on the phone's keyboard or a real one), then Play Online. Resolves once the
// match has started.
async function queueUp(game, alias, phoneKeyboard) {
  let named = false;
  let queued = false;
  await game.until(async () => {
    if (await game.shown('Question/Cancel')) {
      await game.tap('Question/Cancel');
    } else if (!named && await game.shown('Alias/Card/Field')) {
      await game.tap('Alias/Card/Field');
      if (!(await keyboardShown(game))) throw new Error('no keyboard for the alias field');
      if (phoneKeyboard) {
        await typeOnThePhone(game, alias);
      } else {
        await game.page.keyboard.type(alias);
      }
      await game.tap('Alias/Card/OK');
      named = true;
    } else if (!queued && !(await game.shown('Alias')) &&
               await game.shown('Menu/Content/Column/Online/Play Online')) {
      if (await keyboardShown(game)) throw new Error('the keyboard stays after the alias');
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
    await Promise.all([queueUp(games[0], 'anna', false), queueUp(games[1], 'bjorn', true)]);
    const names = await Promise.all(games.map((g) => g.probe('text:Game/Opponent/Name')));
    // Exactly the aliases typed: the phone keyboard's deletion took its last letter back.
    if (!/(^|\s)bjorn$/.test(names[0]) || !/(^|\s)anna$/.test(names[1])) {
      throw new Error(`the pages name their opponents ${JSON.stringify(names)}`);
    }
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
