// Serves the site from 127.0.0.1 and opens it in Debian's chromium through puppeteer-core.
// Shared by the page tests and the measurements in bench/web/.
import { createServer } from 'node:http';
import { after, before } from 'node:test';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';

export const chromiumPath = process.env.CHROMIUM || '/usr/lib/chromium/chromium';
export const screenWidth = 640;
export const screenHeight = 480;

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

export function siteDir() {
  const dir = process.env.SKRANDEL_SITE;
  if (!dir) throw new Error('SKRANDEL_SITE names the built site (build/web/site)');
  return resolve(dir);
}

function loadPuppeteer() {
  const modules = process.env.SKRANDEL_NODE_MODULES;
  if (!modules) throw new Error('SKRANDEL_NODE_MODULES names the folder holding puppeteer-core');
  return createRequire(join(resolve(modules), 'index.js'))('puppeteer-core');
}

// A static server on 127.0.0.1 and a free port (or the one given); requests are counted per
// path.
export async function serveSite(dir = siteDir(), port = 0) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(path);
    const file = normalize(join(dir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dir) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypes[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    });
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(port, '127.0.0.1', done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url,
    port: server.address().port,
    requests,
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  };
}

// A fresh profile each time; the flags keep chromium off the network this machine lacks.
export async function launchBrowser({ profileDir } = {}) {
  const puppeteer = loadPuppeteer();
  const ownProfile = !profileDir;
  const userDataDir = profileDir || mkdtempSync(join(tmpdir(), 'skrandel-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args,
    defaultViewport: { width: 1280, height: 960 },
  });
  const close = async () => {
    await browser.close();
    if (ownProfile) rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, userDataDir, close };
}

// One site and one browser for a whole test file, there from its first test to its last:
// shared.site and shared.browser.
export function sharedSiteAndBrowser() {
  const shared = {};
  let closeBrowser;
  before(async () => {
    shared.site = await serveSite();
    ({ browser: shared.browser, close: closeBrowser } = await launchBrowser());
  });
  after(async () => {
    await closeBrowser?.();
    await shared.site?.close();
  });
  return shared;
}

// Opens the page and refuses every request that leaves 127.0.0.1 (recorded in foreign).
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const foreign = [];
  const problems = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const target = new URL(request.url());
    if (target.protocol === 'data:' || target.protocol === 'blob:' || target.hostname === '127.0.0.1') {
      request.continue();
    } else {
      foreign.push(request.url());
      request.abort();
    }
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url, { waitUntil: 'load' });
  return { page, foreign, problems };
}

// The canvas as 640 x 480 RGBA bytes, in the page's own pixels (before the page scales them).
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 8192) {
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 8192));
    }
    return btoa(text);
  });
  return Buffer.from(data, 'base64');
}

export async function waitForFrame(page, timeoutMs = 20000) {
  await page.waitForFunction(
    () => {
      const canvas = document.getElementById('canvas');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < pixels.length; i += 4 * 97) {
        if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return true;
      }
      return false;
    },
    { timeout: timeoutMs, polling: 50 },
  );
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
