// Seeds, the board of the day and replays in the page: #seed=N gives the same board on any
// clock, a finished game offers a link that plays it back, and the page keeps the best games
// of this browser to watch again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { canvasPixels, sharedSiteAndBrowser, siteDir, sleep, waitForFrame } from './harness.mjs';
import {
  checkedReplay, differingPixels, exitGame, giveUpGame, newPage, pageEnded, patienceMs,
  playLastStandGame, pressForChange, seededGameAddress, storedTable, waitForPicture, waitForStill,
  waitUntilDrifting, waitUntilPlayable,
} from './board.mjs';

// The squares only: the backdrop's pattern around them is drawn for show and may differ.
const squares = { left: 14, top: 14, right: 482, bottom: 464 };
const boardsDiffer = (a, b) => differingPixels(a, b, squares);

const shared = sharedSiteAndBrowser();

// The first board of the page at that address, on a clock moved by shiftMs from the reference.
async function firstBoard(address, shiftMs) {
  const { page, problems } = await newPage(shared.browser);
  await page.evaluateOnNewDocument((shift) => {
    const now = Date.now;
    Date.now = () => now() + shift;
  }, shiftMs);
  await page.goto(shared.site.url + address, { waitUntil: 'load' });
  const pixels = await boardWhenStill(page, 'the first board');
  assert.deepEqual(problems, []);
  await page.close();
  return pixels;
}

test('#seed=N and #daily give the same first board whatever the clock says', async () => {
  const day = 86400 * 1000;
  const seeded = await firstBoard('#seed=4321', 0);
  assert.equal(boardsDiffer(seeded, await firstBoard('#seed=4321', 5 * 3600 * 1000)), 0);
  const plain = await firstBoard('', 0);
  assert.ok(boardsDiffer(plain, await firstBoard('', 5 * 3600 * 1000)) > 0,
    'without a seed the clock chooses the board');
  assert.ok(boardsDiffer(seeded, plain) > 0);
  const daily = await firstBoard('#daily', 0);
  assert.equal(boardsDiffer(daily, await firstBoard('#daily', 3600 * 1000)), 0);
  assert.ok(boardsDiffer(daily, await firstBoard('#daily', day)) > 0, 'a new board each day');
});

test('the Board of the day button, beside the picture, opens today\'s board', async () => {
  const { page } = await newPage(shared.browser, { width: 1000, height: 600 });
  await page.goto(shared.site.url, { waitUntil: 'load' });
  await waitUntilPlayable(page);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#daily')]);
  assert.equal(new URL(page.url()).hash, '#daily');
  await page.close();
});

// The seed's own game is known: its first moves keep the player clear of the Grindles.
const seededMoves = ['Digit7', 'Digit7', 'Digit7', 'Digit8'];

async function boardWhenStill(page, what) {
  await waitForFrame(page, patienceMs);
  await sleep(3000);  // the start-up's reveal and the board's blinks
  return waitForStill(page, what);
}

test('a finished game offers its link, which plays it back; the best games stay in the browser', async () => {
  const { page, problems } = await newPage(shared.browser);
  await page.goto(shared.site.url + '#seed=4321', { waitUntil: 'load' });
  const first = await boardWhenStill(page, 'the first board');
  for (const key of seededMoves) await pressForChange(page, key, `the move of ${key}`);
  const last = await canvasPixels(page);
  assert.deepEqual(problems, []);
  await giveUpGame(page);  // (a game left with Esc would wait to be continued)
  await exitGame(page, () => !document.getElementById('ended').hidden);
  const link = await page.$eval('#copy-link', (button) => (button.hidden ? '' : button.dataset.link));
  assert.ok(link.startsWith(shared.site.url + '#replay='), link);
  const data = link.slice(link.indexOf('#replay=') + 8);
  assert.match(data, /^[A-Za-z0-9_-]+$/);
  const file = Buffer.from(data.replace(/-/g, '+').replace(/_/g, '/'), 'base64');
  assert.equal(file.subarray(0, 4).toString(), 'SKRR');
  assert.ok(file.length < 100, `${file.length} bytes for four moves`);
  await page.click('#copy-link');
  await page.waitForFunction(() => !document.getElementById('copied').hidden);
  const best = await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.replays')));
  assert.equal(best.length, 1);
  assert.equal(best[0].data, data);
  const hofBefore = await page.evaluate(() => localStorage.getItem('skrandel.hof'));

  // The link: the same first board, then the recorded moves to the same last one; Esc ends it.
  await page.goto(link, { waitUntil: 'load' });
  await page.reload({ waitUntil: 'load' });  // a new hash alone does not load the page
  await waitForFrame(page, patienceMs);
  await waitForPicture(page, 'the first board', (pixels) => boardsDiffer(first, pixels) === 0);
  await waitForPicture(page, 'the recorded moves', (pixels) => boardsDiffer(last, pixels) === 0);
  await page.keyboard.press('Escape');
  await page.waitForFunction(pageEnded, { timeout: patienceMs });
  assert.equal(await page.evaluate(() => localStorage.getItem('skrandel.hof')), hofBefore,
    'a playback leaves the hall of fame alone');

  // The best games of this browser, offered after the playback too: one click watches one.
  const offered = await page.$$eval('#best-games button', (buttons) => buttons.map((b) => b.textContent));
  assert.deepEqual(offered, ['Level 1, score 0']);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#best-games button')]);
  assert.equal(new URL(page.url()).hash, '#replay=' + data);
  await waitForPicture(page, 'the first board again', (pixels) => boardsDiffer(first, pixels) === 0);
  await page.close();
});

// --- a playback tells its turn and its length ---------------------------------------------

// The link to a game of the seeded moves, played in a page of its own.
async function seededGameLink() {
  const { page } = await newPage(shared.browser);
  await page.goto(shared.site.url + '#seed=4321', { waitUntil: 'load' });
  await boardWhenStill(page, 'the first board');
  for (const key of seededMoves) await pressForChange(page, key, `the move of ${key}`);
  await giveUpGame(page);  // (a game left with Esc would wait to be continued)
  await exitGame(page);
  const link = await page.$eval('#copy-link', (button) => button.dataset.link);
  await page.close();
  return link;
}

// Every text the line showed, as it showed it, with the page's title at that moment.
function recordReplayLine() {
  window.replayLineShown = [];
  document.addEventListener('DOMContentLoaded', () => {
    const line = document.getElementById('replay-line');
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          window.replayLineShown.push({ line: node.textContent, title: document.title });
        }
      }
    }).observe(line, { childList: true });
  });
}

// The line's box, its letters' size, what it meets, and what a tap at its middle reaches.
const replayLineShown = (page) => page.evaluate(() => {
  const line = document.getElementById('replay-line');
  const box = line.getBoundingClientRect();
  const meets = (other) => other.width > 0 && box.left < other.right && other.left < box.right &&
    box.top < other.bottom && other.top < box.bottom;
  const picture = document.body.classList.contains('parts')
    ? [...document.querySelectorAll('#parts canvas')] : [document.getElementById('canvas')];
  const tapped = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  return {
    shown: box.width > 0 && box.height > 0 && box.bottom <= window.innerHeight && box.top >= 0,
    fontPx: parseFloat(getComputedStyle(line).fontSize),
    over: [...picture, ...document.querySelectorAll('#full, #daily')]
      .filter((element) => meets(element.getBoundingClientRect()))
      .map((element) => element.id || element.dataset.part),
    tapsItself: tapped === line,
  };
});

test('a replay shows its turn and its length, in the title and beside the picture', async () => {
  const link = await seededGameLink();
  const screens = [
    { name: 'desktop', width: 1280, height: 1024, touch: false },
    { name: 'phone', width: 390, height: 844, touch: true },
    { name: 'phone-landscape', width: 844, height: 390, touch: true },
  ];
  for (const screen of screens) {
    const { page, problems } = await newPage(shared.browser, screen);
    await page.evaluateOnNewDocument(recordReplayLine);
    await page.goto(link, { waitUntil: 'load' });
    await page.reload({ waitUntil: 'load' });  // a new hash alone does not load the page
    await page.waitForFunction(() => window.replayLineShown.some((shown) => /turn 4 of 4$/.test(shown.line)),
      { timeout: patienceMs });
    const shown = await page.evaluate(() => window.replayLineShown);
    const turns = shown.map(({ line, title }) => {
      const said = /^Replay (\S+), turn (\d+) of (\d+)$/.exec(line);
      assert.ok(said, line);
      assert.equal(title, `Skrandel - replay ${said[1]}, turn ${said[2]} of ${said[3]}`);
      assert.equal(said[3], String(seededMoves.length));
      return Number(said[2]);
    });
    assert.deepEqual(turns, [0, 1, 2, 3, 4], `${screen.name}: each turn in its order`);
    assert.match(shown[0].line, /^Replay game_L1_S0\.skr,/);
    assert.deepEqual(await replayLineShown(page),
      { shown: true, fontPx: 14, over: [], tapsItself: false }, screen.name);
    await page.screenshot({ path: join(siteDir(), '..', `replay-line-${screen.name}.png`) });
    await page.keyboard.press('Escape');
    await page.waitForFunction(pageEnded, { timeout: patienceMs });
    assert.equal(await page.$eval('#replay-line', (line) => line.getClientRects().length), 0,
      'the line goes with the playback');
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('a damaged replay in the address ends at once with the page\'s own end', async () => {
  const { page, problems } = await newPage(shared.browser);
  await page.goto(shared.site.url + '#replay=U0tSUgE', { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: patienceMs });
  assert.deepEqual(problems, []);
  await page.close();
});

// --- the games a session offers, read back by the desktop program --------------------------

const replayOfLink = (link) => Buffer.from(link.slice(link.indexOf('#replay=') + 8)
  .replace(/-/g, '+').replace(/_/g, '/'), 'base64');

const offeredGames = (page) => page.$$eval('#best-games button', (buttons) => buttons.map((b) => b.textContent));

test('after a game over the link is the game played, and a game left at once is not listed', async () => {
  const { page, problems } = await newPage(shared.browser);
  // The calendar goes on (the seed fixes the board): the game begun after the one played is
  // the newer.
  await page.evaluateOnNewDocument(() => {
    const frozen = Date.now();
    const begun = performance.now();
    Date.now = () => frozen + Math.round(performance.now() - begun);
  });
  await page.goto(shared.site.url + seededGameAddress, { waitUntil: 'load' });
  await waitUntilDrifting(page);
  await playLastStandGame(page);
  // The page stores the table once the program has written it and the lock is granted.
  const deadline = Date.now() + patienceMs;
  let table = await storedTable(page);
  while (table.scores.length === 0 && Date.now() < deadline) table = await storedTable(page);
  assert.equal(table.scores.length, 1);
  await exitGame(page);  // the card, then the game begun after the one played
  const link = await page.$eval('#copy-link', (button) => (button.hidden ? '' : button.dataset.link));
  assert.ok(link, 'a link is offered');
  const played = checkedReplay(replayOfLink(link));
  assert.equal(played.score, table.scores[0], 'the link plays the game in the hall of fame');
  assert.ok(played.turns > 0);
  const best = await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.replays')));
  for (const game of best) assert.ok(checkedReplay(replayOfLink('#replay=' + game.data)).turns > 0, game.name);
  assert.ok((await offeredGames(page)).includes(`Level ${played.level}, score ${played.score}`));
  assert.deepEqual(problems, []);
  await page.close();
});

test('damaged entries in the stored list of games are dropped, the rest kept', async () => {
  const { page, problems } = await newPage(shared.browser);
  await page.goto(shared.site.url + '#seed=4321', { waitUntil: 'load' });
  await boardWhenStill(page, 'the first board');
  for (const key of seededMoves) await pressForChange(page, key, `the move of ${key}`);
  await giveUpGame(page);
  await exitGame(page);
  const [kept] = await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.replays')))
    .then((best) => best.filter((game) => game.data && game.score === 0));
  assert.ok(kept, 'the seeded game is listed');
  const damaged = [null, kept, null, 7, 'game', [], { name: kept.name }, { ...kept, data: '!!' },
    { ...kept, score: 'many' }];
  await page.evaluate((list) => localStorage.setItem('skrandel.replays', JSON.stringify(list)), damaged);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#again')]);
  await waitUntilDrifting(page);
  await exitGame(page);
  assert.deepEqual(problems, []);
  assert.equal(await page.$eval('#again', (button) => button.getClientRects().length > 0), true);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.replays')));
  assert.ok(stored.some((game) => game.name === kept.name), 'the sound entry stays');
  assert.ok(stored.every((game) => game && typeof game.name === 'string'), JSON.stringify(stored));
  assert.ok((await offeredGames(page)).includes('Level 1, score 0'));
  await page.close();
});

test('the stored list of games is read, merged and written under its lock, as another tab\'s', async () => {
  const { page, problems } = await newPage(shared.browser);
  await page.goto(shared.site.url + '#seed=4321', { waitUntil: 'load' });
  await boardWhenStill(page, 'the first board');
  for (const key of seededMoves) await pressForChange(page, key, `the move of ${key}`);
  await giveUpGame(page);
  await page.evaluate(() => {
    localStorage.setItem('skrandel.replays', '[]');
    return new Promise((held) => {
      navigator.locks.request('skrandel.replays', () => new Promise((release) => {
        window.releaseList = release;
        held();
      }));
    });
  });
  await exitGame(page, () => !document.getElementById('ended').hidden);
  const storedList = () => page.evaluate(() => JSON.parse(localStorage.getItem('skrandel.replays')));
  assert.deepEqual(await storedList(), [], 'nothing written while another holds the lock');
  assert.equal(await page.$eval('#best-games', (list) => list.getAttribute('aria-busy')), 'true');
  // What the other tab writes meanwhile: this session's game under another name.
  const link = await page.$eval('#copy-link', (button) => button.dataset.link);
  const other = { name: 'other_L3_S77.skr', level: 3, score: 77, data: link.slice(link.indexOf('#replay=') + 8) };
  await page.evaluate((list) => {
    localStorage.setItem('skrandel.replays', JSON.stringify(list));
    window.releaseList();
  }, [other]);
  await page.waitForFunction(pageEnded, { timeout: patienceMs });
  const stored = await storedList();
  assert.deepEqual(stored[0], other, 'the other tab\'s game stays, best first');
  assert.ok(stored.some((game) => game.name !== other.name && game.score === 0), JSON.stringify(stored));
  assert.deepEqual(await offeredGames(page), ['Level 3, score 77', 'Level 1, score 0']);
  assert.deepEqual(problems, []);
  await page.close();
});
