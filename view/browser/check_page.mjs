// Opens the page orbitrelle-view writes for a graph document in the system's Chromium, from a
// file:// URL, and checks what a person would: it loads nothing, shows every node and every
// drawn edge, hover lights up a node's neighbours, the search box finds a node by its label,
// pan and zoom move the drawing, and the screenshot is not blank.
//
//   node check_page.mjs VIEWER GRAPH.xml OUTPUT_DIR SCREENSHOT.png

import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdirSync, readFileSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [viewer, graphFile, outputDir, screenshotFile] = process.argv.slice(2);
if (!screenshotFile) {
  console.error('usage: node check_page.mjs VIEWER GRAPH.xml OUTPUT_DIR SCREENSHOT.png');
  process.exit(2);
}
setTimeout(() => {
  console.error('the check took more than two minutes');
  process.exit(1);
}, 120_000).unref();

let passed = 0;
let failed = 0;
const check = (ok, what, detail = '') => {
  if (ok) {
    passed += 1;
    console.log(`ok - ${what}`);
  } else {
    failed += 1;
    console.log(`not ok - ${what}${detail ? `: ${detail}` : ''}`);
  }
};

const findOnPath = (names) => {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this directory
      }
    }
  }
  return null;
};

// What the document holds, read with the browser's own XML parser. The main program uses the
// xlink prefix without declaring it, which a namespace-aware parser refuses.
const readDocument = (xml) => {
  const text = xml.replace('<GraphXML>', '<GraphXML xmlns:xlink="http://www.w3.org/1999/xlink">');
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  if (doc.querySelector('parsererror')) return null;
  const graph = doc.querySelector('GraphXML > graph');
  const nodes = [...graph.querySelectorAll(':scope > node')].map((node) => ({
    name: node.getAttribute('name'),
    label: node.querySelector('label')?.textContent ?? '',
  }));
  const edges = [...graph.querySelectorAll(':scope > edge')].map((edge) => ({
    source: edge.getAttribute('source'),
    target: edge.getAttribute('target'),
    label: edge.querySelector('label')?.textContent ?? '',
    width: Number(edge.querySelector('style > line')?.getAttribute('linewidth') ?? '1'),
  }));
  return { nodes, edges };
};

// As the viewer reads it: UTF-8, or Windows-1252 when it is not.
const decode = (bytes) => {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
};

// Pixels of a PNG, decoded by the browser: the count of distinct colours and the share that is
// not the white background.
const measurePicture = async (dataUrl) => {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const { data } = context.getImageData(0, 0, image.width, image.height);
  const colours = new Set();
  let inked = 0;
  for (let i = 0; i < data.length; i += 4) {
    const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    colours.add(rgb);
    if (rgb !== 0xffffff) inked += 1;
  }
  return { colours: colours.size, inked: inked / (data.length / 4) };
};

const viewportTransform = (page) =>
  page.$eval('#stage svg g.viewport', (g) => {
    const m = g.transform.baseVal.consolidate()?.matrix;
    return m ? { k: m.a, x: m.e, y: m.f } : { k: 1, x: 0, y: 0 };
  });

mkdirSync(outputDir, { recursive: true });
const pageFile = join(outputDir, 'page.html');
execFileSync(viewer, [graphFile, pageFile], { stdio: 'inherit' });
const pageUrl = pathToFileURL(pageFile).href;

const executablePath = findOnPath(['chromium', 'chromium-browser']);
if (!executablePath) {
  console.error('no chromium on PATH');
  process.exit(1);
}
const browser = await chromium.launch({
  executablePath,
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const scratch = await browser.newPage();
  const expected = await scratch.evaluate(readDocument, decode(readFileSync(graphFile)));
  if (!expected) throw new Error(`the browser cannot read ${graphFile}`);
  const drawn = expected.edges.filter((edge) => edge.width !== 0);

  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  context.on('request', (request) => requests.push(request.url()));
  await page.goto(pageUrl, { waitUntil: 'load' });

  check(problems.length === 0, 'no console error', problems.join(' | '));
  const elsewhere = requests.filter((url) => url !== pageUrl);
  check(elsewhere.length === 0, 'no request but the page itself', elsewhere.join(' '));

  const labels = await page.$$eval('#stage svg g.node', (nodes) =>
    nodes.map((node) => node.dataset.label));
  check(labels.length === expected.nodes.length, 'one SVG node element per node',
    `${labels.length} of ${expected.nodes.length}`);
  check(labels.every((label, i) => label === expected.nodes[i].label),
    'each node carries its label as written');
  const edgeCount = await page.$$eval('#stage svg line.edge', (edges) => edges.length);
  check(edgeCount === drawn.length, 'one drawn edge per edge that is not a joining edge',
    `${edgeCount} of ${drawn.length}`);
  const visibleText = await page.$$eval('#stage svg g.node text', (texts) =>
    texts.map((text) => text.textContent));
  check(visibleText.every((text, i) => text === expected.nodes[i].label),
    'each node shows its label');

  // The node to find and hover: of those with a unique label and a neighbour, the longest
  // label, which is where markup characters and spaces tend to be.
  const indexOfName = new Map(expected.nodes.map((node, i) => [node.name, i]));
  const neighbours = expected.nodes.map(() => new Set());
  for (const edge of drawn) {
    const s = indexOfName.get(edge.source);
    const t = indexOfName.get(edge.target);
    if (s !== t) {
      neighbours[s].add(t);
      neighbours[t].add(s);
    }
  }
  const labelCount = new Map();
  for (const { label } of expected.nodes) labelCount.set(label, (labelCount.get(label) ?? 0) + 1);
  let chosen = -1;
  expected.nodes.forEach((node, i) => {
    if (neighbours[i].size === 0 || labelCount.get(node.label) !== 1 || !node.label.trim()) return;
    if (chosen < 0 || node.label.length > expected.nodes[chosen].label.length) chosen = i;
  });
  if (chosen < 0) throw new Error('the graph has no node to search for and hover');
  const chosenLabel = expected.nodes[chosen].label;
  const chosenNode = page.locator(`#node-${chosen}`);

  // Search: the node found is marked and brought to the middle of the stage.
  await page.fill('#search-box', chosenLabel.toUpperCase());
  await page.press('#search-box', 'Enter');
  check(await chosenNode.evaluate((node) => node.classList.contains('found')),
    `the search box finds "${chosenLabel}" by its label`);
  const stage = await page.locator('#stage').boundingBox();
  const found = await chosenNode.locator('ellipse').boundingBox();
  const offCentre = Math.hypot(found.x + found.width / 2 - (stage.x + stage.width / 2),
    found.y + found.height / 2 - (stage.y + stage.height / 2));
  check(offCentre < 5, 'the node found is moved to the middle of the stage', `${offCentre} px off`);
  check((await page.textContent('#status')).includes(chosenLabel), 'the status line names it');

  // Hover: exactly the node's neighbours light up, the rest fades.
  await page.keyboard.press('Escape');
  await page.mouse.move(1, 1);
  await chosenNode.hover();
  const lit = await page.$$eval('#stage svg g.node.neighbour', (nodes) =>
    nodes.map((node) => Number(node.id.slice('node-'.length))));
  const want = [...neighbours[chosen]].sort((a, b) => a - b);
  check(JSON.stringify(lit.sort((a, b) => a - b)) === JSON.stringify(want),
    'a hover on a node highlights its neighbours', `lit ${lit} want ${want}`);
  check(await chosenNode.evaluate((node) => node.classList.contains('focus')),
    'the hovered node stands out');
  const other = expected.nodes.findIndex((_, i) => i !== chosen && !neighbours[chosen].has(i));
  if (other >= 0) {
    const opacity = await page.$eval(`#node-${other}`, (node) => getComputedStyle(node).opacity);
    check(Number(opacity) < 1, 'the other nodes fade', `opacity ${opacity}`);
  }
  await page.mouse.move(1, 1);
  check(await page.$$eval('#stage svg .focus, #stage svg .neighbour', (lit) => lit.length) === 0,
    'leaving the node ends the highlight');

  // Zoom with the wheel and pan by dragging the background.
  await page.click('#fit');
  const middle = { x: stage.x + stage.width / 2, y: stage.y + stage.height / 2 };
  await page.mouse.move(middle.x, middle.y);
  await page.mouse.wheel(0, -400);
  await page.waitForFunction(() =>
    document.querySelector('#stage svg g.viewport').getAttribute('transform') !== null);
  const zoomed = await viewportTransform(page);
  check(zoomed.k > 1.5, 'the wheel zooms in', `scale ${zoomed.k}`);
  await page.mouse.move(stage.x + 5, stage.y + 5);
  await page.mouse.down();
  await page.mouse.move(stage.x + 105, stage.y + 55, { steps: 5 });
  await page.mouse.up();
  const panned = await viewportTransform(page);
  check(panned.x > zoomed.x && panned.y > zoomed.y, 'dragging pans the drawing');

  await page.click('#fit');
  await page.mouse.move(1, 1);
  const shot = await page.screenshot({ path: screenshotFile });
  const picture = await scratch.evaluate(measurePicture,
    `data:image/png;base64,${shot.toString('base64')}`);
  check(picture.colours >= 8 && picture.inked > 0.02, `the screenshot is not blank (${screenshotFile})`,
    `${picture.colours} colours, ${(picture.inked * 100).toFixed(1)}% inked`);
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
