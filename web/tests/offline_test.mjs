// The site installed for play without a network: after one visit it loads and plays with the
// server gone, and a changed site is taken on the next visit once the server is back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
    // Every file of the site is kept (the worker itself is kept by the browser).
    const kept = ['', ...readdirSync(copy).filter((file) => file !== 'service-worker.js')];
    await page.waitForFunction(async (files) => {
      const cache = await caches.open('skrandel-site');
      const paths = new Set((await cache.keys()).map((request) => new URL(request.url).pathname));
      return navigator.serviceWorker.controller && files.every((file) => paths.has(`/${file}`));
    }, { timeout: patienceMs, polling: 100 }, kept);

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
