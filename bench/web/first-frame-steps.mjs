// Where the cold first frame's time goes: the moments of each load, from navigation start, as
// medians of fresh browsers, for one site or several measured in alternating runs.
//   node bench/web/first-frame-steps.mjs [SITE_DIR ...]   (default: SKRANDEL_SITE)
// SKRANDEL_NODE_MODULES as for the tests; SKRANDEL_RUNS runs of each (7). The moments, all
// seen from the page (nothing in the site is changed for them):
//   html        the page itself received
//   X asked/got a script or the wasm requested and received (resource timing)
//   page.js     the page's script ran (it sets Module)
//   glue        the runtime's script (skrandel.js) began to run (it reads Module)
//   compiled    the wasm compiled (compileStreaming resolved; with instantiateStreaming, the
//               wasm compiled and instantiated)
//   main        the runtime calls main (onRuntimeInitialized)
//   frame       the first pixels put on the canvas
// Then the spans between them, each a median of its own.
import { launchBrowser, serveSite, siteDir } from '../../web/tests/harness.mjs';
import { median } from './figures.mjs';

const runs = Number(process.env.SKRANDEL_RUNS || 7);

function noteMoments(page) {
  return page.evaluateOnNewDocument(() => {
    const moments = {};
    window.skrandelMoments = moments;
    const note = (name) => {
      if (!(name in moments)) moments[name] = performance.now();
    };
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      note('frame');
      return put.apply(this, args);
    };
    for (const name of ['compileStreaming', 'instantiateStreaming', 'compile']) {
      const original = WebAssembly[name];
      if (!original) continue;
      WebAssembly[name] = function (...args) {
        return original.apply(this, args).then((result) => {
          note('compiled');
          return result;
        });
      };
    }
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get() {
        if (module) note('glue');
        return module;
      },
      set(value) {
        module = value;
        note('page.js');
        const initialized = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function (...args) {
          note('main');
          return initialized && initialized.apply(this, args);
        };
      },
    });
  });
}

async function moments(url) {
  const { browser, close } = await launchBrowser();
  try {
    const page = await browser.newPage();
    await noteMoments(page);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.skrandelMoments.frame, { polling: 10, timeout: 20000 });
    return await page.evaluate(() => {
      const seen = { ...window.skrandelMoments };
      seen.html = performance.getEntriesByType('navigation')[0].responseEnd;
      for (const entry of performance.getEntriesByType('resource')) {
        const file = entry.name.split('/').pop();
        if (!/\.(js|wasm)$/.test(file)) continue;
        seen[`${file} asked`] = entry.startTime;
        seen[`${file} got`] = entry.responseEnd;
      }
      return seen;
    });
  } finally {
    await close();
  }
}

const medianOf = (values) => {
  const known = values.filter((value) => Number.isFinite(value));
  return known.length ? median(known) : NaN;
};

const spans = [['html', 'page.js'], ['page.js', 'glue'], ['glue', 'main'], ['main', 'frame'],
  ['html', 'frame']];

const dirs = process.argv.length > 2 ? process.argv.slice(2) : [siteDir()];
const sites = [];
for (const dir of dirs) sites.push(await serveSite(dir));
const seen = dirs.map(() => []);
try {
  for (let run = 0; run < runs; ++run) {
    for (let i = 0; i < sites.length; ++i) seen[i].push(await moments(sites[i].url));
  }
} finally {
  for (const site of sites) await site.close();
}
for (let i = 0; i < dirs.length; ++i) {
  const names = [...new Set(seen[i].flatMap(Object.keys))];
  const when = names.map((name) => [name, medianOf(seen[i].map((run) => run[name]))])
    .sort((a, b) => a[1] - b[1]);
  console.log(`${dirs[i]} (median of ${runs}, ms from navigation start)`);
  console.log(`  moments: ${when.map(([name, ms]) => `${name} ${ms.toFixed(0)}`).join(', ')}`);
  const lengths = spans.map(([from, to]) => `${from} to ${to} ${medianOf(seen[i].map((run) => run[to] - run[from])).toFixed(0)}`);
  console.log(`  spans: ${lengths.join(', ')}`);
}
