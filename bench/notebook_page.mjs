// Times the page shown as a notebook shows it (the Graph's inline HTML: the page in a sandboxed
// frame's srcdoc) against the page file opened alone, in headless Chromium with software WebGL:
// from the start of loading until the page has drawn its whole first frame; medians of ROUNDS,
// alternating, after a first page that starts the browser's WebGL.
//
//   node bench/notebook_page.mjs PAGE.html INLINE.html [ROUNDS]

import { pathToFileURL } from 'node:url';
import { launchBrowser, whenPainted } from '../page/browser/page_tools.mjs';

const [pageFile, inlineFile, roundsText = '5'] = process.argv.slice(2);
const rounds = Number(roundsText);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const browser = await launchBrowser();
try {
  const warm = await browser.newPage();
  await warm.evaluate(() => document.createElement('canvas').getContext('webgl2'));
  await warm.close();
  const times = { file: [], inline: [] };
  for (let round = 0; round < rounds; round += 1) {
    for (const [name, file] of [['file', pageFile], ['inline', inlineFile]]) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      const start = Date.now();
      await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
      let target = page;
      if (name === 'inline') target = await (await page.$('iframe')).contentFrame();
      await target.waitForSelector('#stage[data-frames]', { timeout: 120000 });
      await whenPainted(target);
      times[name].push(Date.now() - start);
      await page.close();
    }
  }
  console.log(`page file: ${median(times.file)} ms (${times.file.join(', ')})`);
  console.log(`inline:    ${median(times.inline)} ms (${times.inline.join(', ')})`);
  console.log(`inline / file: ${(median(times.inline) / median(times.file)).toFixed(2)}`);
} finally {
  await browser.close();
}
