// The site installed for play without a network: after one visit it loads and plays with the
// server gone, and a changed site is taken on the next visit once the server is back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, serveSite, siteDir } from './harness.mjs';
import { newPage, patienceMs, pressForChange, waitUntilPlayable } from './board.mjs';

test('after one visit the site plays offline, and an update is taken on the next visit', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'skrandel-site-'));
  cpSync(siteDir(), copy, { recursive: true });
  let site = await serveSite(copy);
  const { browser, close } = await launchBrowser();
  try {
    const { page, problems } = await newPage(browser, { intercept: false });
    await page.goto(site.url, { waitUntil: 'load' });
    await waitUntilPlayable(page);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.display, 'fullscreen');
    assert.ok(manifest.icons.some((icon) => icon.sizes === '512x512'), 'an icon for the home screen');
    await page.waitForFunction(async () => {
      const cache = await caches.open('skrandel-site');
      return navigator.serviceWorker.controller && (await cache.keys()).length >= 8;
    }, { timeout: patienceMs, polling: 100 });

    const port = site.port;
    await site.close();
    await page.reload({ waitUntil: 'load' });
    await waitUntilPlayable(page);
    await pressForChange(page, 'Space', 'a turn with the network gone');

    const index = join(copy, 'index.html');
    // (Not the title: the game sets that to its window's once it runs.)
    writeFileSync(index, readFileSync(index, 'utf8').replace('<html lang="en">',
      '<html lang="en" data-site="changed">'));
    site = await serveSite(copy, port);
    await page.reload({ waitUntil: 'load' });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.site), 'changed');
    await waitUntilPlayable(page);
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    await close();
    await site.close();
    rmSync(copy, { recursive: true, force: true });
  }
});
