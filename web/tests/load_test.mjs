// Where the program cannot come (its file missing, damaged, or a browser without WebAssembly)
// the page says so in one line instead of staying blank.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedSiteAndBrowser } from './harness.mjs';
import { newPage, patienceMs } from './board.mjs';

const shared = sharedSiteAndBrowser();

const cases = [
  {
    name: 'the program file is missing',
    wasm: { status: 404, body: '' },
    said: /^Skrandel could not load its program \(skrandel\.wasm: 404\): reload the page to try again\.$/,
  },
  {
    name: 'the program file is damaged',
    wasm: { status: 200, contentType: 'application/wasm', body: 'not a program' },
    said: /^Skrandel could not start: its program is damaged or this browser cannot run it\.$/,
  },
  {
    name: 'the browser has no WebAssembly',
    withoutWebAssembly: true,
    said: /^Skrandel needs WebAssembly, which this browser does not offer\.$/,
  },
];

for (const c of cases) {
  test(`the page says so in one line when ${c.name}`, async () => {
    const { page } = await newPage(shared.browser, { intercept: false });
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (url.hostname !== '127.0.0.1') return request.abort();
      if (c.wasm && url.pathname === '/skrandel.wasm') return request.respond(c.wasm);
      return request.continue();
    });
    if (c.withoutWebAssembly) {
      await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    }
    await page.goto(shared.site.url, { waitUntil: 'load' });
    await page.waitForFunction(() => !document.getElementById('problem').hidden,
      { timeout: patienceMs });
    const shown = await page.evaluate(() => {
      const line = document.getElementById('problem');
      return { text: line.textContent, height: line.getBoundingClientRect().height };
    });
    assert.match(shown.text, c.said);
    assert.ok(shown.height > 0, 'the line is on the page');
    await page.close();
  });
}
