// Times how long headless Chromium takes to open an SVG picture as a person would: from the
// navigation to the load event, and on to a screenshot of the whole picture (what the browser
// must lay out and paint before it shows it), each the median of ROUNDS in a fresh page.
//
//   node bench/svg_open.mjs PICTURE.svg [ROUNDS] [SCREENSHOT.png]

import { statSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from '../page/browser/page_tools.mjs';

const [file, roundsText = '3', shot] = process.argv.slice(2);
if (!file) {
  console.error('usage: node bench/svg_open.mjs PICTURE.svg [ROUNDS] [SCREENSHOT.png]');
  process.exit(2);
}
const rounds = Number(roundsText);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const browser = await launchBrowser();
const loads = [];
const shown = [];
try {
  for (let round = 0; round < rounds; round += 1) {
    const page = await browser.newPage({ viewport: { width: 1600, height: 1200 } });
    page.setDefaultTimeout(600000);
    const start = Date.now();
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load', timeout: 600000 });
    loads.push(Date.now() - start);
    console.log(`round ${round + 1}: loaded in ${loads.at(-1)} ms`);
    // The view the window shows, as a person first sees it.
    await page.screenshot({ path: round === 0 ? shot : undefined, timeout: 600000 });
    shown.push(Date.now() - start);
    await page.close();
  }
} finally {
  await browser.close();
}
console.log(`${file}: ${(statSync(file).size / 1e6).toFixed(1)} MB; load ${(median(loads) / 1000).toFixed(1)} s ` +
  `(${loads.join(', ')} ms), shown ${(median(shown) / 1000).toFixed(1)} s (${shown.join(', ')} ms)`);
