import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { greet } from './lib/greet.mjs';
import legacy from './lib/legacy.cjs';
import info from '../data/info.json' assert { type: 'json' };
import pkg, { flavour } from 'esm-pkg';
import { feature } from 'esm-pkg/feature';
import internal from '#internal';
import plain from '#plain';

async function failure(specifier) {
  try {
    await import(specifier);
    return 'loaded';
  } catch (error) {
    return `${error.code}: ${error.message}`;
  }
}

export async function run(shown) {
  console.log(greet('static import'));
  console.log(`commonjs: ${legacy.kind}, json: ${info.name}`);
  console.log(`package: ${pkg}, ${flavour}, ${feature}`);
  console.log(`imports: ${internal}, ${plain}`);
  console.log(`meta url: ${shown(fileURLToPath(import.meta.url))}`);
  const words = fs.readFileSync(fileURLToPath(new URL('../data/words.txt', import.meta.url)), 'utf8').trim();
  console.log(`data through the meta url: ${words}`);

  const mjs = await import('./lib/dynamic.mjs');
  const cjs = await import('./lib/legacy.cjs');
  console.log(`dynamic: ${mjs.default}, ${cjs.default.kind}`);
  const escaped = await import('./lib/gr%65et.mjs');
  console.log(`one module for two spellings: ${escaped.greet === greet}`);

  for (const specifier of ['./missing.mjs', './lib', 'esm-pkg/hidden', 'no-such-package', '../data/info.json']) {
    console.log(`${specifier}: ${shown(await failure(specifier))}`);
  }

  const result = await new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./worker.mjs', import.meta.url));
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  console.log(`worker: ${shown(result)}`);
}
