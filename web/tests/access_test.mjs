// The page checked by axe-core (installed with the tests' node modules, read from there): on
// the desktop, on a phone in portrait, and at the end of a session, no serious or critical
// finding, and all of the page inside landmarks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { sharedSiteAndBrowser } from './harness.mjs';
import { exitGame, openGame } from './board.mjs';

const shared = sharedSiteAndBrowser();
const axeSource = readFileSync(join(resolve(process.env.SKRANDEL_NODE_MODULES), 'axe-core', 'axe.min.js'), 'utf8');
const landmarkRules = new Set(['region', 'landmark-one-main']);

async function findings(page) {
  await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((found) => ({ rule: found.id, impact: found.impact, nodes: found.nodes.map((node) => node.target.join(' ')) })));
  console.log(JSON.stringify(violations));
  return violations.filter((found) => found.impact === 'serious' || found.impact === 'critical' ||
    landmarkRules.has(found.rule));
}

test('axe-core finds nothing serious on the desktop, on a phone and after Exit', async () => {
  const cases = [
    { what: 'desktop', viewport: { width: 1280, height: 1024 } },
    { what: 'phone portrait', viewport: { width: 390, height: 844, touch: true } },
    { what: 'after Exit', viewport: { width: 1280, height: 1024 }, exit: true },
  ];
  const results = [];
  for (const { what, viewport, exit } of cases) {
    const { page } = await openGame(shared.browser, shared.site, viewport);
    if (exit) await exitGame(page);
    results.push({ what, found: await findings(page) });
    await page.close();
  }
  assert.deepEqual(results, cases.map(({ what }) => ({ what, found: [] })));
});
