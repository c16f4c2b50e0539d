// The pointer in the page, by mouse and by touch, counted in steps on the board: a click or a
// tap is one step, a held button walks, and the pad, the player's own square and the buttons
// answer a tap as they answer a click.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedSiteAndBrowser } from './harness.mjs';
import {
  click, clientPoint, differingLeftOfPanel, fleeingClick, grindleSquares, openGame, playerSquare, pressForChange,
  squareCentre, squaresApart, stepsPerPress, tap, teleportUntil, waitForChangeThenStill,
  waitForPicture, waitForStill,
} from './board.mjs';

const shared = sharedSiteAndBrowser();

const desktop = { width: 1280, height: 960 };
const phone = { width: 390, height: 844, touch: true };

// A press that stays down until release() is called.
function mouseHold(page) {
  return async (point) => {
    await page.mouse.move(point.x, point.y);
    await page.mouse.down();
    return () => page.mouse.up();
  };
}

function touchHold(page) {
  return async (point) => {
    const touch = await page.touchscreen.touchStart(point.x, point.y);
    return () => touch.end();
  };
}

const devices = [
  { name: 'mouse', viewport: desktop, press: click, hold: mouseHold },
  { name: 'touch', viewport: phone, press: tap, hold: touchHold },
];

for (const device of devices) {
  test(`by ${device.name}: each press on a board square is one step, ten in a row`, async () => {
    const { page } = await openGame(shared.browser, shared.site, device.viewport);
    const steps = await stepsPerPress(page, device.press(page), 10);
    assert.deepEqual(steps, Array(10).fill(1));
    await page.close();
  });

  test(`by ${device.name}: a held press walks to its square, one step a turn, and stays there`, async () => {
    const { page } = await openGame(shared.browser, shared.site, device.viewport);
    const { pixels: start, found: choice } = await teleportUntil(page, (pixels) => fleeingClick(pixels, 4));
    const from = playerSquare(start);
    const centre = squareCentre(choice.target);
    const release = await device.hold(page)(await clientPoint(page, centre.x, centre.y));
    await waitForPicture(page, 'the player on the square held',
      (pixels) => squaresApart(playerSquare(pixels), choice.target) === 0);
    // Held on the player's own square the walk stops: a stay needs a fresh press.
    const there = await waitForStill(page, 'the end of the walk', 1000);
    assert.deepEqual(playerSquare(there), choice.target);
    await release();
    assert.ok(squaresApart(from, choice.target) >= 2, 'a walk of more than one step');
    await page.close();
  });

  test(`by ${device.name}: the pad steps once, the player's square stays, a button opens its card`, async () => {
    const { page } = await openGame(shared.browser, shared.site, device.viewport);
    const press = device.press(page);
    const pressAt = async (x, y) => press(await clientPoint(page, x, y));

    let { pixels: board, found: choice } = await teleportUntil(page, fleeingClick);
    const from = playerSquare(board);
    const cell = { column: choice.step.column - from.column, row: choice.step.row - from.row };
    await pressAt(566 + 40 * cell.column, 408 + 40 * cell.row);  // the pad's cell for that step
    board = await waitForChangeThenStill(page, board, 'the pad step');
    assert.deepEqual(playerSquare(board), choice.step);

    const own = squareCentre(choice.step);
    await pressAt(own.x, own.y);
    const stayed = await waitForChangeThenStill(page, board, 'a turn standing still');
    assert.deepEqual(playerSquare(stayed), choice.step, 'the player stays');

    await pressAt(530, 142);  // About
    const card = await waitForStill(page, 'the About card');
    assert.ok(differingLeftOfPanel(stayed, card) > 10000, 'the card covers the board');
    // The board comes back as it was (the Grindles drawn facing the one way).
    const back = await pressForChange(page, 'Space', 'the board back');
    assert.deepEqual(playerSquare(back), choice.step);
    assert.deepEqual(grindleSquares(back), grindleSquares(stayed));
    await page.close();
  });
}
