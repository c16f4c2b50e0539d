// How long the site's requests wait in the browser before they are sent (resource timing:
// from fetchStart to requestStart), in a fresh browser and in one that has first shown a page
// with a script of its own from another server, in alternating runs; medians in ms.
//   node bench/web/script-wait.mjs [SITE_DIR]   (default: SKRANDEL_SITE)
// SKRANDEL_NODE_MODULES as for the tests; SKRANDEL_RUNS runs of each (7).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, serveSite, siteDir } from '../../web/tests/harness.mjs';
import { median } from './figures.mjs';

const runs = Number(process.env.SKRANDEL_RUNS || 7);
const earlierDir = mkdtempSync(join(tmpdir(), 'skrandel-earlier-page-'));
writeFileSync(join(earlierDir, 'index.html'), '<!doctype html><script src="a.js"></script><p>an earlier page');
writeFileSync(join(earlierDir, 'a.js'), 'window.a = 1;\n');

async function waits(siteUrl, earlierUrl) {
  const { browser, close } = await launchBrowser();
  try {
    const page = await browser.newPage();
    if (earlierUrl) await page.goto(earlierUrl, { waitUntil: 'load' });
    await page.goto(siteUrl, { waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByType('resource')
      .some((entry) => entry.name.endsWith('/skrandel.wasm') && entry.responseEnd > 0));
    return await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('resource')
      .filter((entry) => /\.(js|wasm)$/.test(entry.name))
      .map((entry) => [entry.name.split('/').pop(), entry.requestStart - entry.fetchStart])));
  } finally {
    await close();
  }
}

const site = await serveSite(process.argv[2] || siteDir());
const earlier = await serveSite(earlierDir);
const seen = { fresh: [], after: [] };
try {
  for (let run = 0; run < runs; ++run) {
    seen.fresh.push(await waits(site.url));
    seen.after.push(await waits(site.url, earlier.url));
  }
} finally {
  await site.close();
  await earlier.close();
  rmSync(earlierDir, { recursive: true, force: true });
}
for (const [name, list] of Object.entries(seen)) {
  const files = [...new Set(list.flatMap((entry) => Object.keys(entry)))];
  const parts = files.map((file) => `${file} ${median(list.map((entry) => entry[file])).toFixed(1)}`);
  console.log(`${name === 'fresh' ? 'a fresh browser' : 'after a page with a script'}: ${parts.join(', ')}`);
}
