// What the page tests read off the game's picture, and how they wait for it. Every wait is on
// what the page shows, with a patience that holds on a busy machine.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { canvasPixels, screenHeight, screenWidth, siteDir, sleep, waitForFrame } from './harness.mjs';
import { decodePcx, paletteRgb } from './pcx.mjs';

export const patienceMs = 60000;

const sourceDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const reference = decodePcx(readFileSync(join(sourceDir, 'tests/program/screen/reference/first_level.pcx')));
// 2026-01-01 00:00:00 UTC, the clock of the screen references: the same first level.
const referenceClockMs = 1767225600000;
// Colour 9 drifts and colour 1 blinks; the rest are fixed.
export const animatedColours = new Set([1, 9]);
export const board = { left: 14, top: 14, square: 18, columns: 26, rows: 25 };
export const panelLeft = 496;  // the board, and the cards over it, lie left of this
export const colour = { pressed: 5, grindle: 10, player: 12, caught: 4 };

const fixedColours = new Set(paletteRgb().filter((rgb, index) => !animatedColours.has(index)));

// --- pages ---------------------------------------------------------------------------------

// What a page asks of other hosts (refused, with intercept) and the errors it throws.
export async function watchPage(page, { intercept = true } = {}) {
  const foreign = [];
  const problems = [];
  if (intercept) {
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (new URL(request.url()).hostname === '127.0.0.1') return request.continue();
      foreign.push(request.url());
      return request.abort();
    });
  }
  page.on('pageerror', (error) => problems.push(String(error)));
  return { foreign, problems };
}

// A page on the reference clock that refuses every request leaving 127.0.0.1. A touch page
// is a phone: touch events, a mobile viewport. Unless leftGames, each start finds no game left
// unfinished by an earlier page (which it would offer to continue).
export async function newPage(browser, { width = screenWidth, height = screenHeight, touch = false,
  intercept = true, leftGames = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch });
  const { foreign, problems } = await watchPage(page, { intercept });
  // The calendar stands still: the game seeds its board from the second it reads, which on a
  // busy machine may come well after the page began. (Its waits go by another clock.)
  await page.evaluateOnNewDocument((clockMs) => {
    Date.now = () => clockMs;
  }, referenceClockMs);
  if (!leftGames) {
    await page.evaluateOnNewDocument(() => {
      try {
        Object.keys(localStorage).filter((key) => key.startsWith('skrandel.left.'))
          .forEach((key) => localStorage.removeItem(key));
      } catch (error) {
        // A page without storage keeps no game.
      }
    });
  }
  return { page, foreign, problems };
}

export async function failWithScreenshot(page, name, message) {
  await page.screenshot({ path: join(siteDir(), '..', `${name}-failed.png`) });
  assert.fail(message);
}

// --- the picture ---------------------------------------------------------------------------

export function rgbAt(rgba, x, y) {
  const i = 4 * (y * screenWidth + x);
  return (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
}

// Pixels that differ from the reference first level: fixed colours exactly, animated ones by
// being one colour wherever the reference has them.
export function referenceMismatches(rgba) {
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

// Fixed-colour pixels that differ inside [left, right) x [top, bottom).
export function differingPixels(a, b, { left = 0, top = 0, right = screenWidth, bottom = screenHeight } = {}) {
  let count = 0;
  for (let y = top; y < bottom; ++y) {
    for (let x = left; x < right; ++x) {
      const rgbA = rgbAt(a, x, y);
      const rgbB = rgbAt(b, x, y);
      if (rgbA !== rgbB && (fixedColours.has(rgbA) || fixedColours.has(rgbB))) ++count;
    }
  }
  return count;
}

export const differingLeftOfPanel = (a, b) => differingPixels(a, b, { right: panelLeft });

export function buttonHeld(rgba, face) {
  const pressed = paletteRgb()[colour.pressed];
  for (let y = face.top; y <= face.bottom; ++y) {
    for (let x = face.left; x <= face.right; ++x) {
      if (rgbAt(rgba, x, y) === pressed) return true;
    }
  }
  return false;
}

// The board squares that show a colour, as "column,row".
export function squaresShowing(rgba, shown) {
  const rgb = paletteRgb()[shown];
  const squares = new Set();
  const right = board.left + board.columns * board.square;
  const bottom = board.top + board.rows * board.square;
  for (let y = board.top; y < bottom; ++y) {
    for (let x = board.left; x < right; ++x) {
      if (rgbAt(rgba, x, y) !== rgb) continue;
      squares.add(`${Math.floor((x - board.left) / board.square)},${Math.floor((y - board.top) / board.square)}`);
    }
  }
  return squares;
}

const toSquare = (text) => {
  const [column, row] = text.split(',').map(Number);
  return { column, row };
};

export function playerSquare(rgba) {
  const squares = [...squaresShowing(rgba, colour.player)];
  assert.equal(squares.length, 1, 'the player stands on one square');
  return toSquare(squares[0]);
}

export const grindleSquares = (rgba) => [...squaresShowing(rgba, colour.grindle)].map(toSquare);

export const squaresApart = (a, b) => Math.max(Math.abs(a.column - b.column), Math.abs(a.row - b.row));

// A square looks as an empty square of the reference does (its fixed colours).
const emptyReference = { column: 0, row: 0 };
export function squareEmpty(rgba, square) {
  for (let dy = 0; dy < board.square; ++dy) {
    for (let dx = 0; dx < board.square; ++dx) {
      const x = board.left + square.column * board.square + dx;
      const y = board.top + square.row * board.square + dy;
      const expected = reference.pixels[(board.top + emptyReference.row * board.square + dy) * screenWidth +
        board.left + emptyReference.column * board.square + dx];
      if (rgbAt(rgba, x, y) !== paletteRgb()[expected]) return false;
    }
  }
  return true;
}

export function squareCentre(square) {
  return {
    x: board.left + square.column * board.square + board.square / 2,
    y: board.top + square.row * board.square + board.square / 2,
  };
}

const onBoard = (square) => square.column >= 0 && square.column < board.columns &&
  square.row >= 0 && square.row < board.rows;

// A step away from the Grindles, and the square to click for it: as far along that line as
// the board allows (up to `reach`), so that a walk of more than one step would show. Null
// when no safe step has room for that.
export function fleeingClick(rgba, reach = 5) {
  const player = playerSquare(rgba);
  const grindles = grindleSquares(rgba);
  let best = null;
  for (let dx = -1; dx <= 1; ++dx) {
    for (let dy = -1; dy <= 1; ++dy) {
      if (!dx && !dy) continue;
      const step = { column: player.column + dx, row: player.row + dy };
      if (!onBoard(step) || !squareEmpty(rgba, step)) continue;
      const distance = Math.min(99, ...grindles.map((g) => squaresApart(g, step)));
      if (distance < 3) continue;  // the Grindles step next: keep one square between
      let far = 1;
      while (far < reach && onBoard({ column: player.column + dx * (far + 1), row: player.row + dy * (far + 1) })) ++far;
      if (far < 2) continue;
      const score = distance * 10 + far;
      if (!best || score > best.score) {
        best = { score, step, target: { column: player.column + dx * far, row: player.row + dy * far } };
      }
    }
  }
  return best;
}

// --- waiting on the page -------------------------------------------------------------------

// Polls the canvas until shown(pixels) holds; returns those pixels.
export async function waitForPicture(page, what, shown, timeoutMs = patienceMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const pixels = await canvasPixels(page);
    if (shown(pixels)) return pixels;
    await sleep(50);
  }
  return failWithScreenshot(page, 'wait', `waited ${timeoutMs} ms for ${what}`);
}

// Waits until the board (or the card over it) holds still for quietMs.
export async function waitForStill(page, what, quietMs = 600) {
  let last = await canvasPixels(page);
  let stillSince = Date.now();
  const deadline = Date.now() + patienceMs;
  while (Date.now() < deadline) {
    await sleep(50);
    const now = await canvasPixels(page);
    if (differingLeftOfPanel(last, now) > 0) stillSince = Date.now();
    last = now;
    if (Date.now() - stillSince >= quietMs) return last;
  }
  return failWithScreenshot(page, 'still', `${what} kept changing`);
}

// Waits until the board (or the card over it) differs from `before` and then holds still.
export async function waitForChangeThenStill(page, before, what, quietMs) {
  await waitForPicture(page, what, (pixels) => differingLeftOfPanel(before, pixels) > 0);
  return waitForStill(page, what, quietMs);
}

export async function pressForChange(page, key, what, quietMs) {
  const before = await canvasPixels(page);
  await page.keyboard.press(key);
  return waitForChangeThenStill(page, before, what, quietMs);
}

export async function waitForFirstLevel(page) {
  await waitForFrame(page, patienceMs);
  await waitForPicture(page, 'the first level as the game draws it',
    (pixels) => referenceMismatches(pixels) === 0);
}

// The first level complete, and the colours drifting: the drift starts once the start-up has
// thrown away the keys (and clicks) that came during it.
export async function waitUntilPlayable(page) {
  await waitForFirstLevel(page);
  const backdrop = reference.pixels.indexOf(9);
  const at = { x: backdrop % screenWidth, y: Math.floor(backdrop / screenWidth) };
  const first = rgbAt(await canvasPixels(page), at.x, at.y);
  await waitForPicture(page, 'the colours to drift', (pixels) => rgbAt(pixels, at.x, at.y) !== first);
}

export async function openGame(browser, site, options) {
  const opened = await newPage(browser, options);
  await opened.page.goto(site.url, { waitUntil: 'load' });
  await waitUntilPlayable(opened.page);
  return opened;
}

// --- where the page shows a picture point --------------------------------------------------

// The client point that shows picture point (x, y): on the canvas, or on the part of the
// picture that holds it when the page shows parts.
export function clientPoint(page, x, y) {
  return page.evaluate((px, py) => {
    const shown = document.body.classList.contains('parts')
      ? [...document.querySelectorAll('#parts canvas')] : [document.getElementById('canvas')];
    for (const element of shown) {
      const area = element.id === 'canvas' ? { x: 0, y: 0 }
        : { x: Number(element.dataset.x), y: Number(element.dataset.y) };
      if (px < area.x || py < area.y || px >= area.x + element.width || py >= area.y + element.height) continue;
      const rect = element.getBoundingClientRect();
      return {
        x: rect.left + (px - area.x + 0.5) * rect.width / element.width,
        y: rect.top + (py - area.y + 0.5) * rect.height / element.height,
      };
    }
    return null;
  }, x, y);
}

// --- steps per press -----------------------------------------------------------------------

export function playerCaught(rgba) {
  const player = squaresShowing(rgba, colour.player);
  return [...squaresShowing(rgba, colour.caught)].some((square) => player.has(square));
}

// Presses (press(point) at a client point) on board squares away from the Grindles until
// `count` presses are measured; returns the squares the player moved for each. A press that
// starts a new level is not counted; a Teleport takes the player out of a corner. When the
// player is caught, onCaught(steps) decides: true goes on (the page was made ready again).
export async function stepsPerPress(page, press, count, { onCaught } = {}) {
  const steps = [];
  for (let attempt = 0; steps.length < count; ++attempt) {
    assert.ok(attempt < 4 * count, `${count} presses measured in ${4 * count} tries`);
    const before = await waitForStill(page, 'the board before a press');
    const choice = fleeingClick(before);
    if (!choice) {
      await pressForChange(page, 'KeyT', 'a Teleport out of a corner');
      continue;
    }
    const centre = squareCentre(choice.target);
    await press(await clientPoint(page, centre.x, centre.y));
    const after = await waitForChangeThenStill(page, before, 'the turn after a press');
    if (playerCaught(after)) {
      const walked = squaresApart(playerSquare(before), [...squaresShowing(after, colour.player)]
        .map((text) => ({ column: Number(text.split(',')[0]), row: Number(text.split(',')[1]) }))[0]);
      steps.push(walked);
      if (!onCaught || !(await onCaught(steps))) assert.fail(`caught after ${steps.join(', ')} steps`);
      continue;
    }
    if (grindleSquares(after).length > grindleSquares(before).length) continue;  // a new level
    steps.push(squaresApart(playerSquare(before), playerSquare(after)));
  }
  return steps;
}

// A click as puppeteer makes it (button down and up sent at once), and a tap (touch start,
// and its end once the start was taken).
export const click = (page) => (point) => page.mouse.click(point.x, point.y);
export const tap = (page) => (point) => page.touchscreen.tap(point.x, point.y);

// The step (dx, dy) lands on an empty square with no Grindle within two squares.
export function safeStep(rgba, dx, dy) {
  const player = playerSquare(rgba);
  const step = { column: player.column + dx, row: player.row + dy };
  return onBoard(step) && squareEmpty(rgba, step) &&
    grindleSquares(rgba).every((grindle) => squaresApart(grindle, step) >= 3);
}

// Teleports until find(pixels) finds a safe move; returns the board and what was found.
export async function teleportUntil(page, find) {
  let pixels = await waitForStill(page, 'the board');
  for (let tries = 0; ; ++tries) {
    const found = find(pixels);
    if (found) return { pixels, found };
    assert.ok(tries < 10, 'a Teleport to a safe place');
    pixels = await pressForChange(page, 'KeyT', 'a Teleport');
  }
}

// --- a whole game, as the page plays it --------------------------------------------------

// Caught, and Last Stand up again: the game waits for the key that answers.
export const lastStandFace = { left: 510, top: 232, right: 620, bottom: 252 };
export const quietFace = { left: 570, top: 182, right: 622, bottom: 202 };
export const caughtAndWaiting = (rgba) => playerCaught(rgba) && !buttonHeld(rgba, lastStandFace);

// The start-up over on any board: the drifting colour of the panel's backdrop has left the
// palette, all its pixels at once (the start-up draws in the palette's colours alone).
const driftedPixels = 1000;

export async function waitUntilDrifting(page) {
  await waitForFrame(page, patienceMs);
  const palette = new Set(paletteRgb());
  await waitForPicture(page, 'the colours to drift', (pixels) => {
    let drifted = 0;
    for (let y = 0; y < screenHeight; ++y) {
      for (let x = panelLeft; x < screenWidth; ++x) if (!palette.has(rgbAt(pixels, x, y))) ++drifted;
    }
    return drifted >= driftedPixels;
  });
}

// A game at #seed=5 played with Last Stand from its first turn: the Grindles run into each
// other until they catch the player, with points; the proposed name is taken for the table.
export const seededGameAddress = '#seed=5';

export async function playLastStandGame(page) {
  await playLastStandUntilNamed(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('typing').hidden, { timeout: patienceMs });
}

// The same game up to the hall of fame's name entry, the page's text field taking the name.
export async function playLastStandUntilNamed(page) {
  await page.bringToFront();  // a tab behind others gets no frames
  await page.keyboard.press('KeyL');
  await waitForPicture(page, 'the player caught', caughtAndWaiting);
  await waitForStill(page, 'the caught player');
  // The key that answers the capture may come while the capture's tune still keeps the game.
  const deadline = Date.now() + patienceMs;
  for (let typing = false; !typing; ) {
    assert.ok(Date.now() < deadline, 'the game asks for a name');
    await page.keyboard.press('KeyX');
    typing = await page.waitForFunction(() => document.activeElement === document.getElementById('typing'),
      { timeout: 3000 }).then(() => true, () => false);
  }
}

// The game drops keys typed while it is busy (a card's tune may still play): Escape again
// until the page shows its end.
export async function exitGame(page, shown = pageEnded) {
  const deadline = Date.now() + patienceMs;
  for (let ended = false; !ended; ) {
    assert.ok(Date.now() < deadline, 'Exit shows Play again');
    await page.keyboard.press('Escape');
    ended = await page.waitForFunction(shown, { timeout: 3000 }).then(() => true, () => false);
  }
}

// N gives the game up: over, and no longer kept as a game left unfinished. The game drops keys
// typed while it is busy: N again until its file is finished.
export async function giveUpGame(page) {
  const deadline = Date.now() + patienceMs;
  for (let over = false; !over; ) {
    assert.ok(Date.now() < deadline, 'N ends the game');
    await page.keyboard.press('KeyN');
    over = await page.waitForFunction(
      () => Object.keys(localStorage).every((key) => !key.startsWith('skrandel.left.')),
      { timeout: 3000 }).then(() => true, () => false);
  }
}

// Play again shown, and the best games offered once the list is written.
export function pageEnded() {
  return !document.getElementById('ended').hidden &&
    !document.getElementById('best-games').hasAttribute('aria-busy');
}

// The stored hall of fame's first section: games played and the table's scores.
export async function storedTable(page) {
  const text = await page.evaluate(() => localStorage.getItem('skrandel.hof') || '');
  const file = Buffer.from(text, 'base64');
  if (file.length !== 846) return { games: 0, scores: [] };
  const scores = [];
  for (let i = 0; i < 10; ++i) scores.push(file.readInt32LE(43 + 38 * i));
  return { games: file.readInt32LE(35), scores: scores.filter((score) => score !== 0) };
}

const desktopProgram = process.env.SKRANDEL_DESKTOP_PROGRAM;

// What `skrandel --check-replay` finds in a replay: "level L score S turns T".
export function checkedReplay(bytes) {
  assert.ok(desktopProgram, 'SKRANDEL_DESKTOP_PROGRAM names the desktop program (the default preset\'s)');
  const dir = mkdtempSync(join(tmpdir(), 'skrandel-checked-'));
  try {
    const file = join(dir, 'checked.skr');
    writeFileSync(file, bytes);
    const said = execFileSync(desktopProgram, ['--check-replay', file], { encoding: 'utf8' }).trim();
    const figures = /^level (\d+) score (-?\d+) turns (\d+)$/.exec(said);
    assert.ok(figures, said);
    return { level: Number(figures[1]), score: Number(figures[2]), turns: Number(figures[3]) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
