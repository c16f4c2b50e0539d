// The board of the day online, against a real skrandel-server that serves the site too: a
// daily game sent shows its rank, the day's board marks the player's own row and plays it back,
// and a game sent while the server is down waits in the browser and goes, once, at the next
// visit.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { canvasPixels, launchBrowser, siteDir, sleep, waitForFrame } from './harness.mjs';
import { patienceMs, rgbAt, waitForChangeThenStill, waitForPicture, watchPage } from './board.mjs';

// The desktop build makes the server; ctest shows this file as skipped without one.
const serverBinary = process.env.SKRANDEL_SERVER;
const skipCode = 77;
if (!serverBinary || !existsSync(serverBinary)) {
  console.log(`skipped: no skrandel-server at ${serverBinary || '(SKRANDEL_SERVER unset)'}; ` +
    'build the default preset first (cmake --build --preset default)');
  process.exit(skipCode);
}

const playerName = 'Tester';
const otherName = Buffer.from([0x5a, 0x6f, 0x89]);  // "Zoë" in code page 437

// A hall of fame's file (two sections of 423 bytes) whose last name typed is name, as the page
// keeps it in localStorage.
function hofNamed(name) {
  const file = Buffer.alloc(846);
  name.copy(file, 0);
  return file.toString('base64');
}
const state = {};

// The server on 127.0.0.1:port (0: a free one) with the database in dbFile, once it says where
// it listens.
async function startServer(port, dbFile) {
  const child = spawn(serverBinary, ['--listen', `127.0.0.1:${port}`, '--db', `sqlite:${dbFile}`,
    '--site', siteDir()], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  const exited = new Promise((done) => child.on('exit', done));
  const listening = await new Promise((done, fail) => {
    child.stderr.on('data', (chunk) => {
      log += chunk;
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (found) done(Number(found[1]));
    });
    child.on('exit', (code, signal) => fail(new Error(`skrandel-server ended (${code ?? signal}): ${log}`)));
  });
  const url = `http://127.0.0.1:${listening}/`;
  assert.equal((await fetch(url + 'api/v1/health')).status, 200);
  return {
    url,
    port: listening,
    stop: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}

async function api(path) {
  const response = await fetch(state.server.url + 'api/v1/' + path);
  assert.equal(response.status, 200, `GET ${path}`);
  return response.json();
}

const boardRows = (answer) => (Array.isArray(answer) ? answer : answer.rows || answer.games);

before(async () => {
  state.dir = mkdtempSync(join(tmpdir(), 'skrandel-board-'));
  state.db = join(state.dir, 'board.db');
  state.server = await startServer(0, state.db);
  ({ browser: state.browser, close: state.closeBrowser } = await launchBrowser());
});

after(async () => {
  await state.closeBrowser?.();
  await state.server?.stop();
  if (state.dir) rmSync(state.dir, { recursive: true, force: true });
});

// A page on the real clock (the server dates a daily game by it) that refuses every request
// leaving 127.0.0.1.
async function openBoardPage(viewport, browser = state.browser) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  return { page, ...(await watchPage(page)) };
}

const shown = (page, selector) => page.$eval(selector, (element) => !element.hidden &&
  getComputedStyle(element).display !== 'none');
const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);

// The game takes keys once the backdrop's colour drifts (the start-up throws away what came
// before); the backdrop's pattern differs from board to board, its strip left of the board
// drifts on every one.
const backdropStrip = { left: 0, top: 0, right: 6, bottom: 480 };

function backdropMoved(a, b) {
  for (let y = backdropStrip.top; y < backdropStrip.bottom; ++y) {
    for (let x = backdropStrip.left; x < backdropStrip.right; ++x) {
      if (rgbAt(a, x, y) !== rgbAt(b, x, y)) return true;
    }
  }
  return false;
}

async function waitUntilDrifting(page) {
  await waitForFrame(page, patienceMs);
  const first = await canvasPixels(page);
  await waitForPicture(page, 'the colours to drift', (pixels) => backdropMoved(first, pixels));
}

// firstKeys, then Last Stands until the Grindles catch the player: the hall of fame's name is
// typed (nameToType, or the one it offers), and the page offers the game to the board. The
// rules are deterministic: the same keys on the day's board make the same game.
async function playUntilCaught(page, nameToType, firstKeys = []) {
  for (const key of firstKeys) {
    if (await shown(page, '#typing') || await shown(page, '#board-send')) break;  // caught already
    const before = await canvasPixels(page);
    await page.keyboard.press(key);
    await waitForChangeThenStill(page, before, `the turn of ${key}`);
  }
  for (let stands = 0; ; ++stands) {
    assert.ok(stands < 100, 'caught within 100 Last Stands');
    if (await shown(page, '#typing')) {
      await page.keyboard.type(nameToType);
      await page.keyboard.press('Enter');
      break;
    }
    if (await shown(page, '#board-send')) break;  // a game that scored nothing
    const before = await canvasPixels(page);
    await page.keyboard.press('KeyL');
    await waitForChangeThenStill(page, before, 'a Last Stand');
  }
  await page.waitForFunction(() => !document.getElementById('board-send').hidden,
    { timeout: patienceMs });
  // Without a place in the hall of fame no name was typed: the page asks for one.
  if (await shown(page, '#board-name-row') && !(await page.$eval('#board-name', (field) => field.value))) {
    await page.type('#board-name', nameToType);
  }
}

// The page loads again to play a replay: its first frame, in the new document.
async function waitForPlayback(page) {
  const deadline = Date.now() + patienceMs;
  for (;;) {
    assert.ok(Date.now() < deadline, 'the playback shows its first frame');
    try {
      const shownNow = await page.evaluate(() => {
        if (window.boardTestLeft || !location.hash.startsWith('#replay=')) return false;
        const canvas = document.getElementById('canvas');
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        for (let i = 0; i < pixels.length; i += 4 * 97) {
          if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return true;
        }
        return false;
      });
      if (shownNow) return;
    } catch {
      // the document is being replaced
    }
    await sleep(50);
  }
}

async function waitForStatus(page, pattern) {
  try {
    await page.waitForFunction(
      (source) => new RegExp(source).test(document.getElementById('board-status').textContent),
      { timeout: patienceMs, polling: 50 }, pattern.source);
  } catch (error) {
    assert.fail(`the status "${await textOf(page, '#board-status')}" is not ${pattern}: ${error.message}`);
  }
}

test('a daily game sent to the board shows its rank, and the board marks the player\'s row', async () => {
  const { page, problems, foreign } = await openBoardPage({ width: 1600, height: 760 });  // room beside the picture
  state.page = page;
  await page.goto(state.server.url + '#daily', { waitUntil: 'load' });
  await waitUntilDrifting(page);
  // Another player has the name typed: the page asks for another before the game goes.
  const taken = 'Taken';
  const registered = await fetch(state.server.url + 'api/v1/players', { method: 'POST',
    body: JSON.stringify({ name: taken }) });
  assert.equal(registered.status, 201);
  await playUntilCaught(page, taken);
  assert.ok(await shown(page, '#board-box'), 'the offer shows beside the picture');
  assert.match(await textOf(page, '#board-game'), /^Level \d+, score \d+: your game on today's board\.$/);
  await page.click('#board-send');
  await waitForStatus(page, /^The name Taken is taken on the board: type another\.$/);
  assert.ok(await shown(page, '#board-name-row'));
  await page.$eval('#board-name', (field) => { field.value = ''; });
  await page.type('#board-name', playerName);
  await page.click('#board-send');
  await waitForStatus(page, /rank 1,/);
  const today = await api('boards/today');
  const rows = boardRows(today);
  assert.equal(rows.length, 1);
  assert.equal(rows[0].name, playerName);
  assert.equal(rows[0].rank, 1);
  const sent = await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.board.sent')));
  assert.equal(sent.length, 1);
  assert.equal(sent[0].id, rows[0].id);
  assert.equal(await textOf(page, '#board-status'),
    `On the board of ${sent[0].board}: rank 1, level ${rows[0].level}, score ${rows[0].score}.`);
  state.firstGame = sent[0];

  await page.click('#board-open');
  await page.waitForFunction(() => document.querySelectorAll('#board-rows tr').length === 1,
    { timeout: patienceMs });
  const row = await page.$eval('#board-rows tr', (tr) => ({
    own: tr.classList.contains('own'),
    cells: [...tr.cells].map((td) => td.textContent),
    watch: tr.querySelector('button')?.textContent,
  }));
  assert.deepEqual(row, {
    own: true,
    cells: ['1', `${playerName} (you)`, String(rows[0].level), String(rows[0].score),
      String(rows[0].turns), 'Watch'],
    watch: 'Watch',
  });
  assert.match(await textOf(page, '#board-note'), /your own games can be watched now/);
  // The keys are the view's while it is open: Tab goes round its buttons, Escape closes it and
  // leaves the game running.
  for (let presses = 0; presses < 6; ++presses) {
    await page.keyboard.press('Tab');
    assert.ok(await page.evaluate(() => document.getElementById('board-view').contains(document.activeElement)),
      `Tab ${presses + 1} stays in the view`);
  }
  await page.keyboard.press('Escape');
  assert.equal(await shown(page, '#board-view'), false);
  assert.equal(await shown(page, '#ended'), false);
  assert.deepEqual(problems, []);
  assert.deepEqual(foreign, []);
});

test('a game sent while the server is down waits in the browser and goes, once, at the next visit', async () => {
  const { page } = state;
  // Space closes the card (or, with none, is a turn of the next game); the Teleport makes it
  // another game than the first.
  await playUntilCaught(page, '', ['Space', 'KeyT']);
  await state.server.stop();
  await page.click('#board-send');
  await waitForStatus(page, /cannot be reached now: the game waits in this browser/);
  const waiting = await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.board.outbox')));
  assert.equal(waiting.length, 1);
  assert.equal(waiting[0].name, playerName);

  state.server = await startServer(state.server.port, state.db);
  await page.reload({ waitUntil: 'load' });
  await waitForStatus(page, /^On the board of/);
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.board.outbox'))), []);
  const games = async () => {
    const player = await api('players/' + playerName);
    return (Array.isArray(player) ? player : player.games).map((game) => game.id).sort();
  };
  const ids = await games();
  assert.equal(ids.length, 2);

  // An answer lost on the way: the game waits again, goes again, and is still one game.
  await page.evaluate((game) => {
    localStorage.setItem('skrandel.board.outbox', JSON.stringify([
      { data: game.data, name: game.name, board: game.board }]));
  }, state.firstGame);
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => localStorage.getItem('skrandel.board.outbox') === '[]',
    { timeout: patienceMs, polling: 50 });
  assert.deepEqual(await games(), ids);
});

test('another player\'s copy of a ranked game is refused; an own game of theirs ranks, unmarked', async () => {
  const other = await launchBrowser();
  try {
    const { page, problems } = await openBoardPage({ width: 1600, height: 760 }, other.browser);
    // This player's hall of fame has a name already, in the ROM font's code page: the board
    // gets it as Unicode, and the page asks for none.
    await page.goto(state.server.url + 'manifest.webmanifest', { waitUntil: 'load' });  // no game runs
    await page.evaluate((stored) => localStorage.setItem('skrandel.hof', stored), hofNamed(otherName));
    await page.goto(state.server.url + '#daily', { waitUntil: 'load' });
    await waitUntilDrifting(page);
    await playUntilCaught(page, '');  // the keys of the first player's first game
    assert.equal(await shown(page, '#board-name-row'), false);
    await page.click('#board-send');
    await waitForStatus(page, /^The board refused the game: ./);
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.board.outbox'))), []);
    await playUntilCaught(page, '', ['Space', 'KeyT', 'KeyT']);
    await page.click('#board-send');
    await waitForStatus(page, /^On the board of .*: rank [12],/);
    assert.deepEqual(problems, []);
  } finally {
    await other.close();
  }
});

test('a ranked game is watched in the page', async () => {
  const { page } = state;
  await page.goto(state.server.url, { waitUntil: 'load' });
  await waitUntilDrifting(page);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: patienceMs });
  assert.ok(await shown(page, '#board-box'), 'the board is offered after the game');
  await page.click('#board-open');
  await page.waitForSelector('#board-rows tr.own button', { timeout: patienceMs });
  const rows = await page.$$eval('#board-rows tr', (trs) => trs.map((tr) => ({
    own: tr.classList.contains('own'), name: tr.cells[1].textContent, replay: tr.cells[5].textContent,
    buttons: tr.querySelectorAll('button').length })));
  assert.deepEqual(rows.map((row) => row.own).sort(), [false, true]);
  // Until the board closes only the player's own game can be watched, and the view says so.
  assert.deepEqual(rows.find((row) => !row.own), { own: false, name: 'Zoë', replay: 'Not yet', buttons: 0 });
  assert.match(await textOf(page, '#board-note'), /^The games on this board can be watched once it closes, at \d{4}-\d\d-\d\d 00:00 UTC; your own games can be watched now\.$/);
  const id = await page.$eval('#board-rows tr.own', (row) => row.dataset.game);
  const ranked = await page.evaluate((shownId) => JSON.parse(localStorage.getItem('skrandel.board.sent'))
    .find((game) => String(game.id) === shownId), id);
  await page.evaluate(() => { window.boardTestLeft = true; });
  await page.click('#board-rows tr.own button');
  await waitForPlayback(page);
  assert.equal(new URL(page.url()).hash, '#replay=' + ranked.data);
  await page.close();
});

test('on a phone the offer sits clear of the picture\'s parts, and the board reads as text of 12 CSS pixels or more', async () => {
  const { page } = await openBoardPage({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await page.goto(state.server.url + '#daily', { waitUntil: 'load' });
  await waitUntilDrifting(page);
  await playUntilCaught(page, playerName);
  // A hall of fame's card, its words laid out by the page, comes first: a key closes it.
  if (await page.evaluate(() => document.body.classList.contains('card-words'))) {
    await page.keyboard.press('Space');
    await page.waitForFunction(() => !document.body.classList.contains('card-words'), { timeout: patienceMs });
  }
  assert.ok(await shown(page, '#board-box'), 'the offer shows among the parts');
  const overlaps = await page.evaluate(() => {
    const box = document.getElementById('board-box').getBoundingClientRect();
    const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    const others = [...document.querySelectorAll('#parts canvas, #full, #daily')]
      .map((element) => ({ name: element.dataset.part || element.id, rect: element.getBoundingClientRect() }))
      .filter((other) => other.rect.height > 0 && !apart(box, other.rect));
    return { inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
             names: others.map((other) => other.name) };
  });
  assert.deepEqual(overlaps, { inside: true, names: [] });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: patienceMs });
  await page.tap('#board-open');
  await page.waitForSelector('#board-rows tr.own', { timeout: patienceMs });
  const layout = await page.evaluate(() => {
    const view = document.getElementById('board-view');
    const texts = [...view.querySelectorAll('*')].filter((element) =>
      [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()));
    return {
      smallest: Math.min(...texts.map((element) => parseFloat(getComputedStyle(element).fontSize))),
      widest: Math.max(...[...view.querySelectorAll('table, button')].map((element) =>
        element.getBoundingClientRect().right)),
      buttons: [...view.querySelectorAll('button')].map((button) => button.getBoundingClientRect().height),
    };
  });
  // What a screen reader reads: axe-core finds nothing serious in the open view.
  await page.addScriptTag({ content: readFileSync(join(resolve(process.env.SKRANDEL_NODE_MODULES),
    'axe-core', 'axe.min.js'), 'utf8') });
  const serious = await page.evaluate(async () => (await window.axe.run(document.getElementById('board-view')))
    .violations.filter((found) => found.impact === 'serious' || found.impact === 'critical')
    .map((found) => `${found.id}: ${found.nodes.map((node) => node.target.join(' ')).join(', ')}`));
  assert.deepEqual(serious, []);
  assert.ok(layout.smallest >= 12, `text of ${layout.smallest} px`);
  assert.ok(layout.widest <= 390, `the board reaches ${layout.widest} px across a 390 px screen`);
  assert.ok(layout.buttons.every((height) => height >= 24), `buttons ${layout.buttons.join(', ')} px high`);
  await page.close();
});
