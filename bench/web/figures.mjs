// What the browser benches read: the processor time of chromium's whole process tree, and the
// moment the game's page first puts pixels on its canvas.
import { readdirSync, readFileSync } from 'node:fs';
import { sleep } from '../../web/tests/harness.mjs';

const clockTicksPerSecond = 100;  // USER_HZ on Linux

// User and system ticks of rootPid and all its descendants, from /proc.
function treeTicks(rootPid) {
  const children = new Map();
  const ticks = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;  // the process ended while the list was read
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const parent = Number(fields[1]);
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  let total = 0;
  const pending = [rootPid];
  while (pending.length) {
    const pid = pending.pop();
    total += ticks.get(pid) || 0;
    pending.push(...(children.get(pid) || []));
  }
  return total;
}

// The whole browser's processor use over the next seconds, in percent of one core.
export async function browserCpuPercent(browser, seconds) {
  const pid = browser.process().pid;
  const start = treeTicks(pid);
  await sleep(seconds * 1000);
  const used = (treeTicks(pid) - start) / clockTicksPerSecond;
  return (100 * used) / seconds;
}

// From then on, every document the page loads notes when it first puts pixels on a canvas.
export function noteFirstFrame(page) {
  return page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (!window.skrandelFirstFrameMs) window.skrandelFirstFrameMs = performance.now();
      return put.apply(this, args);
    };
  });
}

// Milliseconds from the navigation's start to the loaded document's first frame.
export async function firstFrameNoted(page) {
  await page.waitForFunction(() => window.skrandelFirstFrameMs, { polling: 10, timeout: 20000 });
  return page.evaluate(() => window.skrandelFirstFrameMs);
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
