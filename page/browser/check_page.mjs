// Opens the page orbitrelle-view writes for a graph document in the system's Chromium with
// software WebGL, from a file:// URL, and checks what a person would: it loads nothing and
// runs no label as markup, the drawing is not blank, the edge toggles and the similarity
// slider change what is drawn, search finds and centres a node, hover lights it up with a
// tooltip, a click opens its details with its similar neighbours and their values, the wheel
// zooms, dragging pans, and the view saves as a PNG. It prints how long the first frame and a
// zoom took (not checked: timings belong to the benchmarks).
//
//   node check_page.mjs VIEWER GRAPH.xml OUTPUT_DIR SCREENSHOT.png

import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  countPixels, launchBrowser, readGraphDocument, readPagePayload, whenPainted, withPayload,
} from './page_tools.mjs';

const [viewer, graphFile, outputDir, screenshotFile] = process.argv.slice(2);
if (!screenshotFile) {
  console.error('usage: node check_page.mjs VIEWER GRAPH.xml OUTPUT_DIR SCREENSHOT.png');
  process.exit(2);
}
setTimeout(() => {
  console.error('the check took more than nine minutes');
  process.exit(1);
}, 540_000).unref();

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
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

mkdirSync(outputDir, { recursive: true });
const pageFile = join(outputDir, 'page.html');
execFileSync(viewer, [graphFile, pageFile], { stdio: ['ignore', 'ignore', 'inherit'] });
const pageUrl = pathToFileURL(pageFile).href;
const expected = readGraphDocument(graphFile);
const payload = readPagePayload(readFileSync(pageFile, 'utf8'));

// What the document says each edge kind holds, as the page should draw it.
const indexOfName = new Map(expected.nodes.map((node, i) => [node.name, i]));
const kindOfNode = expected.nodes.map((node) =>
  (node.name.startsWith('row_') ? 0 : node.name.startsWith('column_') ? 1 : 2));
const edgesByKind = [[], [], [], []];
for (const edge of expected.edges) {
  if (edge.width === 0) continue;
  const s = indexOfName.get(edge.source);
  const t = indexOfName.get(edge.target);
  const ks = kindOfNode[s];
  const kt = kindOfNode[t];
  const kind = ks === 0 && kt === 0 ? 0 : ks === 1 && kt === 1 ? 1 : ks + kt === 1 ? 2 : 3;
  edgesByKind[kind].push({ s, t, weight: Number(edge.label.replace(',', '.')) });
}
const counts = edgesByKind.map((list) => list.length);
const userItemShown = counts[2] <= payload.userItemHiddenAbove;
const similarity = [...edgesByKind[0], ...edgesByKind[1]];

// The node to find, hover and click: of those with similar neighbours and a unique label, one
// whose label holds markup, else the longest.
const labelCount = new Map();
for (const { label } of expected.nodes) labelCount.set(label, (labelCount.get(label) ?? 0) + 1);
const similar = expected.nodes.map(() => []);
for (const { s, t, weight } of similarity) {
  similar[s].push({ label: expected.nodes[t].label, weight });
  similar[t].push({ label: expected.nodes[s].label, weight });
}
const score = (label) => (/[<>&"]/.test(label) ? 1000 : 0) + label.length;
let chosen = -1;
expected.nodes.forEach((node, i) => {
  if (similar[i].length === 0 || labelCount.get(node.label) !== 1 || !node.label.trim()) return;
  if (chosen < 0 || score(node.label) > score(expected.nodes[chosen].label)) chosen = i;
});
if (chosen < 0) throw new Error('the graph has no node to search for');
const chosenLabel = expected.nodes[chosen].label;

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  const dialogs = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss();
  });
  context.on('request', (request) => requests.push(request.url()));
  await page.goto(pageUrl, { waitUntil: 'load' });
  const firstFrame = await page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
  }));
  const loaded = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
  console.log(`# load event after ${Math.round(loaded)} ms, first frame shown after ${Math.round(firstFrame)} ms ` +
    `(${expected.nodes.length} nodes, ${counts.reduce((a, b) => a + b, 0)} drawn edges)`);

  check(problems.length === 0, 'no console error', problems.join(' | '));
  check(requests.every((url) => url === pageUrl), 'no request but the page itself',
    requests.filter((url) => url !== pageUrl).join(' '));

  const stage = await page.locator('#stage').boundingBox();
  const dataset = () => page.$eval('#stage', (e) => ({ ...e.dataset }));
  const drawnEdges = async () => Number((await dataset()).drawnEdges);
  // Where node v shows on the screen now.
  const screenOf = async (v) => {
    const [k, tx, ty] = (await dataset()).view.split(' ').map(Number);
    return { x: stage.x + payload.positions[2 * v] * k + tx, y: stage.y + payload.positions[2 * v + 1] * k + ty };
  };

  check(same(payload.labels, expected.nodes.map((node) => node.label)),
    'the page carries every node label as written');
  const kindKeys = ['among-users', 'among-items', 'user-item', 'other'];
  check(same(payload.edgeKinds.map((key) => counts[kindKeys.indexOf(key)]), payload.edgeCounts),
    'the page carries every drawn edge of the document, by kind', JSON.stringify(payload.edgeCounts));
  check(await page.textContent('#title') === expected.id, 'the panel names the graph');
  const defaultEdges = counts[0] + counts[1] + counts[3] + (userItemShown ? counts[2] : 0);
  // Large layers are drawn a part a frame, as fast as the renderer does them.
  await whenPainted(page);
  check(await drawnEdges() === defaultEdges, 'the first frame draws the similarity edges, ' +
    `${userItemShown ? 'and' : 'not'} the ${counts[2]} user-item edges`, `${await drawnEdges()} of ${defaultEdges}`);
  check(await page.isChecked('#show-user-item') === userItemShown &&
    (await page.textContent('#edge-note')).includes(payload.userItemHiddenAbove.toLocaleString('en-US')) ===
      !userItemShown,
  'the panel says when user-item edges start hidden');

  // The fitted view keeps every node, and a label beside it, below the buttons over the stage.
  const tools = await page.locator('#tools').boundingBox();
  const [fitK, , fitTy] = (await dataset()).view.split(' ').map(Number);
  let highest = Infinity;
  for (let v = 0; v < expected.nodes.length; v += 1) highest = Math.min(highest, payload.positions[2 * v + 1]);
  const highestOnScreen = stage.y + highest * fitK + fitTy;
  check(highestOnScreen - 8 > tools.y + tools.height, 'the fitted view leaves the buttons over the stage room',
    `the highest node at ${highestOnScreen}, the buttons down to ${tools.y + tools.height}`);

  // The drawing holds the colours of the nodes: groups, then users pink and items blue.
  const scratch = await browser.newPage();
  const pixelsOf = async (colours) => {
    const shot = await page.screenshot({ clip: stage });
    return scratch.evaluate(countPixels, { png: shot.toString('base64'), colours });
  };
  const { palette } = payload;
  const groups = await page.isVisible('#colour-modes');
  check(groups === (payload.communities !== null || payload.ratingCommunities !== null),
    'the colour modes show when there are groups');
  if (groups) {
    // The groups with a colour of their own (1 % of their kind or more) in it, the others in
    // their kind's tint of the smaller groups.
    const numbers = payload.communityGroups ?? payload.ratingCommunityGroups;
    const colours = [0, 1].flatMap((kind) => palette.groups[kind].slice(0, numbers.coloured[kind])
      .concat(numbers.count[kind] > numbers.coloured[kind] ? [palette.smaller[kind]] : []));
    const pixels = await pixelsOf(colours);
    check(pixels > 100, 'nodes show in the colours of their groups', `${pixels} pixels`);
    // The largest group of each kind in one colour on the page, in the SVG and in the PNG (on
    // the smaller documents: the pictures' layout of a large one takes long, and the colours do
    // not depend on the size).
    if (expected.nodes.length <= 5000) {
      const svgFile = join(outputDir, 'picture.svg');
      const pngFile = join(outputDir, 'picture.png');
      for (const file of [svgFile, pngFile]) {
        execFileSync(viewer, [graphFile, file], { stdio: ['ignore', 'ignore', 'inherit'] });
      }
      const svg = readFileSync(svgFile, 'utf8');
      const png = readFileSync(pngFile).toString('base64');
      for (const kind of [0, 1]) {
        // The largest group of a kind: users' groups are numbered from 1, items' after them.
        const largest = kind === 0 ? 1 : payload.communityGroups.count[0] + 1;
        const member = payload.kinds.findIndex((k, v) => k === kind && payload.communities[v] === largest);
        if (member < 0) continue;
        const colour = palette.groups[kind][0];
        // The fill of the group of its fill that holds the node.
        const at = svg.indexOf(` id="node-${member}">`);
        const fill = at < 0 ? undefined : /<g fill="([^"]*)">\n(?![\s\S]*<g fill=)/.exec(svg.slice(0, at))?.[1];
        const onPage = await pixelsOf([colour]);
        const inPng = await scratch.evaluate(countPixels, { png, colours: [colour] });
        check(onPage > 10 && fill === colour && inPng > 10,
          `${kind === 0 ? 'user' : 'item'} group ${largest} is ${colour} on the page, in the SVG and in the PNG`,
          `${onPage} pixels on the page, ${fill} in the SVG, ${inPng} pixels in the PNG`);
      }
    }
    // The legend of each grouping: no colour shared by a user group and an item group, the
    // nodes in no group counted, and a click on a group shows it alone, a second click all.
    for (const [mode, groupsOf] of [['groups', payload.communities], ['ratings', payload.ratingCommunities]]) {
      if (!groupsOf) continue;
      await page.check(`#colour-modes input[value="${mode}"]`);
      await whenPainted(page);
      const dots = await page.$$eval('#legend .dot', (list) => list.map((d) => ({
        item: d.classList.contains('item'), colour: getComputedStyle(d).backgroundColor,
      })));
      const userColours = new Set(dots.filter((d) => !d.item).map((d) => d.colour));
      const shared = dots.filter((d) => d.item && userColours.has(d.colour) &&
        d.colour !== 'rgb(255, 255, 255)');
      check(dots.length > 0 && shared.length === 0,
        `${mode}: no user group shares its colour with an item group in the page`, JSON.stringify(shared));
      const none = [0, 1].map((kind) => payload.kinds.filter((k, v) => k === kind && groupsOf[v] < 0).length);
      const noneRows = await page.$$eval('#legend li.none .count', (list) => list.map((e) => e.textContent));
      const wantRows = none.map((count, kind) => (count === 0 ? null
        : `${count.toLocaleString('en-US')} ${kind === 0 ? (count === 1 ? 'user' : 'users') : (count === 1 ? 'item' : 'items')}`))
        .filter(Boolean);
      check(same(noneRows, wantRows), `${mode}: the legend counts the nodes in no group`,
        `${noneRows.join(', ')} for ${wantRows.join(', ')}`);
      if (mode === 'ratings') {
        const linked = new Set(edgesByKind[2].flatMap(({ s, t }) => [s, t]));
        check(payload.kinds.every((k, v) => k > 1 || (groupsOf[v] >= 0) === linked.has(v)),
          'ratings: every user and item with a rating has a group, the others none');
      }
      // A line and a button for every group of 1 % of its kind or more and every coloured one,
      // the others together; what size and no group mean said beside.
      const numbers = mode === 'groups' ? payload.communityGroups : payload.ratingCommunityGroups;
      for (const kind of [0, 1]) {
        const ofKind = payload.kinds.filter((k) => k === kind).length;
        const sizes = new Map();
        payload.kinds.forEach((k, v) => {
          if (k === kind && groupsOf[v] >= 0) sizes.set(groupsOf[v], (sizes.get(groupsOf[v]) ?? 0) + 1);
        });
        const first = kind === 0 ? 1 : numbers.count[0] + 1;
        const listed = [...sizes].filter(([g, size]) => size >= 0.01 * ofKind || g - first < numbers.coloured[kind])
          .map(([g]) => g).sort((a, b) => a - b);
        const buttons = await page.$$eval(`#legend button.group[data-kind="${kind}"]`,
          (list) => list.map((b) => Number(b.dataset.group)));
        check(same(buttons, listed), `${mode}: the legend lists each ${kind ? 'item' : 'user'} group of 1 % or more`,
          `${buttons.length} listed for ${listed.length}`);
      }
      const legendNote = await page.textContent('#legend-note');
      check(legendNote.includes('size') && legendNote.includes('no group'),
        `${mode}: the legend says what size tells and where the nodes in no group stand`, legendNote);
      // Groups too small for a colour of their own have no button.
      if (await page.locator('#legend button.group').count() === 0) {
        const numbers = mode === 'groups' ? payload.communityGroups : payload.ratingCommunityGroups;
        check(numbers.coloured.every((n) => n === 0), `${mode}: a button for each coloured group`);
        continue;
      }
      const first = page.locator('#legend button.group').first();
      const [kind, group] = await first.evaluate((b) => [Number(b.dataset.kind), Number(b.dataset.group)]);
      const members = payload.kinds.filter((k, v) => k === kind && groupsOf[v] === group).length;
      const before = await page.screenshot({ clip: stage });
      await first.click();
      await whenPainted(page);
      const alone = await page.screenshot({ clip: stage });
      const only = (await dataset()).only;
      await first.click();
      await whenPainted(page);
      check(only === `${kind} ${group} ${members}` && !before.equals(alone) && (await dataset()).only === '',
        `${mode}: a click on group ${group} shows its ${members} nodes alone, a second click all`,
        `${only}, then ${(await dataset()).only}`);
    }
    await page.check('#colour-modes input[value="kinds"]');
    await whenPainted(page);
  }
  const kinds = new Set(kindOfNode);
  const pink = await pixelsOf([palette.kinds[0]]);
  const blue = await pixelsOf([palette.kinds[1]]);
  check((pink > 50 || !kinds.has(0)) && (blue > 50 || !kinds.has(1)), 'users show pink and items blue',
    `${pink} pink pixels, ${blue} blue`);
  if (groups) {
    await page.check('#colour-modes input[value="groups"]');
    await whenPainted(page);
  }

  // The user-item toggle changes what is drawn.
  if (counts[2] > 0) {
    const before = await page.screenshot({ clip: stage });
    await page.click('#show-user-item');
    await whenPainted(page);
    const toggled = await drawnEdges();
    const after = await page.screenshot({ clip: stage });
    check(toggled === defaultEdges + (userItemShown ? -counts[2] : counts[2]) && !before.equals(after),
      'the user-item toggle shows or hides those edges', `${toggled} drawn`);
    await page.click('#show-user-item');
    await whenPainted(page);
  }

  // The slider hides the similarity edges below its value.
  if (similarity.length > 1) {
    const weights = similarity.map((e) => e.weight).sort((a, b) => a - b);
    const value = weights[Math.floor(weights.length / 2)];
    await page.$eval('#similarity', (slider, v) => {
      slider.value = String(v);
      slider.dispatchEvent(new Event('input'));
    }, value);
    await whenPainted(page);
    const left = similarity.filter((e) => e.weight >= value).length;
    const others = counts[3] + (userItemShown ? counts[2] : 0);
    check(await drawnEdges() === left + others,
      `the slider at ${value} leaves the ${left} similarity edges at or above it`, `${await drawnEdges() - others} drawn`);
    await page.$eval('#similarity', (slider) => {
      slider.value = slider.min;
      slider.dispatchEvent(new Event('input'));
    });
    await whenPainted(page);
    check(await drawnEdges() === defaultEdges, 'the slider at its lowest shows them all again');
  }

  // Search: a suggestion shows the label as text, and picking it centres the node.
  await page.fill('#search-box', chosenLabel.slice(0, Math.max(3, chosenLabel.length - 2)).toUpperCase());
  const suggestions = await page.$$eval('#suggestions .label', (labels) => labels.map((e) => e.textContent));
  check(suggestions.includes(chosenLabel), `the search suggests "${chosenLabel}"`, suggestions.join(' | '));
  await page.fill('#search-box', chosenLabel);
  await page.press('#search-box', 'Enter');
  await whenPainted(page);
  const centre = await screenOf(chosen);
  const offCentre = Math.hypot(centre.x - (stage.x + stage.width / 2), centre.y - (stage.y + stage.height / 2));
  check(offCentre < 2, 'the node found is moved to the middle of the stage', `${offCentre} px off`);
  check(await page.textContent('#details-label') === chosenLabel, 'the details name the node found');

  // Labels that hold markup show as text in the suggestions and the details.
  const markup = expected.nodes.map((node) => node.label)
    .filter((label) => /[<>&]|\u2028/.test(label) && labelCount.get(label) === 1).slice(0, 4);
  for (const label of markup) {
    await page.fill('#search-box', label);
    const shown = await page.$$eval('#suggestions .label', (labels) => labels.map((e) => e.textContent));
    await page.press('#search-box', 'Enter');
    check(shown[0] === label && await page.textContent('#details-label') === label,
      `the label ${JSON.stringify(label)} shows as text in the search and the details`, shown[0]);
  }
  await page.fill('#search-box', chosenLabel);
  await page.press('#search-box', 'Enter');
  await whenPainted(page);

  // Hover: a tooltip with the label.
  await page.keyboard.press('Escape');
  await page.mouse.move(centre.x + 40, centre.y + 40);
  await page.mouse.move(centre.x, centre.y);
  await whenPainted(page);
  check(await page.isVisible('#tooltip') &&
    (await page.$eval('#tooltip', (e) => e.firstChild.textContent)) === chosenLabel,
  'hovering the node shows its label in a tooltip');
  // Its degree there counts the edges drawn: the user-item ones only while they show.
  const drawnAtChosen = edgesByKind.reduce((sum, list, k) => sum + (k === 2 && !userItemShown ? 0
    : list.filter(({ s, t }) => s === chosen || t === chosen).length), 0);
  const tooltipFacts = await page.textContent('#tooltip .facts');
  check(tooltipFacts.includes(` ${drawnAtChosen.toLocaleString('en-US')} edge${drawnAtChosen === 1 ? '' : 's'} drawn`),
    `the tooltip counts the ${drawnAtChosen} edges drawn at the node`, tooltipFacts);

  // A click opens the details: label, and the similar neighbours by falling similarity.
  await page.keyboard.press('Escape');
  check(await page.isHidden('#details'), 'Escape closes the details');
  await page.mouse.click(centre.x, centre.y);
  await whenPainted(page);
  check(await page.isVisible('#details') && await page.textContent('#details-label') === chosenLabel,
    'a click on the node opens its details');
  check(await page.textContent('#details-id') === expected.nodes[chosen].name,
    'the details show the name the node has in the document', await page.textContent('#details-id'));
  const shownNeighbours = await page.$$eval('#details-similar button', (buttons) => buttons.map((b) => ({
    label: b.querySelector('.label').textContent, weight: Number(b.querySelector('.value').textContent),
  })));
  const want = similar[chosen].slice().sort((a, b) => b.weight - a.weight);
  const key = (list) => list.map((e) => `${e.weight.toFixed(6)} ${e.label}`).sort();
  check(same(key(shownNeighbours), key(want)) &&
    shownNeighbours.every((e, i) => i === 0 || e.weight <= shownNeighbours[i - 1].weight),
  `the details list its ${want.length} similar neighbours with their values, the most similar first`,
  JSON.stringify(shownNeighbours.slice(0, 5)));
  const links = edgesByKind[2].filter(({ s, t }) => s === chosen || t === chosen).length;
  check((await page.textContent('#details-facts')).includes(`linked to ${links.toLocaleString('en-US')} `),
    `the details say it links to ${links} of the other kind`, await page.textContent('#details-facts'));
  // Its degree: every edge of the document at it, those the page does not carry too.
  const degreeInDocument = edgesByKind.reduce((sum, list) =>
    sum + list.filter(({ s }) => s === chosen).length + list.filter(({ t }) => t === chosen).length, 0);
  check((await page.textContent('#details-facts')).includes(`degree ${degreeInDocument.toLocaleString('en-US')} `),
    `the details give its degree in the document, ${degreeInDocument}`, await page.textContent('#details-facts'));
  // A click on one of its groups there shows that group alone, in the colours of its grouping,
  // and marks it in the legend.
  for (const [mode, groupsOf] of [['ratings', payload.ratingCommunities], ['groups', payload.communities]]) {
    const group = groupsOf?.[chosen] ?? -1;
    if (group < 0 || kindOfNode[chosen] > 1) continue;
    await page.click(`#details-facts button.link[data-mode="${mode}"]`);
    await whenPainted(page);
    const members = payload.kinds.filter((k, v) => k === kindOfNode[chosen] && groupsOf[v] === group).length;
    const marked = await page.$$eval('#legend button.group.chosen', (list) => list.map((b) => Number(b.dataset.group)));
    check((await dataset()).only === `${kindOfNode[chosen]} ${group} ${members}` &&
      await page.isChecked(`#colour-modes input[value="${mode}"]`) && (marked.length === 0 || same(marked, [group])),
    `${mode}: a click on the node's group ${group} in its details shows its ${members} nodes alone`,
    `${(await dataset()).only}, ${marked.join(' ')} marked`);
  }
  if (groups) {
    await page.check('#colour-modes input[value="groups"]');
    await whenPainted(page);
  }

  await page.click('#details-close');
  check(await page.isHidden('#details'), 'Close closes the details');

  // Selections: shift-click picks a node, a lasso the nodes inside it; the panel counts them,
  // exports their labels as CSV made in the page, and keeps only their neighbours.
  const here = await screenOf(chosen);
  await page.keyboard.down('Shift');
  await page.mouse.click(here.x, here.y);
  await page.keyboard.up('Shift');
  await whenPainted(page);
  check((await dataset()).selection === '1' && await page.isVisible('#selection') &&
    (await page.textContent('#selection-facts')).startsWith('1 node'), 'shift-click selects the node',
  (await dataset()).selection);
  const [csvDownload] = await Promise.all([page.waitForEvent('download'), page.click('#selection-csv')]);
  const csv = readFileSync(await csvDownload.path(), 'utf8');
  const field = (text) => (/[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);
  const kindWord = ['user', 'item', 'node'][kindOfNode[chosen]];
  const groupOf = (groups) => (groups && groups[chosen] >= 0 && kindOfNode[chosen] < 2 ? groups[chosen] : '');
  const at = (c) => String(Math.round(payload.positions[2 * chosen + c] * 100) / 100);
  const row = [field(expected.nodes[chosen].name), field(payload.ids?.[chosen] ?? chosenLabel), kindWord,
    field(chosenLabel), groupOf(payload.communities), groupOf(payload.ratingCommunities), degreeInDocument,
    at(0), at(1)].join(',');
  check(csv === `name,id,kind,label,group,rating group,degree,x,y\r\n${row}\r\n`,
    'the selection exports as CSV with its names in the document, ids, labels, groups, degrees and places',
    JSON.stringify(csv.slice(0, 200)));
  await page.click('#selection-neighbours');
  await whenPainted(page);
  const around = new Set([chosen]);
  edgesByKind.forEach((list, k) => {
    if (k === 2 && !userItemShown) return;
    for (const { s, t } of list) {
      if (s === chosen) around.add(t);
      if (t === chosen) around.add(s);
    }
  });
  check((await dataset()).only === `selection ${around.size}`,
    `keeping only the selection's neighbours shows ${around.size} nodes`, (await dataset()).only);
  // A lasso of a square 200 pixels wide about the node.
  const [lk, ltx, lty] = (await dataset()).view.split(' ').map(Number);
  const lassoed = new Set([chosen]);
  for (let v = 0; v < expected.nodes.length; v += 1) {
    const x = stage.x + payload.positions[2 * v] * lk + ltx;
    const y = stage.y + payload.positions[2 * v + 1] * lk + lty;
    if (Math.abs(x - here.x) < 100 && Math.abs(y - here.y) < 100) lassoed.add(v);
  }
  const corner = { x: here.x - 100, y: here.y - 100 };
  await page.keyboard.down('Shift');
  await page.mouse.move(corner.x, corner.y);
  await page.mouse.down();
  for (const [dx, dy] of [[200, 0], [200, 200], [0, 200], [0, 1]]) {
    await page.mouse.move(corner.x + dx, corner.y + dy, { steps: 3 });
  }
  await page.mouse.up();
  await page.keyboard.up('Shift');
  await whenPainted(page);
  check((await dataset()).selection === String(lassoed.size),
    `a lasso selects the ${lassoed.size} nodes inside it`, (await dataset()).selection);
  // Of the nodes shown alone the overlay draws those in view: all of them with the whole graph in
  // view, fewer zoomed in far, all again at the fit.
  await page.mouse.move(stage.x + 2, stage.y + stage.height - 2);
  await whenPainted(page, () => page.click('#fit'));
  const aloneAtFit = Number((await dataset()).aloneDrawn);
  await page.mouse.move(stage.x + stage.width / 2, stage.y + stage.height / 2);
  for (let step = 0; step < 4; step += 1) await whenPainted(page, () => page.mouse.wheel(0, -400));
  const aloneZoomed = Number((await dataset()).aloneDrawn);
  await page.mouse.move(stage.x + 2, stage.y + stage.height - 2);
  await whenPainted(page, () => page.click('#fit'));
  check(aloneAtFit === around.size && (around.size < 50 ? aloneZoomed <= aloneAtFit : aloneZoomed < aloneAtFit) &&
    Number((await dataset()).aloneDrawn) === aloneAtFit,
  'of the nodes shown alone the overlay draws those in view', `${aloneAtFit} at the fit, ${aloneZoomed} zoomed in`);
  await page.click('#selection-clear');
  check((await dataset()).selection === '0' && await page.isHidden('#selection') && (await dataset()).only === '',
    'Clear empties the selection');

  // Markup in labels stays text everywhere and runs nothing.
  check(dialogs.length === 0 && await page.$$eval('img, iframe, object', (e) => e.length) === 0,
    'no label ran as markup', dialogs.join(' | '));

  // Zoom with the wheel, pan by dragging, with the time each took to show.
  await page.click('#fit');
  await whenPainted(page);
  const middle = { x: stage.x + stage.width / 2, y: stage.y + stage.height / 2 };
  await page.mouse.move(middle.x, middle.y);
  const before = (await dataset()).view.split(' ').map(Number);
  const zoomTime = await whenPainted(page, () => page.mouse.wheel(0, -300));
  const zoomed = (await dataset()).view.split(' ').map(Number);
  check(zoomed[0] > before[0] * 1.5, 'the wheel zooms in', `scale ${before[0]} to ${zoomed[0]}`);
  await page.mouse.move(stage.x + 30, stage.y + 30);
  await page.mouse.down();
  const dragTime = await whenPainted(page, () => page.mouse.move(stage.x + 130, stage.y + 80, { steps: 4 }));
  await page.mouse.up();
  const panned = (await dataset()).view.split(' ').map(Number);
  check(panned[1] > zoomed[1] + 90 && panned[2] > zoomed[2] + 40, 'dragging pans the drawing');
  // The + and - keys zoom about the middle, as the buttons do.
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press('+');
  await whenPainted(page);
  const plus = (await dataset()).view.split(' ').map(Number);
  await page.keyboard.press('-');
  await whenPainted(page);
  const minus = (await dataset()).view.split(' ').map(Number);
  check(Math.abs(plus[0] / panned[0] - 1.6) < 1e-6 && Math.abs(minus[0] / panned[0] - 1) < 1e-6,
    'the + key zooms in and the - key out', `scale ${panned[0]}, ${plus[0]}, ${minus[0]}`);
  console.log(`# default view (${await drawnEdges()} edges): wheel zoom shown after ${zoomTime} ms, drag after ${dragTime} ms`);
  if (counts[2] > 0 && !userItemShown) {
    await page.click('#show-user-item');
    await whenPainted(page);
    await page.mouse.move(middle.x, middle.y);
    const allZoom = await whenPainted(page, () => page.mouse.wheel(0, 300));
    console.log(`# all ${await drawnEdges()} edges: wheel zoom shown after ${allZoom} ms`);
    // Zoomed in far, the page draws every edge at a node in view and leaves out edges that
    // only cross it.
    await whenPainted(page, () => page.click('#fit'));
    await page.mouse.move(middle.x, middle.y);
    for (let step = 0; step < 3; step += 1) await whenPainted(page, () => page.mouse.wheel(0, -400));
    const [k, tx, ty] = (await dataset()).view.split(' ').map(Number);
    const ends = new Uint32Array(new Uint8Array(Buffer.from(payload.ends, 'base64')).buffer);
    const inView = (v) => {
      const x = payload.positions[2 * v] * k + tx;
      const y = payload.positions[2 * v + 1] * k + ty;
      return x >= 0 && x <= stage.width && y >= 0 && y <= stage.height;
    };
    let atNodesInView = 0;
    for (let i = 0; i < ends.length; i += 2) if (inView(ends[i]) || inView(ends[i + 1])) atNodesInView += 1;
    const deep = await drawnEdges();
    check(deep >= atNodesInView && deep < ends.length / 2,
      'zoomed in far, every edge at a node in view is drawn and edges that only cross it are not',
      `${deep} drawn, ${atNodesInView} at nodes in view, ${ends.length / 2} in all`);
    await page.click('#show-user-item');
  }

  // The view saves as a PNG picture.
  await page.click('#fit');
  await whenPainted(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
  const png = readFileSync(await download.path());
  check(download.suggestedFilename() === `${expected.id || 'graph'}.png` &&
    png.subarray(1, 4).toString() === 'PNG' && png.length > 2000, 'Save PNG saves the view as a picture',
  `${download.suggestedFilename()}, ${png.length} bytes`);

  await page.mouse.move(1, 1);
  await page.screenshot({ path: screenshotFile });

  check(problems.length === 0 && requests.every((url) => url === pageUrl),
    'still no console error nor request after all that', problems.join(' | '));

  // When the program left similarity edges out of a very large document, the panel says so.
  const leftOutFile = join(outputDir, 'left-out.html');
  writeFileSync(leftOutFile, readFileSync(pageFile, 'utf8').replace(/"leftOutEdges":0}/, '"leftOutEdges":1234}'));
  await page.goto(pathToFileURL(leftOutFile).href, { waitUntil: 'load' });
  const note = await page.textContent('#edge-note');
  check(note.includes('1,234 weaker similarity edges') && note.includes('orbitrelle-view --all-edges'),
    'the panel says how many similarity edges were left out and how to keep them', note);

  // A label of 5,000 characters is cut in the details and the tooltip, whole on demand, and
  // leaves the panel usable.
  const plain = expected.nodes.findIndex(({ label }) => /^[A-Za-z0-9]{2,}$/.test(label) &&
    labelCount.get(label) === 1);
  if (plain >= 0) {
    const long = `${'long label '.repeat(454)}end.`.slice(0, 5000);
    const html = readFileSync(pageFile, 'utf8');
    const at = html.indexOf(`"${expected.nodes[plain].label}"`, html.indexOf('"labels":['));
    const longFile = join(outputDir, 'long-label.html');
    writeFileSync(longFile, `${html.slice(0, at)}"${long}"${html.slice(at + expected.nodes[plain].label.length + 2)}`);
    await page.goto(pathToFileURL(longFile).href, { waitUntil: 'load' });
    await whenPainted(page);
    await page.fill('#search-box', 'long label long');
    await page.press('#search-box', 'Enter');
    await whenPainted(page);
    const shown = await page.textContent('#details-label');
    const inView = async (selector) => {
      const box = await page.locator(selector).boundingBox();
      return box !== null && box.y >= 0 && box.y + box.height <= 800;
    };
    check(shown.length <= 201 && shown.endsWith('…') && await inView('#details-close') &&
      await inView('#edge-kinds'), 'a 5,000-character label is cut and leaves the panel in reach',
    `${shown.length} characters shown`);
    await page.click('#details-whole');
    check(await page.textContent('#details-label') === long && await inView('#details-close'),
      'the whole label shows on demand and Close stays in reach');
    const centred = { x: stage.x + stage.width / 2, y: stage.y + stage.height / 2 };
    await page.mouse.move(centred.x + 40, centred.y + 40);
    await page.mouse.move(centred.x, centred.y);
    const tip = await page.locator('#tooltip').boundingBox();
    check(tip !== null && tip.height < 400, 'the tooltip of that node stays small', JSON.stringify(tip));
    await page.click('#details-close');
    check(await page.isHidden('#details'), 'Close closes those details');
  }

  // Two nodes of one label: the search tells them apart by kind and name.
  const twins = [0, expected.nodes.length - 1];
  if (twins[0] !== twins[1]) {
    const twinFile = join(outputDir, 'twin-labels.html');
    writeFileSync(twinFile, withPayload(readFileSync(pageFile, 'utf8'), (data) => {
      for (const v of twins) data.labels[v] = 'Twin label';
    }));
    await page.goto(pathToFileURL(twinFile).href, { waitUntil: 'load' });
    await page.fill('#search-box', 'twin label');
    const told = await page.$$eval('#suggestions .kind', (list) => list.map((e) => e.textContent));
    const want = twins.map((v) => `${['user', 'item', 'node'][kindOfNode[v]]} ${expected.nodes[v].name}`);
    check(same(told, want), 'the search tells apart two nodes of one label by kind and name', told.join(' | '));
  }
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
