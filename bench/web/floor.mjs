// The game's page beside the floor page (bench/web/floor/: a bare 640 x 480 canvas changing 4.5
// times a second), in alternating runs, medians printed with their ratio:
//   hidden   processor use of the whole browser while the tab is hidden behind another tab
//   visible  the same with the tab in front
//   first    the first frame on the canvas, cold (a fresh browser each run)
//   node bench/web/floor.mjs [hidden|visible|first ...]   (all when none is named)
// SKRANDEL_SITE and SKRANDEL_NODE_MODULES as for the tests; SKRANDEL_RUNS runs of each (3),
// SKRANDEL_IDLE_SECONDS measured in each idle run (20). Lines: "figure<TAB>game<TAB>floor<TAB>ratio".
// SKRANDEL_BEFORE_SITE, when set, is another build's site measured in the same rotation:
// "figure<TAB>before<TAB>game<TAB>floor<TAB>before's ratio<TAB>game's ratio".
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, serveSite, siteDir, sleep } from '../../web/tests/harness.mjs';
import { browserCpuPercent, firstFrameNoted, median, noteFirstFrame } from './figures.mjs';

const runs = Number(process.env.SKRANDEL_RUNS || 3);
const idleSeconds = Number(process.env.SKRANDEL_IDLE_SECONDS || 20);
const floorDir = join(dirname(fileURLToPath(import.meta.url)), 'floor');

async function idlePercent(url, hidden) {
  const { browser, close } = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await sleep(8000);  // the game's reveal is over, it waits for the first move
  if (hidden) {
    const other = await browser.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    if ((await page.evaluate(() => document.visibilityState)) !== 'hidden') {
      throw new Error('the tab behind another is not hidden');
    }
  }
  await sleep(2000);
  const percent = await browserCpuPercent(browser, idleSeconds);
  await close();
  return percent;
}

async function firstFrameMs(url) {
  const { browser, close } = await launchBrowser();
  const page = await browser.newPage();
  await noteFirstFrame(page);
  await page.goto(url, { waitUntil: 'load' });
  const ms = await firstFrameNoted(page);
  await close();
  return ms;
}

async function alternate(figure, unit, measure, sites) {
  const results = sites.map(() => []);
  for (let run = 0; run < runs; ++run) {
    for (let i = 0; i < sites.length; ++i) results[i].push(await measure(sites[i].url));
  }
  const medians = results.map(median);
  const floorMedian = medians[medians.length - 1];
  const digits = unit === 'ms' ? 0 : 2;
  const figures = medians.map((value) => `${value.toFixed(digits)} ${unit}`);
  const ratios = medians.slice(0, -1).map((value) => `${(value / floorMedian).toFixed(2)}x`);
  console.log([figure, ...figures, ...ratios].join('\t'));
}

const wanted = process.argv.slice(2);
const all = wanted.length === 0;
const sites = [];
if (process.env.SKRANDEL_BEFORE_SITE) sites.push(await serveSite(process.env.SKRANDEL_BEFORE_SITE));
sites.push(await serveSite(siteDir()));
sites.push(await serveSite(floorDir));
try {
  if (all || wanted.includes('hidden')) {
    await alternate('browser tab hidden behind another tab, whole browser', '%',
                    (url) => idlePercent(url, true), sites);
  }
  if (all || wanted.includes('visible')) {
    await alternate('browser tab visible, idle, whole browser', '%',
                    (url) => idlePercent(url, false), sites);
  }
  if (all || wanted.includes('first')) {
    await alternate('first frame in the browser, cold', 'ms', firstFrameMs, sites);
  }
} finally {
  for (const site of sites) await site.close();
}
