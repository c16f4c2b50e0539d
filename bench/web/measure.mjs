// The browser build's figures: site size (raw, gzip), time to the first frame (cold and after
// a reload), and the processor use of the whole chromium process tree while the tab idles.
//   node bench/web/measure.mjs [size|first-frame|idle-cpu ...]   (all when none is named)
// SKRANDEL_SITE and SKRANDEL_NODE_MODULES as for the tests (bench/web/measure-all sets them).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, serveSite, siteDir, sleep } from '../../web/tests/harness.mjs';
import { browserCpuPercent, firstFrameNoted, median, noteFirstFrame } from './figures.mjs';

const idleSeconds = Number(process.env.SKRANDEL_IDLE_SECONDS || 20);

function siteSize() {
  let raw = 0;
  let gzip = 0;
  const files = [];
  for (const name of readdirSync(siteDir())) {
    const path = join(siteDir(), name);
    if (!statSync(path).isFile()) continue;
    const bytes = readFileSync(path);
    const packed = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzip += packed;
    files.push(`${name} ${(bytes.length / 1024).toFixed(0)} KB (${(packed / 1024).toFixed(0)} KB gzip)`);
  }
  console.log(`site size: ${(raw / 1024).toFixed(0)} KB raw, ${(gzip / 1024).toFixed(0)} KB gzip; ${files.join(', ')}`);
}

async function firstFrameMs(page, url) {
  if (url) {
    await page.goto(url, { waitUntil: 'load' });
  } else {
    await page.reload({ waitUntil: 'load' });
  }
  return firstFrameNoted(page);
}

async function firstFrame(site) {
  const cold = [];
  const warm = [];
  for (let run = 0; run < 5; ++run) {
    const { browser, close } = await launchBrowser();
    const page = await browser.newPage();
    await noteFirstFrame(page);
    cold.push(await firstFrameMs(page, site.url));
    warm.push(await firstFrameMs(page, null));
    await close();
  }
  console.log(`first frame: ${median(cold).toFixed(0)} ms cold, ${median(warm).toFixed(0)} ms after a reload (median of 5)`);
}

async function idleCpu(site, afterKey) {
  const { browser, close } = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(site.url, { waitUntil: 'load' });
  await sleep(8000);  // past the reveal, waiting for the first move
  if (afterKey) {
    await page.keyboard.press('KeyQ');  // a key starts the audio; Quiet twice changes nothing
    await page.keyboard.press('KeyQ');
    await sleep(3000);
  }
  const percent = await browserCpuPercent(browser, idleSeconds);
  await close();
  const what = afterKey ? 'after a key (audio allowed)' : 'before any key';
  console.log(`idle tab, whole browser tree over ${idleSeconds} s, ${what}: ${percent.toFixed(2)} % of a core`);
}

const wanted = process.argv.slice(2);
const all = wanted.length === 0;
if (all || wanted.includes('size')) siteSize();
if (all || wanted.includes('first-frame') || wanted.includes('idle-cpu')) {
  const site = await serveSite();
  if (all || wanted.includes('first-frame')) await firstFrame(site);
  if (all || wanted.includes('idle-cpu')) {
    await idleCpu(site, false);
    await idleCpu(site, true);
  }
  await site.close();
}
