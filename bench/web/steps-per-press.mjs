// Squares the player moves for one click, and for one tap, on a board square away from the
// Grindles: ten of each (the player caught: the page is loaded again and the count goes on).
//   node bench/web/steps-per-press.mjs [COUNT]
// SKRANDEL_SITE and SKRANDEL_NODE_MODULES as for the tests (bench/web/measure-all sets them).
import { launchBrowser, serveSite } from '../../web/tests/harness.mjs';
import { click, newPage, stepsPerPress, tap, waitUntilPlayable } from '../../web/tests/board.mjs';

const count = Number(process.argv[2] || 10);
const devices = [
  { name: 'click', viewport: { width: 1280, height: 1024 }, press: click },
  { name: 'tap', viewport: { width: 390, height: 844, touch: true }, press: tap },
];

const site = await serveSite();
const { browser, close } = await launchBrowser();
try {
  for (const device of devices) {
    const { page } = await newPage(browser, device.viewport);
    await page.goto(site.url, { waitUntil: 'load' });
    await waitUntilPlayable(page);
    let caught = 0;
    const steps = await stepsPerPress(page, device.press(page), count, {
      onCaught: async () => {
        ++caught;
        await page.reload({ waitUntil: 'load' });
        await waitUntilPlayable(page);
        return true;
      },
    });
    const one = steps.filter((n) => n === 1).length;
    console.log(`steps per ${device.name}: ${steps.join(' ')} (${one} of ${steps.length} exactly one; caught ${caught} times)`);
    await page.close();
  }
} finally {
  await close();
  await site.close();
}
