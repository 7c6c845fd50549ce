// Times what a person waits for on the viewer page, in headless Chromium with software WebGL:
// the load event and the first frame shown, then a wheel zoom step, a drag and a hover until the
// page has drawn its whole frame after them and the browser shows it, in the default view and
// with every edge shown (where the page draws the user-item edges a part a frame, showing the
// last whole picture of them moved along meanwhile: the time to its first frame too), then with
// every edge shown three wheel steps into the middle of the whole graph (x2.7 each, past what
// the offscreen picture serves), the time to the first frame and to the whole frame after each;
// each the median of ROUNDS, after a first page that starts the browser's WebGL. Also the
// page's size per drawn edge, its labels aside.
//
//   node bench/view_page.mjs PAGE.html [ROUNDS]

import { readFileSync, statSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { launchBrowser, readPagePayload, whenPainted } from '../page/browser/page_tools.mjs';

const onlyInteractions = process.argv.includes('--interactions');
const [pageFile, roundsText = '3'] = process.argv.slice(2).filter((a) => a !== '--interactions');
if (!pageFile) {
  console.error('usage: node bench/view_page.mjs PAGE.html [ROUNDS] [--interactions]');
  process.exit(2);
}
const rounds = Number(roundsText);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const bytes = statSync(pageFile).size;
const payload = readPagePayload(readFileSync(pageFile, 'utf8'));
const drawn = payload.edgeCounts.reduce((a, b) => a + b, 0);
const labelBytes = Buffer.byteLength(JSON.stringify(payload.labels));
console.log(`page: ${(bytes / 1e6).toFixed(1)} MB, ${payload.labels.length} nodes, ${drawn} drawable edges ` +
  `(${payload.edgeCounts.join(' / ')} by kind), ${((bytes - labelBytes) / Math.max(drawn, 1)).toFixed(1)} ` +
  'bytes a drawable edge besides the labels');

const browser = await launchBrowser();
const rows = [];
const time = (name, values) => rows.push(`${name.padEnd(42)} ${String(median(values)).padStart(7)} ms` +
  `   (${values.join(', ')})`);
try {
  const warm = await browser.newPage();
  await warm.evaluate(() => document.createElement('canvas').getContext('webgl2'));
  await warm.close();
  const loads = [];
  const frames = [];
  const steps = { default: { zoom: [], drag: [], hover: [] }, all: { zoom: [], drag: [], hover: [], zoomFirst: [], dragFirst: [] } };
  const saveLongest = [];
  const deep = [1, 2, 3].map(() => ({ first: [], whole: [] }));
  let counts = {};
  for (let round = 0; round < (onlyInteractions ? 0 : rounds); round += 1) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
    await page.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
    frames.push(Math.round(await page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
    }))));
    loads.push(Math.round(await page.evaluate(() =>
      performance.getEntriesByType('navigation')[0].loadEventEnd)));
    const stage = await page.locator('#stage').boundingBox();
    const x = stage.x + stage.width / 2;
    const y = stage.y + stage.height / 2;
    for (const view of ['default', 'all']) {
      if (view === 'all') {
        for (const box of await page.$$('#edge-kinds input:not(:checked)')) await box.click();
        await whenPainted(page);
      }
      await whenPainted(page);
      counts[view] = await page.$eval('#stage', (e) => e.dataset.drawnEdges);
      await page.mouse.move(x, y);
      if (view === 'all') {
        steps.all.zoomFirst.push(await whenPainted(page, () => page.mouse.wheel(0, -200), { whole: false }));
        await whenPainted(page);
      }
      steps[view].zoom.push(await whenPainted(page, () => page.mouse.wheel(0, view === 'all' ? 200 : -200)));
      await page.mouse.down();
      if (view === 'all') {
        steps.all.dragFirst.push(await whenPainted(page, () => page.mouse.move(x - 60, y - 40), { whole: false }));
        await whenPainted(page);
      }
      steps[view].drag.push(await whenPainted(page, () => page.mouse.move(x + 60, y + 40)));
      await page.mouse.up();
      // Hover the node nearest the middle of the stage.
      const [k, tx, ty] = (await page.$eval('#stage', (e) => e.dataset.view)).split(' ').map(Number);
      let best = { d: Infinity, x, y };
      for (let v = 0; v < payload.labels.length; v += 1) {
        const sx = stage.x + payload.positions[2 * v] * k + tx;
        const sy = stage.y + payload.positions[2 * v + 1] * k + ty;
        const d = Math.hypot(sx - x, sy - y);
        if (d < best.d) best = { d, x: sx, y: sy };
      }
      await page.mouse.move(best.x + 300, best.y + 300);
      await whenPainted(page);
      steps[view].hover.push(await whenPainted(page, () => page.mouse.move(best.x, best.y)));
      if (!(await page.isVisible('#tooltip'))) throw new Error('the hover found no node');
      if (view === 'all') {
        // Save PNG with every edge shown: the longest task the page ran meanwhile.
        await page.evaluate(() => {
          window.longestTask = 0;
          new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
          }).observe({ type: 'longtask' });
        });
        await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
        saveLongest.push(Math.round(await page.evaluate(() => window.longestTask)));
      }
    }
    await page.close();
    // A new page, so that no picture of an earlier view serves the zoom steps.
    const fresh = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await fresh.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
    await whenPainted(fresh);
    for (const box of await fresh.$$('#edge-kinds input:not(:checked)')) await box.click();
    await whenPainted(fresh);
    await fresh.mouse.move(x, y);
    for (const step of deep) {
      const first = await whenPainted(fresh, () => fresh.mouse.wheel(0, -400), { whole: false });
      step.first.push(first);
      step.whole.push(first + await whenPainted(fresh));
    }
    await fresh.close();
  }
  const acts = {
    lassoSmall: [], lassoSmallLongest: [], lassoLarge: [], neighbours: [], neighboursLongest: [],
    neighboursZoom: [], neighboursDrag: [], group: [], groupZoom: [], groupDrag: [],
  };
  let lassoed = [];
  for (let round = 0; round < rounds; round += 1) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
    await whenPainted(page);
    const stage = await page.locator('#stage').boundingBox();
    const middle = { x: stage.x + stage.width / 2, y: stage.y + stage.height / 2 };
    await page.evaluate(() => {
      window.longestTask = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
      }).observe({ type: 'longtask' });
    });
    const longest = () => page.evaluate(() => {
      const most = window.longestTask;
      window.longestTask = 0;
      return Math.round(most);
    });
    // A square lasso about the middle of the stage around `count` nodes, drawn with shift held:
    // the time from letting go to the frame that rings them.
    const lasso = async (count) => {
      const [k, tx, ty] = (await page.$eval('#stage', (e) => e.dataset.view)).split(' ').map(Number);
      const reach = [];
      for (let v = 0; v < payload.labels.length; v += 1) {
        reach.push(Math.max(Math.abs(stage.x + payload.positions[2 * v] * k + tx - middle.x),
          Math.abs(stage.y + payload.positions[2 * v + 1] * k + ty - middle.y)));
      }
      const half = reach.sort((a, b) => a - b)[Math.min(count, reach.length) - 1] + 0.5;
      await page.keyboard.down('Shift');
      await page.mouse.move(middle.x - half, middle.y - half);
      await page.mouse.down();
      for (const [dx, dy] of [[2, 0], [2, 2], [0, 2], [0, 0.01]]) {
        await page.mouse.move(middle.x + (dx - 1) * half, middle.y + (dy - 1) * half, { steps: 4 });
      }
      const took = await whenPainted(page, () => page.mouse.up());
      await page.keyboard.up('Shift');
      lassoed.push(Number(await page.$eval('#stage', (e) => e.dataset.selection)));
      return took;
    };
    // A wheel step in and a drag, each to the whole frame after it.
    const zoomAndDrag = async (zooms, drags) => {
      await page.mouse.move(middle.x, middle.y);
      zooms.push(await whenPainted(page, () => page.mouse.wheel(0, -200)));
      await page.mouse.down();
      drags.push(await whenPainted(page, () => page.mouse.move(middle.x + 80, middle.y + 50, { steps: 2 })));
      await page.mouse.up();
      await whenPainted(page, () => page.click('#fit'));
    };
    await longest();
    acts.lassoSmall.push(await lasso(2000));
    acts.lassoSmallLongest.push(await longest());
    await whenPainted(page, () => page.click('#selection-clear'));
    acts.lassoLarge.push(await lasso(20000));
    await longest();
    acts.neighbours.push(await whenPainted(page, () => page.click('#selection-neighbours')));
    acts.neighboursLongest.push(await longest());
    await zoomAndDrag(acts.neighboursZoom, acts.neighboursDrag);
    await whenPainted(page, () => page.click('#selection-clear'));
    const group = page.locator('#legend button.group').first();
    if (await group.count()) {
      acts.group.push(await whenPainted(page, () => group.click()));
      await zoomAndDrag(acts.groupZoom, acts.groupDrag);
    }
    await page.close();
  }
  if (!onlyInteractions) {
    time('load event', loads);
    time('first frame shown', frames);
  }
  for (const view of onlyInteractions ? [] : ['default', 'all']) {
    const name = `${view === 'all' ? 'all' : 'default view,'} ${counts[view]} edges`;
    time(`${name}: wheel zoom`, steps[view].zoom);
    time(`${name}: drag`, steps[view].drag);
    time(`${name}: hover`, steps[view].hover);
  }
  if (!onlyInteractions) {
    time('all edges: zoom, first frame', steps.all.zoomFirst);
    time('all edges: drag, first frame', steps.all.dragFirst);
    time('all edges: Save PNG, longest task', saveLongest);
    deep.forEach((step, i) => {
      time(`all edges: zoom in to x${(Math.E ** (i + 1)).toFixed(1)}, first frame`, step.first);
      time(`all edges: zoom in to x${(Math.E ** (i + 1)).toFixed(1)}, whole`, step.whole);
    });
  }
  const [small, large] = lassoed;
  time(`lasso of ${small} nodes`, acts.lassoSmall);
  time(`lasso of ${small} nodes: longest task`, acts.lassoSmallLongest);
  time(`lasso of ${large} nodes`, acts.lassoLarge);
  time('then only their neighbours', acts.neighbours);
  time('then only their neighbours: longest task', acts.neighboursLongest);
  time('  with them: wheel zoom', acts.neighboursZoom);
  time('  with them: drag', acts.neighboursDrag);
  if (acts.group.length) {
    time('one group alone', acts.group);
    time('  with it: wheel zoom', acts.groupZoom);
    time('  with it: drag', acts.groupDrag);
  }
} finally {
  await browser.close();
}
console.log(rows.join('\n'));
