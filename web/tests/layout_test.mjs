// The page's layouts: on a narrow (portrait) screen the picture's parts rearranged from the one
// frame, each larger than in the whole picture and answering taps; on a landscape phone and
// on the desktop the whole picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { canvasPixels, screenWidth, sharedSiteAndBrowser, siteDir } from './harness.mjs';
import {
  clientPoint, differingLeftOfPanel, fleeingClick, newPage, openGame, patienceMs, playerSquare,
  playLastStandUntilNamed, pressForChange, seededGameAddress, teleportUntil, waitForChangeThenStill,
  waitForPicture, waitForStill, waitUntilDrifting,
} from './board.mjs';

const shared = sharedSiteAndBrowser();

const portrait = { width: 390, height: 844, touch: true };
const landscape = { width: 844, height: 390, touch: true };

// The parts as the page shows them: their picture areas and their boxes on the screen.
function shownParts(page) {
  return page.evaluate(() => [...document.querySelectorAll('#parts canvas')].map((part) => {
    const rect = part.getBoundingClientRect();
    return {
      name: part.dataset.part, x: Number(part.dataset.x), y: Number(part.dataset.y),
      width: part.width, height: part.height,
      box: { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom },
    };
  }));
}

// A part's pixels as the page shows them, against the same area of the game's own frame.
async function partMatchesFrame(page, name) {
  const frame = await canvasPixels(page);
  const copy = await page.evaluate((partName) => {
    const part = document.querySelector(`#parts canvas[data-part="${partName}"]`);
    const pixels = part.getContext('2d').getImageData(0, 0, part.width, part.height).data;
    return { x: Number(part.dataset.x), y: Number(part.dataset.y), width: part.width,
      height: part.height, pixels: Array.from(pixels) };
  }, name);
  for (let y = 0; y < copy.height; ++y) {
    for (let x = 0; x < copy.width; ++x) {
      const i = 4 * (y * copy.width + x);
      const j = 4 * ((copy.y + y) * screenWidth + copy.x + x);
      if (copy.pixels[i] !== frame[j] || copy.pixels[i + 1] !== frame[j + 1] ||
          copy.pixels[i + 2] !== frame[j + 2]) return false;
    }
  }
  return true;
}

// The copy follows the frame at the page's next frame: the colours drift meanwhile.
async function waitForPartMatch(page, name) {
  const deadline = Date.now() + patienceMs;
  while (Date.now() < deadline) if (await partMatchesFrame(page, name)) return;
  assert.fail(`the ${name} never showed the game's frame`);
}

test('portrait: the board as wide as the screen, status, buttons and pad below, all larger', async () => {
  const { page } = await openGame(shared.browser, shared.site, portrait);
  const parts = await shownParts(page);
  assert.deepEqual(parts.map((part) => part.name).sort(), ['board', 'buttons', 'pad', 'status', 'title']);
  const wholeScale = portrait.width / screenWidth;  // the whole picture at this width
  for (const part of parts) {
    const scale = (part.box.right - part.box.left) / part.width;
    assert.ok(part.box.left >= 0 && part.box.top >= 0 && part.box.right <= portrait.width + 0.5 &&
      part.box.bottom <= portrait.height + 0.5, `${part.name} lies on the screen`);
    // The board cannot be 1.5 times as wide and still fit the screen's width: it is 1.5 times
    // the area; the others are 1.5 times as wide.
    const ratio = part.name === 'board' ? (scale / wholeScale) ** 2 : scale / wholeScale;
    assert.ok(ratio >= 1.5, `${part.name} is ${ratio.toFixed(2)} times its size in the whole picture`);
    for (const other of parts) {
      if (other === part) continue;
      const apart = part.box.right <= other.box.left || other.box.right <= part.box.left ||
        part.box.bottom <= other.box.top || other.box.bottom <= part.box.top;
      assert.ok(apart, `${part.name} and ${other.name} do not overlap`);
    }
  }
  const board = parts.find((part) => part.name === 'board');
  assert.equal(Math.round(board.box.right - board.box.left), portrait.width);
  const boardBottom = board.box.bottom;
  for (const part of parts) if (part !== board) assert.ok(part.box.top >= boardBottom, `${part.name} below the board`);
  const pad = parts.find((part) => part.name === 'pad');
  assert.ok((pad.box.right - pad.box.left) / 3 >= 48, 'a pad cell takes a thumb');
  for (const part of parts) await waitForPartMatch(page, part.name);
  await page.screenshot({ path: join(siteDir(), '..', 'layout-portrait.png') });

  // Where a line of text is read, a touch screen gets a label to touch for its keyboard, in
  // the free place beside the buttons.
  const status = await clientPoint(page, 560, 40);
  await page.touchscreen.tap(status.x, status.y);
  await page.evaluate(() => Module.skrandelTextEntry(true));
  const hint = await page.evaluate(() => {
    const label = document.getElementById('typing-hint');
    const rect = label.getBoundingClientRect();
    return { shown: !label.hidden, focused: document.activeElement.id,
      box: { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom } };
  });
  assert.equal(hint.shown, true);
  assert.equal(hint.focused, 'typing');
  for (const part of parts) {
    const apart = hint.box.right <= part.box.left || part.box.right <= hint.box.left ||
      hint.box.bottom <= part.box.top || part.box.bottom <= hint.box.top;
    assert.ok(apart, `the label leaves the ${part.name} free`);
  }
  await page.close();
});

test('portrait: a tap on each part answers as a click there would', async () => {
  const { page } = await openGame(shared.browser, shared.site, portrait);
  const tapAt = async (x, y) => {
    const point = await clientPoint(page, x, y);
    assert.ok(point, `(${x}, ${y}) is shown`);
    await page.touchscreen.tap(point.x, point.y);
  };
  let { pixels: board } = await teleportUntil(page, fleeingClick);

  // Status and title: nothing to press; a key afterwards is the only change.
  await tapAt(560, 40);
  await tapAt(560, 100);
  board = await pressForChange(page, 'Space', 'a turn standing still');

  const choice = fleeingClick(board);
  assert.ok(choice, 'a safe step');
  const from = playerSquare(board);
  await tapAt(566 + 40 * (choice.step.column - from.column), 408 + 40 * (choice.step.row - from.row));
  board = await waitForChangeThenStill(page, board, 'the pad step');
  assert.deepEqual(playerSquare(board), choice.step, 'the pad stepped');

  const next = fleeingClick(board);
  assert.ok(next, 'a safe step');
  const centre = { x: 14 + 18 * next.target.column + 9, y: 14 + 18 * next.target.row + 9 };
  await tapAt(centre.x, centre.y);
  board = await waitForChangeThenStill(page, board, 'the board step');
  assert.deepEqual(playerSquare(board), next.step, 'the board stepped once');

  await tapAt(530, 142);  // About
  const card = await waitForStill(page, 'the About card');
  assert.ok(differingLeftOfPanel(board, card) > 10000, 'the card covers the board');
  await page.close();
});

// What takes a tap at every square of the board, and the page's buttons as they show.
function boardTakers(page) {
  return page.evaluate(() => {
    const parts = document.body.classList.contains('parts');
    const board = parts ? document.querySelector('#parts canvas[data-part="board"]')
      : document.getElementById('canvas');
    const rect = board.getBoundingClientRect();
    const area = parts ? { x: Number(board.dataset.x), y: Number(board.dataset.y) } : { x: 0, y: 0 };
    const shown = parts ? board.width : document.getElementById('canvas').width;
    const others = new Set();
    for (let row = 0; row < 25; ++row) {
      for (let column = 0; column < 26; ++column) {
        const x = rect.left + (14 + 18 * column + 9 - area.x) * rect.width / shown;
        const y = rect.top + (14 + 18 * row + 9 - area.y) * rect.width / shown;
        const taker = document.elementFromPoint(x, y);
        if (taker !== board) others.add(`${taker && (taker.id || taker.tagName)} at ${column},${row}`);
      }
    }
    const pictures = parts ? [...document.querySelectorAll('#parts canvas')] : [document.getElementById('canvas')];
    const over = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const buttons = ['full', 'daily'].map((id) => document.getElementById(id))
      .filter((button) => button.getClientRects().length > 0)
      .map((button) => ({
        id: button.id,
        opacity: getComputedStyle(button).opacity,
        over: pictures.filter((picture) => over(button.getBoundingClientRect(), picture.getBoundingClientRect()))
          .map((picture) => picture.dataset.part || picture.id),
      }));
    return { others: [...others], buttons };
  });
}

test('no tap on the board goes to anything else, and the page\'s buttons show where they are', async () => {
  const cases = [
    { viewport: portrait, buttons: ['full', 'daily'] },
    { viewport: { width: screenWidth, height: 480 }, buttons: [] },  // no margin beside the picture
    { viewport: landscape, buttons: ['full', 'daily'] },
  ];
  for (const { viewport, buttons } of cases) {
    const { page } = await openGame(shared.browser, shared.site, viewport);
    const found = await boardTakers(page);
    assert.deepEqual(found, {
      others: [],
      buttons: buttons.map((id) => ({ id, opacity: '1', over: [] })),
    }, `${viewport.width} x ${viewport.height}`);
    if (viewport === portrait) await page.screenshot({ path: join(siteDir(), '..', 'layout-portrait-buttons.png') });
    await page.close();
  }
});

test('a landscape phone shows the whole picture filling the height; a desktop the whole picture', async () => {
  const cases = [
    { viewport: landscape, size: [520, 390], screenshot: 'layout-landscape.png' },
    { viewport: { width: 1280, height: 960 }, size: [1280, 960] },
  ];
  for (const { viewport, size, screenshot } of cases) {
    const { page } = await openGame(shared.browser, shared.site, viewport);
    const shown = await page.evaluate(() => {
      const rect = document.getElementById('canvas').getBoundingClientRect();
      return { size: [rect.width, rect.height], parts: !document.getElementById('parts').hidden };
    });
    assert.deepEqual({ size: shown.size.map(Math.round), parts: shown.parts }, { size, parts: false });
    if (screenshot) await page.screenshot({ path: join(siteDir(), '..', screenshot) });
    await page.close();
  }
});

test('turning the phone changes the layout, and the parts follow the frame', async () => {
  const { page } = await openGame(shared.browser, shared.site, landscape);
  await page.setViewport({ width: portrait.width, height: portrait.height, hasTouch: true, isMobile: true });
  await page.waitForFunction(() => !document.getElementById('parts').hidden, { timeout: 60000 });
  const before = await canvasPixels(page);
  await page.keyboard.press('KeyA');
  await waitForChangeThenStill(page, before, 'the About card');
  await waitForPartMatch(page, 'board');
  await page.close();
});

// Each card's words as the page lays them out over the board, with the height of their
// lines; a key closes the card as it would without them.
test('every card reads on a phone, as real text, and closes as before', async () => {
  for (const [layout, viewport] of [['portrait', portrait], ['landscape', landscape]]) await cardsRead(layout, viewport);
});

async function cardsRead(layout, viewport) {
  const { page } = await openGame(shared.browser, shared.site, viewport);
  const cards = [
    { key: 'KeyA', name: 'about', title: 'Skrandel 1.3 - The Game of Logic' },
    { key: 'KeyB', name: 'best', title: 'Grindles Smashers\' Hall of Fame' },
    { key: 'KeyC', name: 'card', title: 'Game for you, Postcard for me' },
  ];
  const measured = [];
  for (const { key, name, title } of cards) {
    const board = await waitForStill(page, 'the board');
    await page.keyboard.press(key);
    await page.waitForFunction(() => !document.getElementById('card-text').hidden, { timeout: patienceMs });
    const shown = await page.evaluate(() => {
      const words = document.getElementById('card-text');
      const range = document.createRange();
      range.selectNodeContents(words);
      const lines = [...range.getClientRects()].map((rect) => rect.height);
      const box = words.getBoundingClientRect();
      return {
        title: words.querySelector('h2').textContent,
        fontPx: parseFloat(getComputedStyle(words).fontSize),
        smallestLinePx: Math.min(...lines),
        lines: words.innerText.split('\n').filter((line) => line.trim()).length,  // a table's rows too
        fits: words.scrollHeight <= words.clientHeight,
        table: words.querySelector('table') !== null,
        box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom },
      };
    });
    await page.screenshot({ path: join(siteDir(), '..', `card-${name}-${layout}.png`) });
    console.log(`${layout}, ${name}: ${shown.fontPx} px text, lines at least ${shown.smallestLinePx.toFixed(1)} px high, ${shown.lines} lines`);
    measured.push({ title: shown.title, readable: shown.fontPx >= 12, fits: shown.fits, table: shown.table });
    assert.ok(shown.box.right <= viewport.width + 0.5 && shown.box.bottom <= viewport.height + 0.5);
    if (name === 'best') {
      // A tap on the words is a tap on the picture under them.
      const under = await clientPoint(page, 240, 240);
      await page.touchscreen.tap(under.x, under.y);
    } else {
      await page.keyboard.press('Space');
    }
    await page.waitForFunction(() => document.getElementById('card-text').hidden, { timeout: patienceMs });
    await waitForPicture(page, 'the board back', (pixels) => differingLeftOfPanel(board, pixels) === 0);
  }
  // Only the hall of fame has a table.
  assert.deepEqual(measured, cards.map(({ title, name }) => ({ title, readable: true, fits: true,
    table: name === 'best' })), layout);
  await page.close();
}

// A hall of fame's file as the page keeps it: its first section's table holds these entries.
function hofHolding(entries) {
  const file = Buffer.alloc(846);
  file.writeInt32LE(1767225600, 31);  // made on 1 January 2026 (a table never made is a new one)
  file.writeInt32LE(entries.length, 35);
  entries.forEach(({ score, level, name }, i) => {
    file.writeInt32LE(score, 43 + 38 * i);
    file.writeInt16LE(level, 47 + 38 * i);
    file.write(name, 49 + 38 * i, 'latin1');
  });
  return file.toString('base64');
}

// The table's rows as the game keeps them in the stored file: place, name, level, points.
async function storedRows(page) {
  const text = await page.evaluate(() => localStorage.getItem('skrandel.hof') || '');
  const file = Buffer.from(text, 'base64');
  const rows = [];
  for (let i = 0; i < 10; ++i) {
    const at = 43 + 38 * i;
    const score = file.readInt32LE(at);
    if (i > 0 && score === 0) break;
    const name = file.subarray(at + 6, at + 38);
    rows.push([String(i + 1), name.subarray(0, name.indexOf(0)).toString('latin1'),
      String(file.readInt16LE(at + 4)), String(score)]);
  }
  return rows;
}

// The hall of fame as the page lays it out: its table's rows of cells, the text's size, and
// the typed row's name cell.
function hallOfFameShown(page) {
  return page.evaluate(() => {
    const words = document.getElementById('card-text');
    const table = words.querySelector('table');
    const range = document.createRange();
    range.selectNodeContents(words);
    const typing = words.querySelector('td.typing');
    return {
      shown: !words.hidden,
      title: words.querySelector('h2')?.textContent,
      fontPx: parseFloat(getComputedStyle(words).fontSize),
      cellFontPx: table ? Math.min(...[...table.querySelectorAll('th, td')]
        .map((cell) => parseFloat(getComputedStyle(cell).fontSize))) : 0,
      smallestLinePx: Math.min(...[...range.getClientRects()].map((rect) => rect.height)),
      headings: table ? [...table.querySelectorAll('thead th')].map((cell) => cell.textContent) : [],
      rows: table ? [...table.querySelectorAll('tbody tr')]
        .map((row) => [...row.children].map((cell) => cell.textContent)) : [],
      typed: typing ? { text: typing.textContent, caret: typing.querySelector('.caret') !== null } : null,
      fits: words.scrollHeight <= words.clientHeight && words.scrollWidth <= words.clientWidth,
    };
  });
}

// A new best game on a phone: while its name is typed the hall of fame is the page's text,
// its table a real one that follows the name; Enter saves it and a tap closes the card.
test('on a phone the hall of fame reads as a table while the name is typed, and closes as before', async () => {
  for (const [layout, viewport] of [['portrait', portrait], ['landscape', landscape]]) {
    const { page } = await newPage(shared.browser, viewport);
    // A full table with the longest name there is: the new game comes second.
    const others = Array.from({ length: 8 }, (_, i) => ({ score: 8 - i, level: 1, name: `Player ${i + 3}` }));
    others[0].name = 'A name as long as names can be';
    const stored = hofHolding([{ score: 999999, level: 9, name: 'Alpha' }, ...others]);
    await page.evaluateOnNewDocument((text) => {  // this browser's storage as new but for the table
      localStorage.clear();
      localStorage.setItem('skrandel.hof', text);
    }, stored);
    await page.goto(shared.site.url + seededGameAddress, { waitUntil: 'load' });
    await waitUntilDrifting(page);
    const status = await clientPoint(page, 560, 40);  // a touch, as a phone's player gives
    await page.touchscreen.tap(status.x, status.y);
    await playLastStandUntilNamed(page);

    await page.keyboard.press('Escape');  // empties the name offered
    for (const letter of 'Web') await page.keyboard.sendCharacter(letter);
    await page.waitForFunction(() => document.querySelector('#card-text td.typing')?.textContent === 'Web',
      { timeout: patienceMs });
    const typing = await hallOfFameShown(page);
    // The label that opens a phone's keyboard shows over the words' box (which lets taps
    // through, so it is made to take them for the look), and hides none of their lines.
    const hint = await page.evaluate(() => {
      const label = document.getElementById('typing-hint');
      const words = document.getElementById('card-text');
      const box = label.getBoundingClientRect();
      words.style.pointerEvents = 'auto';
      const centre = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
      words.style.pointerEvents = '';
      const range = document.createRange();
      range.selectNodeContents(words);
      const covers = [...range.getClientRects()].some((line) => line.left < box.right &&
        box.left < line.right && line.top < box.bottom && box.top < line.bottom);
      return { shown: !label.hidden, onTop: centre === label, covers };
    });
    assert.deepEqual(hint, { shown: true, onTop: true, covers: false }, layout);
    await page.screenshot({ path: join(siteDir(), '..', `card-best-typing-${layout}.png`) });
    console.log(`${layout}, best while typing: ${typing.fontPx} px text, cells ${typing.cellFontPx} px, ` +
      `lines at least ${typing.smallestLinePx.toFixed(1)} px high, ${typing.rows.length} rows`);
    assert.equal(typing.shown, true);
    assert.equal(typing.title, 'Grindles Smashers\' Hall of Fame');
    assert.ok(typing.fontPx >= 12 && typing.cellFontPx >= 12, `${layout}: ${typing.fontPx} px`);
    assert.ok(typing.smallestLinePx >= 12, `${layout}: lines ${typing.smallestLinePx} px high`);
    assert.equal(typing.fits, true);
    assert.deepEqual(typing.headings, ['Place', 'Name', 'Level', 'Points']);
    assert.deepEqual(typing.typed, { text: 'Web', caret: true });
    assert.equal(typing.rows.length, 10);
    assert.deepEqual(typing.rows[0], ['1', 'Alpha', '9', '999999']);
    assert.deepEqual([typing.rows[1][0], typing.rows[1][1]], ['2', 'Web']);
    assert.deepEqual(typing.rows.slice(2),
      others.map(({ score, level, name }, i) => [String(i + 3), name, String(level), String(score)]));

    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('typing').hidden, { timeout: patienceMs });
    await page.waitForFunction(() => !document.querySelector('#card-text .caret'), { timeout: patienceMs });
    const entered = await hallOfFameShown(page);
    assert.equal(entered.shown, true, 'the card waits for a key once the name is in');
    // The page's copy follows the game's file once it is saved.
    const deadline = Date.now() + patienceMs;
    let saved = await storedRows(page);
    while (saved[1]?.[1] !== 'Web' && Date.now() < deadline) saved = await storedRows(page);
    assert.deepEqual(entered.rows, saved, 'the rows are the table saved');
    assert.equal(entered.rows[1][1], 'Web');

    // A tap on the words is a tap on the picture under them.
    const under = await clientPoint(page, 240, 240);
    await page.touchscreen.tap(under.x, under.y);
    await page.waitForFunction(() => document.getElementById('card-text').hidden, { timeout: patienceMs });
    await page.close();
  }
});
