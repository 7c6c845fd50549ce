// What the page checks and the page benchmark share: the browser, the graph document and the
// page's own data as they read them, and a wait for the page to show a frame.

import { accessSync, constants, readFileSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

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

// The system's Chromium, headless, with WebGL drawn in software as on a machine without a GPU.
export const launchBrowser = () => {
  const executablePath = findOnPath(['chromium', 'chromium-browser']);
  if (!executablePath) throw new Error('no chromium on PATH');
  return chromium.launch({
    executablePath,
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
};

// As the viewer reads it: UTF-8, or Windows-1252 when it is not.
const decode = (bytes) => {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
};

const unescape = (text) => text.replace(/&(#x[0-9a-f]+|#[0-9]+|amp|lt|gt|quot|apos);/gi, (_, name) => {
  if (name[0] === '#') {
    return String.fromCodePoint(name[1] === 'x' || name[1] === 'X'
      ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10));
  }
  return { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }[name.toLowerCase()];
});

const attribute = (attributes, name) =>
  unescape(new RegExp(`\\b${name}\\s*=\\s*"([^"]*)"`).exec(attributes)?.[1] ?? '');

// The nodes (name, label) and edges (source, target, label, width) of a GraphXML document of the
// shape orbitrelle writes, in document order, and the graph's id.
export const readGraphDocument = (file) => {
  const text = decode(readFileSync(file));
  const id = attribute(/<graph\b([^>]*)>/.exec(text)?.[1] ?? '', 'id');
  const label = (content) => unescape(/<label>([\s\S]*?)<\/label>/.exec(content)?.[1] ?? '');
  const nodes = [];
  for (const [, attributes, content] of text.matchAll(/<node\b([^>]*)>([\s\S]*?)<\/node>/g)) {
    nodes.push({ name: attribute(attributes, 'name'), label: label(content) });
  }
  const edges = [];
  for (const [, attributes, content] of text.matchAll(/<edge\b([^>]*)>([\s\S]*?)<\/edge>/g)) {
    const width = /<line\b[^>]*\blinewidth\s*=\s*"([^"]*)"/.exec(content)?.[1];
    edges.push({
      source: attribute(attributes, 'source'),
      target: attribute(attributes, 'target'),
      label: label(content),
      width: width === undefined ? 1 : Number(width),
    });
  }
  return { id, nodes, edges };
};

// Where the page's payload text starts and ends.
const payloadPlace = (html) => {
  const open = '<script type="application/json" id="graph-data">';
  const start = html.indexOf(open) + open.length;
  return [start, html.indexOf('</script>', start)];
};

// The graph the page carries (see view/page/PagePayload.h), its node arrays decoded: positions,
// kinds, groups (null when there are none).
export const readPagePayload = (html) => {
  const [start, end] = payloadPlace(html);
  const data = JSON.parse(html.slice(start, end));
  const array = (Type, base64) => {
    const bytes = Buffer.from(base64, 'base64');
    const copy = new Uint8Array(bytes);
    return new Type(copy.buffer, 0, copy.length / Type.BYTES_PER_ELEMENT);
  };
  return {
    ...data,
    positions: array(Float32Array, data.positions),
    kinds: array(Uint8Array, data.kinds),
    communities: data.communities ? array(Int32Array, data.communities) : null,
    ratingCommunities: data.ratingCommunities ? array(Int32Array, data.ratingCommunities) : null,
  };
};

// The page with its payload changed in place by change(data), written back as inert as the
// program writes it.
export const withPayload = (html, change) => {
  const [start, end] = payloadPlace(html);
  const data = JSON.parse(html.slice(start, end));
  change(data);
  const text = JSON.stringify(data).replace(/[<>&\u2028\u2029]/g,
    (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  return html.slice(0, start) + text + html.slice(end);
};

// Runs the action, then waits until the page has drawn all of its frame (#stage's
// data-complete; with whole false, only its first frame after the action) and the browser has
// shown it, a pixel read back so that the time holds the work of the software renderer too; the
// time it took, in milliseconds.
export const whenPainted = async (page, action, { whole = true } = {}) => {
  const start = performance.now();
  const frames = await page.$eval('#stage', (stage) => Number(stage.dataset.frames));
  if (action) await action();
  await page.evaluate(({ before, whole: waitWhole }) => new Promise((resolve) => {
    const stage = document.getElementById('stage');
    const check = () => {
      const drawing = waitWhole ? stage.dataset.complete === 'false' : Number(stage.dataset.frames) === before;
      if (drawing && (waitWhole || performance.now() - started < 2000)) {
        requestAnimationFrame(check);
        return;
      }
      requestAnimationFrame(() => {
        // The page's own context: reading a pixel waits for what it was given to draw.
        const gl = document.getElementById('edges-layer').getContext('webgl2');
        gl?.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
        resolve();
      });
    };
    const started = performance.now();
    requestAnimationFrame(check);
  }), { before: frames, whole });
  return Math.round(performance.now() - start);
};

// Run in a blank page: the count of pixels of a PNG (base64) within a few steps of any of the
// colours ("#rrggbb").
export const countPixels = async ({ png, colours }) => {
  const image = new Image();
  image.src = `data:image/png;base64,${png}`;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const { data } = context.getImageData(0, 0, image.width, image.height);
  const wanted = colours.map((hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)));
  let count = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (wanted.some(([r, g, b]) => Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) +
      Math.abs(data[i + 2] - b) <= 9)) {
      count += 1;
    }
  }
  return count;
};
