// The built site in headless chromium, served from 127.0.0.1: the first level's picture, moves
// by key and keypad, a card, the page's own keys, and a finished game kept across a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  canvasPixels, launchBrowser, screenHeight, screenWidth, serveSite, siteDir, sleep, waitForFrame,
} from './harness.mjs';
import { decodePcx, paletteRgb } from './pcx.mjs';

const sourceDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const reference = decodePcx(readFileSync(join(sourceDir, 'tests/program/screen/reference/first_level.pcx')));
// 2026-01-01 00:00:00 UTC, the clock of the screen references: the same first level.
const referenceClockMs = 1767225600000;
// Colour 9 drifts and colour 1 blinks; the rest are fixed.
const animatedColours = new Set([1, 9]);
const board = { left: 12, top: 12, square: 18 };  // the board's first square at 1x

let site;
let browser;
let closeBrowser;

before(async () => {
  site = await serveSite();
  ({ browser, close: closeBrowser } = await launchBrowser());
});

after(async () => {
  await closeBrowser?.();
  await site?.close();
});

async function newPage({ width = screenWidth, height = screenHeight } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const foreign = [];
  const problems = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (new URL(request.url()).hostname === '127.0.0.1') return request.continue();
    foreign.push(request.url());
    return request.abort();
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.evaluateOnNewDocument((clockMs) => {
    const start = performance.now();
    Date.now = () => clockMs + (performance.now() - start);
  }, referenceClockMs);
  return { page, foreign, problems };
}

// Pixels of the canvas that differ from the reference: fixed colours exactly, animated ones by
// being one colour wherever the reference has them.
function referenceMismatches(rgba) {
  const palette = paletteRgb();
  const animatedSeen = new Map();
  let mismatches = 0;
  for (let i = 0; i < screenWidth * screenHeight; ++i) {
    const index = reference.pixels[i];
    const rgb = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
    if (animatedColours.has(index)) {
      if (!animatedSeen.has(index)) animatedSeen.set(index, rgb);
      if (animatedSeen.get(index) !== rgb) ++mismatches;
    } else if (rgb !== palette[index]) {
      ++mismatches;
    }
  }
  return mismatches;
}

async function waitForFirstLevel(page) {
  await waitForFrame(page);
  const deadline = Date.now() + 20000;
  let mismatches = -1;
  while (Date.now() < deadline) {
    mismatches = referenceMismatches(await canvasPixels(page));
    if (mismatches === 0) return;
    await sleep(200);
  }
  await page.screenshot({ path: join(siteDir(), '..', 'first-level-failed.png') });
  assert.fail(`the first level differs from its reference in ${mismatches} pixels`);
}

// The player's square: the centre of its red pixels on the board.
function playerSquare(rgba) {
  const red = paletteRgb()[12];
  let sumX = 0;
  let sumY = 0;
  let count = 0;
  const boardRight = board.left + 26 * board.square;
  const boardBottom = board.top + 25 * board.square;
  for (let y = board.top; y < boardBottom; ++y) {
    for (let x = board.left; x < boardRight; ++x) {
      const i = 4 * (y * screenWidth + x);
      if (((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]) !== red) continue;
      sumX += x;
      sumY += y;
      ++count;
    }
  }
  assert.ok(count > 0, 'the player is on the board');
  return {
    column: Math.floor((sumX / count - board.left) / board.square),
    row: Math.floor((sumY / count - board.top) / board.square),
  };
}

async function pressAndSettle(page, key, settleMs = 400) {
  await page.keyboard.press(key);
  await sleep(settleMs);
}

async function loadFirstLevel(options) {
  const opened = await newPage(options);
  await opened.page.goto(site.url, { waitUntil: 'load' });
  await waitForFirstLevel(opened.page);
  return opened;
}

test('the site opens on the first level, exactly as the game draws it, and fetches nothing else', async () => {
  const { page, foreign, problems } = await loadFirstLevel();
  assert.deepEqual(foreign, []);
  assert.deepEqual(problems, []);
  const fetched = new Set(site.requests);
  for (const file of ['/', '/page.js', '/skrandel.js', '/skrandel.wasm']) assert.ok(fetched.has(file), file);
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  assert.equal(focused, 'canvas');
  await page.close();
});

test('cursor keys, the keypad without Num Lock and digits move the player', async () => {
  const { page } = await loadFirstLevel();
  // The first Teleport of this level lands three squares left of the nearest Grindle: moving
  // on to the left keeps it there.
  await pressAndSettle(page, 'KeyT', 1000);
  const moves = [
    { key: 'ArrowLeft', rows: 0, columns: -1 },
    { key: 'Numpad4', rows: 0, columns: -1 },
    { key: 'Digit4', rows: 0, columns: -1 },
    { key: 'Numpad7', rows: -1, columns: -1 },
    { key: 'Home', rows: -1, columns: -1 },
    { key: 'Numpad1', rows: 1, columns: -1 },
  ];
  let square = playerSquare(await canvasPixels(page));
  for (const move of moves) {
    await pressAndSettle(page, move.key);
    const next = playerSquare(await canvasPixels(page));
    assert.deepEqual({ rows: next.row - square.row, columns: next.column - square.column },
      { rows: move.rows, columns: move.columns }, move.key);
    square = next;
  }
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
  assert.deepEqual(scrolled, [0, 0]);
  await page.close();
});

test('a click on the direction pad moves the player through the page scale', async () => {
  // 1000 x 900 shows the picture at 1.5625x, between whole multiples.
  const { page } = await loadFirstLevel({ width: 1000, height: 900 });
  const box = await page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
  });
  assert.equal(Math.round(box.width), 1000);
  assert.equal(Math.round(box.height), 750);
  const square = playerSquare(await canvasPixels(page));
  const scale = box.width / screenWidth;
  // The pad's up arrow at (566, 370) in the game's own pixels.
  await page.mouse.click(box.left + 566 * scale, box.top + 370 * scale);
  await sleep(400);
  const next = playerSquare(await canvasPixels(page));
  assert.deepEqual({ rows: next.row - square.row, columns: next.column - square.column },
    { rows: -1, columns: 0 });
  await page.close();
});

test('the page picks whole multiples where they fit', async () => {
  const { page } = await loadFirstLevel({ width: 1300, height: 1000 });
  const size = await page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return [rect.width, rect.height];
  });
  assert.deepEqual(size.map(Math.round), [1300, 975]);  // 2.03x: no whole multiple is that close
  await page.setViewport({ width: 1280, height: 1000 });
  await sleep(200);
  const whole = await page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return [rect.width, rect.height];
  });
  assert.deepEqual(whole, [1280, 960]);
  await page.close();
});

test('the About card opens and a key brings the board back', async () => {
  const { page } = await loadFirstLevel();
  await pressAndSettle(page, 'KeyA', 800);
  assert.ok(referenceMismatches(await canvasPixels(page)) > 10000, 'the card covers the board');
  await pressAndSettle(page, 'Space', 800);
  assert.equal(referenceMismatches(await canvasPixels(page)), 0);
  await page.close();
});

// The Best card's pixels after the hall of fame is shown and left again.
async function bestCard(page) {
  await pressAndSettle(page, 'KeyB', 1200);
  const card = await canvasPixels(page);
  await pressAndSettle(page, 'Space', 800);
  return card;
}

// Pixels that differ in a fixed colour: the animated colours take any value in between.
function differingPixels(a, b) {
  const fixed = new Set(paletteRgb().filter((rgb, index) => !animatedColours.has(index)));
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    const rgbA = (a[i] << 16) | (a[i + 1] << 8) | a[i + 2];
    const rgbB = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    if (rgbA !== rgbB && (fixed.has(rgbA) || fixed.has(rgbB))) ++count;
  }
  return count;
}

test('Exit keeps the hall of fame, Play again reloads and shows the kept copy on the Best card', async () => {
  const { page } = await loadFirstLevel();
  const before = await bestCard(page);
  // Teleport, then Last Stand until caught; Enter after the end starts a new game.
  await pressAndSettle(page, 'KeyT', 1000);
  await pressAndSettle(page, 'KeyL', 6000);
  await pressAndSettle(page, 'Enter', 1500);

  await pressAndSettle(page, 'Escape', 1500);
  const ended = await page.evaluate(() => !document.getElementById('ended').hidden);
  assert.ok(ended, 'Exit shows Play again');
  const stored = await page.evaluate(() => localStorage.getItem('skrandel.hof'));
  const file = Buffer.from(stored || '', 'base64');
  assert.equal(file.length, 846, 'the file is kept whole');
  // The next visit must start from the kept copy: one that says 7 games shows them.
  for (const section of [0, 423]) file.writeInt32LE(7, section + 35);
  await page.evaluate((text) => localStorage.setItem('skrandel.hof', text), file.toString('base64'));

  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#again')]);
  await waitForFrame(page);
  await sleep(6000);  // the reveal before the first level
  await pressAndSettle(page, 'KeyB', 1200);
  const afterReload = await canvasPixels(page);
  await page.screenshot({ path: join(siteDir(), '..', 'best-after-reload.png') });
  assert.ok(differingPixels(before, afterReload) > 0, 'the kept hall of fame is shown');
  await page.close();
});

// --- a scored game, played and entered in the page -----------------------------------------
// Every step waits on something the page shows: the game drops keys that come while it is
// still busy with the last one (and those of its start-up), so a fixed pause is never enough.

const panelLeft = 496;  // the board, and the cards over it, lie left of this
const colourPressed = 5;  // the face of a button held down
const colourGrindle = 10;
const colourPlayer = 12;
const colourCaught = 4;  // only in the picture of the player caught
const quietFace = { left: 570, top: 182, right: 622, bottom: 202 };
const lastStandFace = { left: 510, top: 232, right: 620, bottom: 252 };

function rgbAt(rgba, x, y) {
  const i = 4 * (y * screenWidth + x);
  return (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
}

// Fixed-colour pixels that differ left of the side panel.
function differingLeftOfPanel(a, b) {
  const fixed = new Set(paletteRgb().filter((rgb, index) => !animatedColours.has(index)));
  let count = 0;
  for (let y = 0; y < screenHeight; ++y) {
    for (let x = 0; x < panelLeft; ++x) {
      const rgbA = rgbAt(a, x, y);
      const rgbB = rgbAt(b, x, y);
      if (rgbA !== rgbB && (fixed.has(rgbA) || fixed.has(rgbB))) ++count;
    }
  }
  return count;
}

function buttonHeld(rgba, face) {
  const pressed = paletteRgb()[colourPressed];
  for (let y = face.top; y <= face.bottom; ++y) {
    for (let x = face.left; x <= face.right; ++x) {
      if (rgbAt(rgba, x, y) === pressed) return true;
    }
  }
  return false;
}

// The board squares that show a colour, as "column,row".
function squaresShowing(rgba, colour) {
  const rgb = paletteRgb()[colour];
  const squares = new Set();
  const boardRight = board.left + 26 * board.square;
  const boardBottom = board.top + 25 * board.square;
  for (let y = board.top; y < boardBottom; ++y) {
    for (let x = board.left; x < boardRight; ++x) {
      if (rgbAt(rgba, x, y) !== rgb) continue;
      squares.add(`${Math.floor((x - board.left) / board.square)},${Math.floor((y - board.top) / board.square)}`);
    }
  }
  return squares;
}

function grindleBesidePlayer(rgba) {
  const player = playerSquare(rgba);
  for (const square of squaresShowing(rgba, colourGrindle)) {
    const [column, row] = square.split(',').map(Number);
    if (Math.abs(column - player.column) <= 1 && Math.abs(row - player.row) <= 1) return true;
  }
  return false;
}

// Caught: the player's square shows the capture, and Last Stand is up again.
function playerCaught(rgba) {
  const player = squaresShowing(rgba, colourPlayer);
  const caught = [...squaresShowing(rgba, colourCaught)].some((square) => player.has(square));
  return caught && !buttonHeld(rgba, lastStandFace);
}

async function failWithScreenshot(page, message) {
  await page.screenshot({ path: join(siteDir(), '..', 'scored-game-failed.png') });
  assert.fail(message);
}

// Polls the canvas until shown(pixels) holds; returns those pixels.
async function waitForPicture(page, what, shown, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const pixels = await canvasPixels(page);
    if (shown(pixels)) return pixels;
    await sleep(100);
  }
  return failWithScreenshot(page, `waited ${timeoutMs} ms for ${what}`);
}

// Waits until the board (or the card over it) holds still for quietMs.
async function waitForStill(page, what, quietMs = 600) {
  let last = await canvasPixels(page);
  let stillSince = Date.now();
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline) {
    await sleep(100);
    const now = await canvasPixels(page);
    if (differingLeftOfPanel(last, now) > 0) stillSince = Date.now();
    last = now;
    if (Date.now() - stillSince >= quietMs) return last;
  }
  return failWithScreenshot(page, `${what} kept changing`);
}

// Waits until the board (or the card over it) differs from `before` and then holds still.
async function waitForChangeThenStill(page, before, what, quietMs) {
  await waitForPicture(page, what, (pixels) => differingLeftOfPanel(before, pixels) > 0);
  return waitForStill(page, what, quietMs);
}

async function pressForChange(page, key, what, quietMs) {
  const before = await canvasPixels(page);
  await page.keyboard.press(key);
  return waitForChangeThenStill(page, before, what, quietMs);
}

// The first level complete, and the colours drifting: the drift starts once the start-up has
// thrown away the keys that came during it.
async function waitUntilPlayable(page) {
  await waitForFirstLevel(page);
  const backdrop = reference.pixels.indexOf(9);
  const at = { x: backdrop % screenWidth, y: Math.floor(backdrop / screenWidth) };
  const first = rgbAt(await canvasPixels(page), at.x, at.y);
  await waitForPicture(page, 'the colours to drift', (pixels) => rgbAt(pixels, at.x, at.y) !== first);
}

async function storedHallOfFame(page) {
  const text = await page.evaluate(() => localStorage.getItem('skrandel.hof') || '');
  return Buffer.from(text, 'base64');
}

test('a scored game entered under a name is on the Best card after a reload without Exit', async () => {
  const { page } = await loadFirstLevel();
  await waitUntilPlayable(page);
  // Quiet: a tune waits for the last one to end, and keeps the game busy while nothing moves.
  await page.keyboard.press('KeyQ');
  const board = await waitForPicture(page, 'Quiet held', (pixels) => buttonHeld(pixels, quietFace));
  const empty = await pressForChange(page, 'KeyB', 'the empty Best card');
  await page.keyboard.press('Space');
  await waitForPicture(page, 'the board back', (pixels) => differingLeftOfPanel(board, pixels) === 0);

  // Standing still until a Grindle comes beside the player; the Sonicdriver takes it, and
  // Last Stand waits to be caught.
  let turn = await canvasPixels(page);
  for (let turns = 0; !grindleBesidePlayer(turn); ++turns) {
    assert.ok(turns < 12, 'a Grindle comes beside the player');
    turn = await pressForChange(page, 'Space', 'a turn standing still');
  }
  const grindles = squaresShowing(turn, colourGrindle).size;
  const blasted = await pressForChange(page, 'KeyS', 'the Sonicdriver');
  assert.ok(squaresShowing(blasted, colourGrindle).size < grindles, 'the Sonicdriver took a Grindle');
  await page.keyboard.press('KeyL');
  await waitForPicture(page, 'the player caught', playerCaught, 60000);
  assert.ok(playerCaught(await waitForStill(page, 'the caught player')));

  // The key that answers the capture closes the game: its points open the Best card's editor.
  // The editor's cursor blinks: the card is there once it is the empty one but for the entry.
  await page.keyboard.press('KeyX');
  await waitForPicture(page, 'the Best card with the new entry', (pixels) => {
    const offEmpty = differingLeftOfPanel(empty, pixels);
    return offEmpty > 0 && offEmpty < 5000;
  });
  await page.keyboard.press('Escape');  // empties the proposed name
  await page.keyboard.type('Web', { delay: 50 });
  await page.keyboard.press('Enter');
  const deadline = Date.now() + 20000;
  let stored = await storedHallOfFame(page);
  while (!stored.includes(Buffer.from('Web')) && Date.now() < deadline) {
    await sleep(100);
    stored = await storedHallOfFame(page);
  }
  assert.ok(stored.includes(Buffer.from('Web')), 'the copy holds the name once Enter saved it');
  assert.equal(stored.length, 846, 'the file is kept whole');

  await pressForChange(page, 'KeyX', 'the next game', 1000);
  const shown = await pressForChange(page, 'KeyB', 'the Best card');
  assert.ok(differingLeftOfPanel(empty, shown) > 0, 'the game is in the table');

  await page.reload({ waitUntil: 'load' });
  await waitUntilPlayable(page);
  await page.keyboard.press('KeyB');
  await waitForPicture(page, 'the Best card with the kept entry',
    (pixels) => differingLeftOfPanel(shown, pixels) === 0);
  await page.screenshot({ path: join(siteDir(), '..', 'scored-game-after-reload.png') });
  await page.close();
});
