// The player's settings and keys in the page: the program's settings.txt and keys.txt kept in
// localStorage, given back to the program on the next visit; a damaged copy told once on the
// console and written anew; two tabs that do not undo each other's change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedSiteAndBrowser } from './harness.mjs';
import {
  buttonHeld, exitGame, newPage, patienceMs, quietFace, waitForPicture, waitUntilDrifting,
  waitUntilPlayable,
} from './board.mjs';

const shared = sharedSiteAndBrowser();

const settingsKey = 'skrandel.config.settings.txt';
const keysKey = 'skrandel.config.keys.txt';

const quietHeld = (pixels) => buttonHeld(pixels, quietFace);

// The site's page with the stored files as given (null: none), set from a page of the site
// that runs no game (one that did could store its own meanwhile).
async function pageWithStored(stored, { console: lines } = {}) {
  const opened = await newPage(shared.browser);
  if (lines) opened.page.on('console', (message) => lines.push(message.text()));
  await opened.page.goto(shared.site.url + 'manifest.webmanifest', { waitUntil: 'load' });
  await opened.page.evaluate((files) => {
    for (const [key, text] of Object.entries(files)) {
      if (text === null) localStorage.removeItem(key);
      else localStorage.setItem(key, text);
    }
  }, stored);
  await opened.page.goto(shared.site.url, { waitUntil: 'load' });
  return opened;
}

const storedText = (page, key) => page.evaluate((name) => localStorage.getItem(name), key);

async function storedOnce(page, key, wanted, what) {
  const deadline = Date.now() + patienceMs;
  let text = await storedText(page, key);
  while (!wanted(text || '') && Date.now() < deadline) text = await storedText(page, key);
  assert.ok(wanted(text || ''), `${what}: ${JSON.stringify(text)}`);
  return text;
}

const says = (...lines) => (text) => lines.every((line) => text.split('\n').includes(line));

test('Quiet, set with a key chosen in keys.txt, comes back after a reload', async () => {
  const { page, problems } = await pageWithStored({
    [settingsKey]: null,
    [keysKey]: '# the letters a left hand reaches\nquiet = m\n',
  });
  await waitUntilPlayable(page);
  await page.keyboard.press('KeyM');  // no key of the defaults'
  await waitForPicture(page, 'Quiet held', quietHeld);
  // Stored as it changes: a tab closed now keeps it.
  await storedOnce(page, settingsKey, says('quiet = yes'), 'Quiet stored');

  await page.reload({ waitUntil: 'load' });
  await waitUntilDrifting(page);
  await waitForPicture(page, 'Quiet held from the start', quietHeld);
  await page.keyboard.press('KeyM');
  await waitForPicture(page, 'Quiet off again', (pixels) => !quietHeld(pixels));
  await storedOnce(page, settingsKey, says('quiet = no'), 'Quiet off stored');
  assert.equal(await storedText(page, keysKey), '# the letters a left hand reaches\nquiet = m\n',
    'the player\'s keys are left as written');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a damaged stored settings file is told in one console line and written anew whole', async () => {
  const lines = [];
  const { page, problems } = await pageWithStored(
    { [settingsKey]: 'quiet = yes\nscale = huge\n', [keysKey]: null }, { console: lines });
  await waitUntilPlayable(page);  // the first level as the reference has it: Quiet is off
  await storedOnce(page, settingsKey, says('quiet = no', 'full_screen = no', 'scale = 0'),
    'the defaults written whole');
  const told = lines.filter((line) => line.includes('settings'));
  assert.equal(told.length, 1, JSON.stringify(lines));
  assert.match(told[0], /settings\.txt.*line 2/);
  assert.ok(!told[0].includes('\n'), told[0]);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a tab that changed no setting leaves what another tab stored meanwhile', async () => {
  const first = await pageWithStored({ [settingsKey]: null, [keysKey]: null });
  const second = await newPage(shared.browser);
  await second.page.goto(shared.site.url, { waitUntil: 'load' });
  await second.page.bringToFront();  // a tab behind others gets no frames
  await waitUntilPlayable(second.page);
  await first.page.bringToFront();
  await waitUntilPlayable(first.page);

  await first.page.keyboard.press('KeyQ');
  await waitForPicture(first.page, 'Quiet held', quietHeld);
  await storedOnce(first.page, settingsKey, says('quiet = yes'), 'the first tab\'s Quiet');

  await second.page.bringToFront();
  await exitGame(second.page);  // its program writes its settings, Quiet off, as it ends
  assert.ok(says('quiet = yes')(await storedText(second.page, settingsKey)),
    'the first tab\'s Quiet stays');
  assert.deepEqual([...first.problems, ...second.problems], []);
  await first.page.close();
  await second.page.close();
});
