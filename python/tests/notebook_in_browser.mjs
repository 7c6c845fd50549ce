// Opens the HTML of an executed notebook in headless Chromium and checks that the graph's page
// is drawn inside the notebook's output frame, with no request and no console error anywhere.
//   node notebook_in_browser.mjs NOTEBOOK.html SCREENSHOT.png
// Prints one line per failed check and ends with status 1 when any failed.
import { countPixels, launchBrowser, readPagePayload, whenPainted } from '../../page/browser/page_tools.mjs';
import { pathToFileURL } from 'node:url';
import { gunzipSync } from 'node:zlib';

// The page the frame holds packed (base64 of gzip in an inert script element).
const unpackedPage = (srcdoc) => {
  const packed = /<script type="application\/octet-stream" id="packed-page">([^<]*)</.exec(srcdoc);
  return gunzipSync(Buffer.from(packed[1], 'base64')).toString('utf8');
};

const [notebook, screenshot] = process.argv.slice(2);
const url = pathToFileURL(notebook).href;
const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
};

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  context.on('request', (request) => {
    if (request.url() !== url) requests.push(request.url());
  });
  await page.goto(url, { waitUntil: 'load' });

  const frames = await page.$$('iframe.orbitrelle-graph');
  check(frames.length === 1, `one graph frame in the output, not ${frames.length}`);
  const element = frames[0];
  await element.scrollIntoViewIfNeeded();
  const graph = await element.contentFrame();
  await graph.waitForSelector('#stage[data-frames]', { timeout: 30000 });
  await whenPainted(graph);
  check(await graph.evaluate(() => Number(document.getElementById('stage').dataset.frames)) > 0,
    'the page in the frame drew a frame');
  const shot = await element.screenshot({ path: screenshot });
  const scratch = await browser.newPage();
  const { palette, positions } = readPagePayload(unpackedPage(await element.getAttribute('srcdoc')));
  // The whole graph fills the frame: the nodes reach the stage's margin on one side at least, as
  // the page fits them, even though the frame had no size yet when the page started. The top
  // margin keeps clear of the buttons over the stage.
  const { width, height, view, buttons } = await graph.evaluate(() => {
    const stage = document.getElementById('stage');
    const tools = document.getElementById('tools');
    return { ...stage.getBoundingClientRect().toJSON(), view: stage.dataset.view,
      buttons: tools.offsetTop + tools.offsetHeight };
  });
  const top = Math.max(36, buttons + 16);
  const [k, tx, ty] = view.split(' ').map(Number);
  const xs = positions.filter((_, i) => i % 2 === 0).map((x) => x * k + tx);
  const ys = positions.filter((_, i) => i % 2 === 1).map((y) => y * k + ty);
  const filled = Math.max((Math.max(...xs) - Math.min(...xs)) / (width - 72),
    (Math.max(...ys) - Math.min(...ys)) / (height - top - 36));
  check(Math.abs(filled - 1) < 0.01 && Math.min(...xs) >= 0 && Math.max(...xs) <= width &&
    Math.min(...ys) >= top - 1e-6,
    `the graph fills its ${width} x ${height} stage (${filled.toFixed(3)} of the space within the margins)`);
  const coloured = await scratch.evaluate(countPixels,
    { png: shot.toString('base64'), colours: palette.groups.flat() });
  check(coloured > 100, `the nodes show in their groups' colours (${coloured} pixels)`);
  check(requests.length === 0, `no request: ${requests.join(' ')}`);
  check(problems.length === 0, `no console error: ${problems.join(' | ')}`);
} finally {
  await browser.close();
}
for (const failure of failures) console.log(`not ok - ${failure}`);
process.exit(failures.length === 0 ? 0 : 1);
