// A game left in the page (a reload, a closed tab) waits in this browser's storage: the next
// start offers it, Y continues it into one whole replay, N counts it as given up, and a tab
// opened while another continues it is not offered it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedSiteAndBrowser } from './harness.mjs';
import {
  checkedReplay, exitGame, grindleSquares, newPage, patienceMs, playerSquare, playLastStandGame,
  pressForChange, safeStep, seededGameAddress, squaresApart, storedTable, waitForStill,
  waitUntilDrifting,
} from './board.mjs';

const shared = sharedSiteAndBrowser();
const continueTitle = 'A Game Left Unfinished';

// Stays at the start of the seeded game: its Grindles are still far off.
const turnsBeforeLeaving = ['Digit5', 'Digit5'];

// Each test's pages share a storage of their own.
async function withOwnStorage(run) {
  const context = await shared.browser.createBrowserContext();
  try {
    await run(context);
  } finally {
    await context.close();
  }
}

async function openKeeping(context, address = seededGameAddress) {
  const opened = await newPage(context, { leftGames: true });
  const warnings = [];
  opened.page.on('console', (message) => {
    if (['warn', 'warning'].includes(message.type())) warnings.push(message.text());
  });
  await opened.page.goto(shared.site.url + address, { waitUntil: 'load' });
  return { ...opened, warnings };
}

// The stored games left unfinished, by key.
const storedLeftGames = (page) => page.evaluate(() => {
  const games = {};
  for (let i = 0; i < localStorage.length; ++i) {
    const key = localStorage.key(i);
    if (key.startsWith('skrandel.left.')) games[key] = localStorage.getItem(key);
  }
  return games;
});

async function playTurns(page) {
  await waitUntilDrifting(page);
  for (const key of turnsBeforeLeaving) await pressForChange(page, key, `the turn of ${key}`);
  // The last turn's bytes are stored once the program yields.
  await leftGameStored(page, turnsBeforeLeaving.length);
}

// The stored game's figures once its trailer counts `turns` turns.
async function leftGameStored(page, turns) {
  const handle = await page.waitForFunction((wanted) => {
    for (let i = 0; i < localStorage.length; ++i) {
      if (!localStorage.key(i).startsWith('skrandel.left.')) continue;
      const raw = atob(JSON.parse(localStorage.getItem(localStorage.key(i))).data);
      const number = (at) => (raw.charCodeAt(at) | raw.charCodeAt(at + 1) << 8 |
        raw.charCodeAt(at + 2) << 16 | raw.charCodeAt(at + 3) << 24);
      const trailer = raw.length - 17;
      const figures = { level: number(trailer + 1), score: number(trailer + 5), turns: number(trailer + 9) };
      if (figures.turns === wanted) return figures;
    }
    return false;
  }, { timeout: patienceMs }, turns);
  return handle.jsonValue();
}

// The keys of the eight steps, by (dx, dy).
const stepKeys = {
  '-1,-1': 'Digit7', '0,-1': 'Digit8', '1,-1': 'Digit9', '-1,0': 'Digit4',
  '1,0': 'Digit6', '-1,1': 'Digit1', '0,1': 'Digit2', '1,1': 'Digit3',
};

// Stays while the Grindles are far, steps away when they come near, until two of them run
// into each other: the seeded game's points, stored as the game was left.
async function playUntilPoints(page) {
  await waitUntilDrifting(page);
  for (let turn = 1; turn <= 80; ++turn) {
    const before = await waitForStill(page, 'the board before a turn');
    const player = playerSquare(before);
    const nearest = Math.min(...grindleSquares(before).map((grindle) => squaresApart(grindle, player)));
    const step = Object.keys(stepKeys).find((step) => safeStep(before, ...step.split(',').map(Number)));
    const key = nearest >= 3 ? 'Digit5' : step ? stepKeys[step] : 'KeyT';
    await pressForChange(page, key, `turn ${turn}, ${key}`);
    const figures = await leftGameStored(page, turn);
    if (figures.score > 0) return figures;
  }
  return assert.fail('no points in 80 turns');
}

const cardTitleShown = (page) => page.waitForFunction((title) => {
  const words = document.getElementById('card-text');
  return !words.hidden && words.querySelector('h2')?.textContent === title;
}, { timeout: patienceMs }, continueTitle);

async function reloadToTheCard(page) {
  await page.reload({ waitUntil: 'load' });
  await cardTitleShown(page);
  const words = await page.$eval('#card-text', (element) => element.textContent);
  assert.match(words, new RegExp(`on level 1 with 0 points, after ${turnsBeforeLeaving.length} turns`));
  await waitForStill(page, 'the card');
}

// Answered with a key the game may drop while busy: pressed again until the card closes.
async function answer(page, key) {
  const deadline = Date.now() + patienceMs;
  for (let closed = false; !closed; ) {
    assert.ok(Date.now() < deadline, `${key} closes the card`);
    await page.keyboard.press(key);
    closed = await page.waitForFunction(() => document.getElementById('card-text').hidden,
      { timeout: 3000 }).then(() => true, () => false);
  }
}

async function lastFinishedReplay(page) {
  const link = await page.$eval('#copy-link', (button) => (button.hidden ? '' : button.dataset.link));
  assert.ok(link, 'a link to the finished game is offered');
  return Buffer.from(link.slice(link.indexOf('#replay=') + 8).replace(/-/g, '+').replace(/_/g, '/'),
    'base64');
}

test('a game left by a reload continues with Y into one whole game, counted once', () =>
  withOwnStorage(async (context) => {
    const { page, problems } = await openKeeping(context);
    await playTurns(page);
    await reloadToTheCard(page);
    await answer(page, 'KeyY');
    await playLastStandGame(page);
    const table = await storedTable(page);
    assert.equal(table.games, 1, 'the continued game counts once');
    assert.equal(table.scores.length, 1);
    assert.deepEqual(await storedLeftGames(page), {}, 'a finished game is no longer kept');
    await exitGame(page);
    const checked = checkedReplay(await lastFinishedReplay(page));
    assert.equal(checked.score, table.scores[0], 'the replay scores what the hall of fame recorded');
    assert.ok(checked.turns > turnsBeforeLeaving.length, `${checked.turns} turns: the whole game`);
    assert.deepEqual(problems, []);
  }));

test('N after a reload counts the game as given up, with its points, and it is offered no more', () =>
  withOwnStorage(async (context) => {
    const { page, problems } = await openKeeping(context);
    const left = await playUntilPoints(page);
    await page.reload({ waitUntil: 'load' });
    await cardTitleShown(page);
    await waitForStill(page, 'the card');
    await answer(page, 'KeyN');
    await page.waitForFunction(() => Object.keys(localStorage).every((key) => !key.startsWith('skrandel.left.')),
      { timeout: patienceMs });
    // The name the hall of fame asks for, as proposed.
    await page.waitForFunction(() => document.activeElement === document.getElementById('typing'),
      { timeout: patienceMs });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('typing').hidden, { timeout: patienceMs });
    assert.deepEqual(await storedTable(page), { games: 1, scores: [left.score] });
    await exitGame(page);
    const checked = checkedReplay(await lastFinishedReplay(page));
    assert.deepEqual(checked, left, 'the replay ends where the game was left');

    await page.reload({ waitUntil: 'load' });
    await waitUntilDrifting(page);
    await pressForChange(page, 'Digit5', 'a turn of a new game');
    assert.equal(await page.$eval('#card-text', (element) => element.hidden), true);
    assert.equal((await storedTable(page)).games, 1);
    assert.deepEqual(problems, []);
  }));

test('a tab opened while another continues the game is not offered it', () =>
  withOwnStorage(async (context) => {
    const first = await openKeeping(context);
    await playTurns(first.page);
    await reloadToTheCard(first.page);
    await answer(first.page, 'KeyY');
    const continued = await storedLeftGames(first.page);
    assert.equal(Object.keys(continued).length, 1);

    const second = await openKeeping(context);
    await waitUntilDrifting(second.page);
    // A card would take the key and leave the board as it is.
    await pressForChange(second.page, 'Digit5', 'a turn of the second tab\'s own game');
    assert.equal(await second.page.$eval('#card-text', (element) => element.hidden), true);
    const stored = await storedLeftGames(second.page);
    const [firstKey] = Object.keys(continued);
    assert.ok(stored[firstKey], 'the first tab keeps its game');
    assert.equal(Object.keys(stored).length, 2, 'the second tab keeps its own');

    await playLastStandGame(first.page);
    assert.equal((await storedTable(first.page)).games, 1);
    assert.equal((await storedLeftGames(first.page))[firstKey], undefined);
    assert.deepEqual([...first.problems, ...second.problems], []);
  }));

test('a game left by a closed tab waits through a playback for the next game\'s start', () =>
  withOwnStorage(async (context) => {
    const first = await openKeeping(context);
    await playTurns(first.page);
    const left = await storedLeftGames(first.page);
    await first.page.close({ runBeforeUnload: true });

    // A damaged replay in the address: the playback ends at once, and takes nothing.
    const watching = await openKeeping(context, '#replay=U0tSUgE');
    await watching.page.waitForFunction(() => !document.getElementById('ended').hidden,
      { timeout: patienceMs });
    assert.deepEqual(await storedLeftGames(watching.page), left);

    const next = await openKeeping(context);
    await cardTitleShown(next.page);
    const taken = await storedLeftGames(next.page);
    assert.deepEqual(Object.values(taken), Object.values(left), 'the game, under the new tab\'s key');
    assert.notDeepEqual(Object.keys(taken), Object.keys(left));
    assert.deepEqual([...first.problems, ...watching.problems, ...next.problems], []);
  }));

test('on a phone the card reads at 12 CSS px or more, and a tap on its Y answers it', () =>
  withOwnStorage(async (context) => {
    const opened = await newPage(context, { width: 390, height: 844, touch: true, leftGames: true });
    const { page, problems } = opened;
    await page.goto(shared.site.url + seededGameAddress, { waitUntil: 'load' });
    await playTurns(page);
    await reloadToTheCard(page);
    const sizes = await page.$$eval('#card-text, #card-text h2, #card-text button',
      (elements) => elements.map((element) => parseFloat(getComputedStyle(element).fontSize)));
    assert.ok(sizes.every((size) => size >= 12), `text of ${sizes.join(', ')} px`);
    const answers = await page.$$eval('#card-text button', (buttons) => buttons.map((b) => b.textContent));
    assert.deepEqual(answers.map((text) => text.charAt(0)), ['Y', 'N']);
    const yes = await page.$('#card-text button');
    await yes.tap();
    await page.waitForFunction(() => document.getElementById('card-text').hidden, { timeout: patienceMs });
    await pressForChange(page, 'Digit5', 'a turn of the continued game');
    await leftGameStored(page, turnsBeforeLeaving.length + 1);
    assert.deepEqual(problems, []);
  }));

test('a damaged stored game is dropped with one line on the console', () =>
  withOwnStorage(async (context) => {
    const { page, problems, warnings } = await openKeeping(context);
    const skrr = Buffer.alloc(40);
    skrr.write('SKRR');
    skrr[4] = 1;
    const damaged = {
      'skrandel.left.notjson': '{',
      'skrandel.left.nobase64': JSON.stringify({ name: 'a_unfinished.skr', data: '!!' }),
      'skrandel.left.badname': JSON.stringify({ name: '../hof_unfinished.skr', data: skrr.toString('base64') }),
      'skrandel.left.checksum': JSON.stringify({ name: 'b_unfinished.skr', data: skrr.toString('base64') }),
    };
    await page.evaluate((games) => {
      for (const [key, value] of Object.entries(games)) localStorage.setItem(key, value);
    }, damaged);
    warnings.length = 0;
    await page.reload({ waitUntil: 'load' });
    await waitUntilDrifting(page);
    await pressForChange(page, 'Digit5', 'a turn of a new game');
    assert.deepEqual(Object.keys(await storedLeftGames(page)).filter((key) => damaged[key]), []);
    const dropped = warnings.filter((text) => /unfinished game .* damaged/.test(text));
    assert.equal(dropped.length, Object.keys(damaged).length, warnings.join('\n'));
    assert.deepEqual(problems, []);
  }));
