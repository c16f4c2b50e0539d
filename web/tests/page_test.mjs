// The built site in headless chromium, served from 127.0.0.1: the first level's picture, moves
// by key and keypad, a card, the page's own keys, a scored game entered through the page's
// text field, and the hall of fame kept across a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { canvasPixels, screenHeight, screenWidth, sharedSiteAndBrowser, siteDir } from './harness.mjs';
import {
  buttonHeld, caughtAndWaiting, colour, differingLeftOfPanel, exitGame, grindleSquares, newPage, openGame,
  patienceMs, playerSquare, pressForChange, quietFace, reference, referenceMismatches,
  safeStep, squareCentre, squaresApart, squaresShowing, waitForChangeThenStill,
  waitForFirstLevel, waitForPicture, waitForStill, waitUntilDrifting, waitUntilPlayable,
} from './board.mjs';
import { paletteRgb } from './pcx.mjs';

const shared = sharedSiteAndBrowser();

const canvasSize = (page) => page.evaluate(() => {
  const rect = document.getElementById('canvas').getBoundingClientRect();
  return [rect.width, rect.height];
});

test('the site opens on the first level, exactly as the game draws it, and fetches nothing else', async () => {
  const { page, foreign, problems } = await newPage(shared.browser);
  await page.goto(shared.site.url, { waitUntil: 'load' });
  await waitForFirstLevel(page);
  assert.deepEqual(foreign, []);
  assert.deepEqual(problems, []);
  const fetched = new Set(shared.site.requests);
  for (const file of ['/', '/skrandel.js', '/skrandel.wasm']) assert.ok(fetched.has(file), file);
  assert.ok(!fetched.has('/page.js'), 'the page\'s script is inside the page');
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  assert.equal(focused, 'canvas');
  // What the page hides takes no room and no click, over the picture least of all.
  const hiddenShown = await page.evaluate(() => [...document.querySelectorAll('[hidden]')]
    .filter((element) => element.getClientRects().length > 0).map((element) => element.id));
  assert.deepEqual(hiddenShown, []);
  // The page's own buttons come once the first frame is painted.
  const buttonsHidden = await page.evaluate(() => ['full', 'daily']
    .filter((id) => document.getElementById(id).hidden));
  assert.deepEqual(buttonsHidden, []);
  await page.close();
});

// The first frame shows before the program has made its window and the browser has run:
// a click that comes at once is still the player's first step once the start-up is over.
test('a click as soon as the first frame shows is taken once the start-up ends', async () => {
  const referenceRgba = Buffer.alloc(screenWidth * screenHeight * 4);
  reference.pixels.forEach((index, i) => {
    const rgb = paletteRgb()[index];
    referenceRgba.writeUInt32BE(((rgb << 8) | 0xFF) >>> 0, 4 * i);
  });
  const from = playerSquare(referenceRgba);
  const below = { column: from.column, row: from.row + 1 };  // away from the Grindles
  const { page } = await newPage(shared.browser);
  await page.evaluateOnNewDocument((at) => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    let puts = 0;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (puts++ === 0) {
        // The browser's next task, as a real click would come.
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const canvas = document.getElementById('canvas');
          const rect = canvas.getBoundingClientRect();
          for (const type of ['pointerdown', 'pointerup']) {
            canvas.dispatchEvent(new PointerEvent(type, {
              bubbles: true, isPrimary: true, pointerId: 1, pointerType: 'mouse', button: 0,
              clientX: rect.left + at.x * rect.width / canvas.width,
              clientY: rect.top + at.y * rect.height / canvas.height,
            }));
          }
        };
        channel.port2.postMessage(0);
      }
      return put.apply(this, args);
    };
  }, squareCentre(below));
  await page.goto(shared.site.url, { waitUntil: 'load' });
  const stepped = await waitForPicture(page, 'the step of the early click',
    (pixels) => squaresShowing(pixels, colour.player).size === 1 &&
      squaresApart(playerSquare(pixels), from) === 1);
  assert.deepEqual(playerSquare(stepped), below);
  await page.close();
});

test('cursor keys, the keypad without Num Lock and digits move the player', async () => {
  const { page } = await openGame(shared.browser, shared.site);
  const moves = [
    { key: 'ArrowLeft', columns: -1, rows: 0 },
    { key: 'Numpad4', columns: -1, rows: 0 },
    { key: 'Digit4', columns: -1, rows: 0 },
    { key: 'Numpad7', columns: -1, rows: -1 },
    { key: 'Home', columns: -1, rows: -1 },
    { key: 'Numpad1', columns: -1, rows: 1 },
    { key: 'ArrowRight', columns: 1, rows: 0 },
    { key: 'PageDown', columns: 1, rows: 1 },
  ];
  let board = await waitForStill(page, 'the first level');
  for (const move of moves) {
    // A Teleport, wherever it lands, until this move is a safe one.
    for (let tries = 0; !safeStep(board, move.columns, move.rows); ++tries) {
      assert.ok(tries < 10, `a place to make ${move.key}`);
      board = await pressForChange(page, 'KeyT', 'a Teleport');
    }
    const square = playerSquare(board);
    board = await pressForChange(page, move.key, move.key);
    const next = playerSquare(board);
    assert.deepEqual({ columns: next.column - square.column, rows: next.row - square.row },
      { columns: move.columns, rows: move.rows }, move.key);
  }
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
  assert.deepEqual(scrolled, [0, 0]);
  await page.close();
});

test('a click on the direction pad moves the player through the page scale', async () => {
  // 1000 x 900 shows the picture at 1.5625x, between whole multiples.
  const { page } = await openGame(shared.browser, shared.site, { width: 1000, height: 900 });
  const box = await page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
  });
  assert.deepEqual([box.width, box.height].map(Math.round), [1000, 750]);
  let board = await waitForStill(page, 'the first level');
  while (!safeStep(board, 0, -1)) board = await pressForChange(page, 'KeyT', 'a Teleport');
  const square = playerSquare(board);
  const scale = box.width / screenWidth;
  // The pad's up arrow at (566, 370) in the game's own pixels.
  await page.mouse.click(box.left + 566 * scale, box.top + 370 * scale);
  const next = playerSquare(await waitForChangeThenStill(page, board, 'the step up'));
  assert.deepEqual({ rows: next.row - square.row, columns: next.column - square.column },
    { rows: -1, columns: 0 });
  await page.close();
});

test('the page picks whole multiples where they fit', async () => {
  const { page } = await newPage(shared.browser, { width: 1300, height: 1000 });
  await page.goto(shared.site.url, { waitUntil: 'load' });
  assert.deepEqual((await canvasSize(page)).map(Math.round), [1300, 975]);  // 2.03x: no whole multiple is that close
  await page.setViewport({ width: 1280, height: 1000 });
  await page.waitForFunction(() => document.getElementById('canvas').getBoundingClientRect().width === 1280,
    { timeout: patienceMs });
  assert.deepEqual(await canvasSize(page), [1280, 960]);
  await page.close();
});

// The site sets up the runtime's file system its own way (web/file_system.js): names taken
// and free must answer as before.
test('the file system refuses a taken name and a missing folder, and makes a free one', async () => {
  const { page } = await openGame(shared.browser, shared.site);
  const answers = await page.evaluate(() => {
    const fs = Module.FS;
    const attempt = (make) => {
      try {
        make();
        return 'made';
      } catch (error) {
        return `${error instanceof Error && error instanceof fs.ErrnoError ? 'errno' : 'other'} ${error.errno}`;
      }
    };
    fs.writeFile('/save/taken', 'x');
    return {
      folderTaken: attempt(() => fs.mkdir('/save')),
      fileTaken: attempt(() => fs.mkdir('/save/taken')),
      deviceTaken: attempt(() => fs.mkdir('/dev/null')),
      noFolder: attempt(() => fs.mkdir('/no-folder/new')),
      free: attempt(() => fs.mkdir('/save/new')),
      freeIsFolder: fs.isDir(fs.stat('/save/new').mode),
      nullWrites: attempt(() => fs.writeFile('/dev/null', 'x')),
    };
  });
  const taken = 'errno 20';  // EEXIST
  const missing = 'errno 44';  // ENOENT
  assert.deepEqual(answers, {
    folderTaken: taken, fileTaken: taken, deviceTaken: taken,
    noFolder: missing, free: 'made', freeIsFolder: true, nullWrites: 'made',
  });
  await page.close();
});

test('the About card opens and a key brings the board back', async () => {
  const { page } = await openGame(shared.browser, shared.site);
  const card = await pressForChange(page, 'KeyA', 'the About card');
  assert.ok(referenceMismatches(card) > 10000, 'the card covers the board');
  const board = await pressForChange(page, 'Space', 'the board back');
  assert.equal(referenceMismatches(board), 0);
  await page.close();
});

// The Best card's pixels after the hall of fame is shown and left again.
async function bestCard(page) {
  const board = await waitForStill(page, 'the board');
  const card = await pressForChange(page, 'KeyB', 'the Best card');
  await page.keyboard.press('Space');
  await waitForPicture(page, 'the board back', (pixels) => differingLeftOfPanel(board, pixels) === 0);
  return card;
}

test('Exit keeps the hall of fame, Play again reloads and shows the kept copy on the Best card', async () => {
  const { page, problems } = await openGame(shared.browser, shared.site);
  const before = await bestCard(page);
  await exitGame(page);
  // The runtime's way of ending the program is not the page's error.
  assert.deepEqual(problems, []);
  const stored = await page.evaluate(() => localStorage.getItem('skrandel.hof'));
  const file = Buffer.from(stored || '', 'base64');
  assert.equal(file.length, 846, 'the file is kept whole');
  // The next visit must start from the kept copy: one that says 7 games shows them.
  for (const section of [0, 423]) file.writeInt32LE(7, section + 35);
  await page.evaluate((text) => localStorage.setItem('skrandel.hof', text), file.toString('base64'));

  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#again')]);
  await waitUntilPlayable(page);
  const afterReload = await bestCard(page);
  await page.screenshot({ path: join(siteDir(), '..', 'best-after-reload.png') });
  assert.ok(differingLeftOfPanel(before, afterReload) > 0, 'the kept hall of fame is shown');
  await page.close();
});

// The page's frames after Exit: whatever it had waiting on the game's picture has run.
const pageFramesAfterExit = (page) => page.evaluate(() => new Promise((done) => {
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)));
}));

test('Exit on a phone, upright or turned, and turning it afterwards log no page error', async () => {
  const portrait = { width: 390, height: 844, touch: true };
  const landscape = { width: 844, height: 390, touch: true };
  for (const [layout, turned] of [[portrait, landscape], [landscape, portrait]]) {
    const { page, problems } = await openGame(shared.browser, shared.site, layout);
    const size = `${layout.width} x ${layout.height}`;
    await exitGame(page);
    await pageFramesAfterExit(page);
    assert.deepEqual(problems, [], `Exit at ${size}`);
    await page.setViewport({ width: turned.width, height: turned.height, hasTouch: true, isMobile: true });
    await pageFramesAfterExit(page);
    assert.deepEqual(problems, [], `turned after Exit at ${size}`);
    assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), false);
    await page.close();
  }
});

// --- the text field: what reaches the game's line editor ------------------------------------

// The field open as the line editor opens it, with what it hands the game recorded instead of
// carried out (the game is not reading a line here).
async function openRecordedField(page) {
  await page.evaluate(() => {
    window.handedToGame = [];
    Module.skrandelTyped = { length: 0, push: (entry) => window.handedToGame.push(entry), shift() {} };
    Module.skrandelTextEntry(true);
  });
}

async function closeRecordedField(page) {
  const handed = await page.evaluate(() => {
    Module.skrandelTextEntry(false);
    Module.skrandelTyped = [];
    return window.handedToGame;
  });
  return handed;
}

// What a phone's input method sends: a key without a name, and the editing it stands for.
async function inputMethodKey(session, command) {
  const key = { key: 'Unidentified', windowsVirtualKeyCode: 229 };
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key, commands: [command] });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
}

test('the text field hands the game what was typed, wherever the caret was put', async () => {
  const { page } = await openGame(shared.browser, shared.site);
  const session = await page.createCDPSession();
  const methodKey = (command) => inputMethodKey(session, command);
  const caretToStart = () => methodKey('MoveToBeginningOfLine');
  const selectAll = () => methodKey('SelectAll');
  const methodDelete = () => methodKey('DeleteBackward');
  const insert = (text) => () => session.send('Input.insertText', { text });
  const compose = (text) => async () => {
    await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await session.send('Input.insertText', { text });
  };
  const press = (key) => () => page.keyboard.press(key);
  const cases = [
    { what: 'typed', actions: [insert('a'), press('KeyZ')], handed: ['a', 'z'] },
    { what: 'typed with the caret put at the start', actions: [caretToStart, insert('b')], handed: ['b'] },
    { what: 'typed over everything selected', actions: [selectAll, insert('c')], handed: ['c'] },
    { what: 'composed with the caret put at the start', actions: [caretToStart, compose('Wo')], handed: ['Wo'] },
    { what: 'Backspace with the caret put at the start', actions: [caretToStart, press('Backspace')], handed: ['\b'] },
    { what: 'an input method\'s delete at the start', actions: [caretToStart, methodDelete], handed: ['\b'] },
    { what: 'Backspace over everything selected', actions: [selectAll, press('Backspace')], handed: ['\b'] },
    { what: 'a delete forward at the start', actions: [caretToStart, () => methodKey('DeleteForward')], handed: [] },
    { what: 'composed, deleted, typed, Enter', actions: [compose('W'), methodDelete, insert('e'), press('Enter')],
      handed: ['W', '\b', 'e', '\r'] },
  ];
  const results = [];
  for (const { what, actions } of cases) {
    await openRecordedField(page);
    for (const action of actions) await action();
    results.push({ what, handed: await closeRecordedField(page) });
  }
  assert.deepEqual(results, cases.map(({ what, handed }) => ({ what, handed })));

  // A paste longer than one entry of the game's takes: all of it, in order.
  const pasted = '\u2550\u2551'.repeat(15);  // three bytes each
  await openRecordedField(page);
  await insert(pasted)();
  const entries = await closeRecordedField(page);
  assert.equal(entries.join(''), pasted);
  assert.ok(entries.every((entry) => Buffer.byteLength(entry) < 64), 'each entry fits the game\'s');
  await page.close();
});

// --- a scored game, played and entered in the page -----------------------------------------
// Every step waits on something the page shows: the game drops keys that come while it is
// still busy with the last one (and those of its start-up), so a fixed pause is never enough.

function grindleBesidePlayer(rgba) {
  const player = playerSquare(rgba);
  return grindleSquares(rgba).some((grindle) => squaresApart(grindle, player) <= 1);
}

async function storedHallOfFame(page) {
  const text = await page.evaluate(() => localStorage.getItem('skrandel.hof') || '');
  return Buffer.from(text, 'base64');
}

const typingField = (page) => page.evaluate(() => {
  const field = document.getElementById('typing');
  return { shown: !field.hidden, focused: document.activeElement === field };
});

test('a scored game entered through the text field is on the Best card after a reload', async () => {
  const { page } = await openGame(shared.browser, shared.site);
  // Quiet: a tune waits for the last one to end, and keeps the game busy while nothing moves.
  await page.keyboard.press('KeyQ');
  const board = await waitForPicture(page, 'Quiet held', (pixels) => buttonHeld(pixels, quietFace));
  const empty = await pressForChange(page, 'KeyB', 'the empty Best card');
  await page.keyboard.press('Space');
  await waitForPicture(page, 'the board back', (pixels) => differingLeftOfPanel(board, pixels) === 0);
  assert.deepEqual(await typingField(page), { shown: false, focused: false });

  // Standing still until a Grindle comes beside the player; the Sonicdriver takes it, and
  // Last Stand waits to be caught.
  let turn = await canvasPixels(page);
  for (let turns = 0; !grindleBesidePlayer(turn); ++turns) {
    assert.ok(turns < 12, 'a Grindle comes beside the player');
    turn = await pressForChange(page, 'Space', 'a turn standing still');
  }
  const grindles = squaresShowing(turn, colour.grindle).size;
  const blasted = await pressForChange(page, 'KeyS', 'the Sonicdriver');
  assert.ok(squaresShowing(blasted, colour.grindle).size < grindles, 'the Sonicdriver took a Grindle');
  await page.keyboard.press('KeyL');
  await waitForPicture(page, 'the player caught', caughtAndWaiting);
  assert.ok(caughtAndWaiting(await waitForStill(page, 'the caught player')));

  // The key that answers the capture closes the game: its points open the Best card's editor,
  // and the page its text field. The editor's cursor blinks: the card is there once it is the
  // empty one but for the entry.
  await page.keyboard.press('KeyX');
  await waitForPicture(page, 'the Best card with the new entry', (pixels) => {
    const offEmpty = differingLeftOfPanel(empty, pixels);
    return offEmpty > 0 && offEmpty < 5000;
  });
  await page.waitForFunction(() => document.activeElement === document.getElementById('typing'),
    { timeout: patienceMs });
  await page.keyboard.press('Escape');  // empties the proposed name
  // Typed as a phone types: text composed by an input method, plain text, the caret moved, a
  // Backspace.
  const session = await page.createCDPSession();
  await session.send('Input.imeSetComposition', { text: 'W', selectionStart: 1, selectionEnd: 1 });
  await session.send('Input.insertText', { text: 'W' });
  await page.keyboard.sendCharacter('e');
  await inputMethodKey(session, 'MoveToBeginningOfLine');  // the field's caret is not the game's
  await page.keyboard.sendCharacter('x');
  await page.keyboard.press('Backspace');
  await page.keyboard.sendCharacter('b');
  await page.keyboard.press('Enter');
  const deadline = Date.now() + patienceMs;
  let stored = await storedHallOfFame(page);
  while (!stored.includes(Buffer.from('Web')) && Date.now() < deadline) {
    stored = await storedHallOfFame(page);
  }
  const at = stored.indexOf(Buffer.from('Web'));
  assert.ok(at >= 0, 'the copy holds the name once Enter saved it');
  assert.equal(stored[at + 3], 0, 'the name is "Web", each character once');
  assert.equal(stored.length, 846, 'the file is kept whole');
  await page.waitForFunction(() => document.getElementById('typing').hidden, { timeout: patienceMs });
  assert.deepEqual(await typingField(page), { shown: false, focused: false });

  await pressForChange(page, 'KeyX', 'the next game', 1000);
  const shown = await pressForChange(page, 'KeyB', 'the Best card');
  assert.ok(differingLeftOfPanel(empty, shown) > 0, 'the game is in the table');

  await page.reload({ waitUntil: 'load' });
  await waitUntilDrifting(page);
  await waitForPicture(page, 'Quiet kept too', (pixels) => buttonHeld(pixels, quietFace));
  await page.keyboard.press('KeyB');
  await waitForPicture(page, 'the Best card with the kept entry',
    (pixels) => differingLeftOfPanel(shown, pixels) === 0);
  await page.screenshot({ path: join(siteDir(), '..', 'scored-game-after-reload.png') });
  await page.close();
});
