import { createRequire } from 'node:module';
import { parentPort } from 'node:worker_threads';
import { fileURLToPath } from 'node:url';
import { greet } from './lib/greet.mjs';
import { flavour } from 'esm-pkg';

const require = createRequire(import.meta.url);
const legacy = require('./lib/legacy.cjs');
const dynamic = await import('./lib/dynamic.mjs');
parentPort.postMessage(`${greet('worker')}; ${legacy.kind}; ${flavour}; ${dynamic.default}; ` +
                       `${fileURLToPath(import.meta.url)}`);
