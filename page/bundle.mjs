// Bundles the page's script modules (src/) into dist/viewer.js, the one file the program
// embeds. The bundle is committed, so that the viewer builds without node; with --check this
// writes nothing and fails when the committed bundle differs from a fresh one.
//
//   node bundle.mjs [--check]

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const page = dirname(fileURLToPath(import.meta.url));
const output = join(page, 'dist', 'viewer.js');
const result = await build({
  entryPoints: [join(page, 'src', 'main.js')],
  bundle: true,
  format: 'iife',
  target: 'es2022',
  minify: true,
  legalComments: 'none',
  charset: 'utf8',
  banner: { js: '// Generated from page/src/ by `npm run bundle` in page/: do not edit.' },
  write: false,
});
const text = result.outputFiles[0].text;
// The page carries the script inline: nothing in it may end the element or open a comment.
for (const marker of ['</script', '<!--', ')orbitrelle-asset']) {
  if (text.toLowerCase().includes(marker)) throw new Error(`the bundle holds ${marker}`);
}
if (process.argv.includes('--check')) {
  let committed = '';
  try {
    committed = readFileSync(output, 'utf8');
  } catch {
    // missing: differs
  }
  if (committed !== text) {
    console.error(`${output} is not the bundle of page/src/: run \`npm run bundle\` in page/`);
    process.exit(1);
  }
  console.log(`${output} is up to date`);
} else {
  writeFileSync(output, text);
  console.log(`wrote ${output} (${text.length} bytes)`);
}
