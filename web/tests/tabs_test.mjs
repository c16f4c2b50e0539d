// Tabs of one browser share the hall of fame kept in its storage: each tab's games are counted
// however the tabs take turns, and a tab that plays nothing changes nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedSiteAndBrowser } from './harness.mjs';
import {
  newPage, patienceMs, playLastStandGame, seededGameAddress, storedTable, waitUntilDrifting,
} from './board.mjs';

const shared = sharedSiteAndBrowser();

async function openTab() {
  const { page, problems } = await newPage(shared.browser);
  await page.goto(shared.site.url + seededGameAddress, { waitUntil: 'load' });
  await waitUntilDrifting(page);
  return { page, problems };
}

// The storage as a page of the site reads it, once it shows `games` games.
async function tableOnceItCounts(page, games) {
  const deadline = Date.now() + patienceMs;
  let table = await storedTable(page);
  while (table.games < games && Date.now() < deadline) table = await storedTable(page);
  return table;
}

test('two tabs that each finish a game count both; a tab that played none leaves the count', async () => {
  // All three open before any game: each read the same empty storage.
  const [first, second, idle] = [await openTab(), await openTab(), await openTab()];

  await playLastStandGame(first.page);
  const afterFirst = await tableOnceItCounts(first.page, 1);
  assert.equal(afterFirst.games, 1);
  assert.equal(afterFirst.scores.length, 1);
  const points = afterFirst.scores[0];
  assert.ok(points > 0, 'the game scored');

  await idle.page.close({ runBeforeUnload: true });  // as a tab is closed: its page is left
  const reader = await newPage(shared.browser);
  // A page of the site that runs no game.
  await reader.page.goto(shared.site.url + 'manifest.webmanifest', { waitUntil: 'load' });
  assert.deepEqual(await storedTable(reader.page), afterFirst, 'the idle tab stored nothing');
  await reader.page.close();

  await playLastStandGame(second.page);
  const afterSecond = await tableOnceItCounts(second.page, 2);
  assert.deepEqual(afterSecond, { games: 2, scores: [points, points] });
  assert.deepEqual([...first.problems, ...second.problems, ...idle.problems], []);
  await first.page.close();
  await second.page.close();
});
