// Writes a GraphXML document of the shape orbitrelle writes, large enough to try the page at
// real sizes: users and items in taste groups, similarity edges within the groups (four
// similar neighbours a node unless told), and about a million user-item edges unless told. A few labels hold markup that must stay text in the page. The same
// arguments give the same bytes.
//
//   node make_large_graph.mjs OUTPUT.xml [USERS ITEMS USER_ITEM_EDGES [NEIGHBOURS]]

import { createWriteStream, mkdirSync } from 'node:fs';
import { dirname } from 'node:path';

const [output, users = 6000, items = 4000, links = 966000, neighbours = 4] = process.argv.slice(2);
if (!output) {
  console.error('usage: node make_large_graph.mjs OUTPUT.xml [USERS ITEMS USER_ITEM_EDGES [NEIGHBOURS]]');
  process.exit(2);
}
const userCount = Number(users);
const itemCount = Number(items);
const linkCount = Number(links);

// mulberry32: small, fast and the same everywhere.
let seed = 20261222;
const random = () => {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const pick = (n) => Math.floor(random() * n);

const SPECIAL_LABELS = [
  '</script><img src=x onerror=alert(1)>',
  '<!-- not a comment',
  'Tom & "Jerry" <TJ>',
  'line\u2028break',
];

const groups = 12;
const userLabel = (i) => SPECIAL_LABELS[i] ?? `U${String(i + 1).padStart(5, '0')}`;
const itemLabel = (i) => (i === 0 ? 'Café Concerto' : `I${String(i + 1).padStart(5, '0')}`);
const escape = (text) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

mkdirSync(dirname(output), { recursive: true });
const out = createWriteStream(output);
let chunk = '';
const write = (line) => {
  chunk += `${line}\r\n`;
  if (chunk.length > 1 << 20) {
    out.write(chunk);
    chunk = '';
  }
};

write('<?xml version="1.0"?>');
write('');
write('<!DOCTYPE GraphXML SYSTEM "GraphXML.dtd">');
write('');
write('<GraphXML>');
write('  <graph id="large">');
write('');
const node = (name, label, fill, image) => write(`    <node name="${name}"><label>${escape(label)}</label>` +
  `<style><line colour="#000000" /><fill colour="${fill}" xlink:href="${image}" /></style></node>`);
for (let i = 0; i < userCount; i += 1) node(`row_${i}`, userLabel(i), '#ffdddd', 'row_image.png');
write('');
for (let i = 0; i < itemCount; i += 1) node(`column_${i}`, itemLabel(i), '#ddddff', 'column_image.png');
write('');

const edge = (source, target, label, colour) => write(`    <edge source="${source}" target ="${target}">` +
  `<label>${label}</label><style><line linewidth="1" linestyle="line" colour="${colour}" /></style></edge>`);
// Similar neighbours within a node's group (the group is the index modulo groups).
const similarity = (count, prefix, colour) => {
  const seen = new Set();
  for (let i = 0; i < count; i += 1) {
    for (let k = 0; k < Number(neighbours); k += 1) {
      const j = (pick(Math.floor(count / groups)) * groups + (i % groups)) % count;
      const key = i < j ? `${i} ${j}` : `${j} ${i}`;
      if (i === j || seen.has(key)) continue;
      seen.add(key);
      edge(`${prefix}${i}`, `${prefix}${j}`, (0.5 + random() * 0.5).toFixed(2), colour);
    }
  }
};
similarity(userCount, 'row_', '#ff0000');
write('');
similarity(itemCount, 'column_', '#0000ff');
write('');
// Users rate mostly the items of their own group.
const perUser = Math.floor(linkCount / userCount);
for (let i = 0; i < userCount; i += 1) {
  const rated = new Set();
  while (rated.size < Math.min(perUser, itemCount)) {
    rated.add(random() < 0.7
      ? (pick(Math.floor(itemCount / groups)) * groups + (i % groups)) % itemCount
      : pick(itemCount));
  }
  for (const j of [...rated].sort((a, b) => a - b)) edge(`row_${i}`, `column_${j}`, '', '#bbbbbb');
}
write('');
write('  </graph>');
write('</GraphXML>');
out.end(chunk);
