// A utility child resolves host names through the main process: localhost and an IP literal, a name only the
// main process's resolver knows (mapped through the test controls, which the child does not have), and an
// unknown name, which fails with its reason. Two children resolve side by side. A child's load through its
// network state is served by the main process's factory: a file arrives whole, so does a body from a loopback
// HTTP server (through the network service's thread), and a missing file and a scheme the factory does not
// serve fail with their codes.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, utilityProcess, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.network');
const { once, ask } = require('../support/child_process_helpers');

const kCases = [
  ['localhost', '{"endpoints":[{"address":"127.0.0.1","family":"ipv4"},{"address":"::1","family":"ipv6"}]}'],
  ['[::1]', '{"endpoints":[{"address":"::1","family":"ipv6"}]}'],
  ['Mapped.Test', '{"endpoints":[{"address":"192.0.2.7","family":"ipv4"},{"address":"2001:db8::7","family":"ipv6"}]}'],
  ['no-such-host.invalid', '{"error":"net::ERR_NAME_NOT_RESOLVED"}'],
];

async function resolveInChild() {
  const child = utilityProcess.fork(path.join(__dirname, '..', 'support', 'child.js'));
  await once(child, 'spawn');
  const { results } = await ask(child, { command: 'resolve', hosts: kCases.map(([host]) => host) });
  kCases.forEach(([host, expected], index) => {
    const { host: answered, ...result } = results[index];
    check.expect(answered === host && JSON.stringify(result) === expected,
                 `${host} resolved in the child to ${JSON.stringify(results[index])}`);
  });
  const exited = once(child, 'exit');
  child.postMessage({ command: 'exit', code: 0 });
  await exited;
}

async function loadInChild() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'utility-network-'));
  try {
    const file = path.join(folder, 'served.json');
    const text = JSON.stringify({ served: 'by the main process', padding: 'x'.repeat(100000) });
    fs.writeFileSync(file, text);
    const loaded = await testControls.fetchInUtilityChild(pathToFileURL(file).href);
    check.expect(loaded.error === 0 && loaded.mimeType === 'application/json' && loaded.body === text,
                 `the file loaded in the child as ${loaded.error} ${loaded.mimeType} (${loaded.body.length} bytes)`);
    const failures = [[pathToFileURL(path.join(folder, 'missing.txt')).href, -6], ['ftp://127.0.0.1:9/', -302]];
    for (const [url, error] of failures) {
      const failed = await testControls.fetchInUtilityChild(url);
      check.expect(failed.error === error && failed.body === '', `${url} loaded in the child as ${failed.error}`);
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

async function loadOverHttpInChild() {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push(`${request.method} ${request.url}`);
    response.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8', 'X-Served': 'yes' });
    response.end('x'.repeat(200000) + 'end');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const url = `http://127.0.0.1:${server.address().port}/served?by=node`;
    const loaded = await testControls.fetchInUtilityChild(url);
    check.expect(loaded.error === 0 && loaded.mimeType === 'text/plain' && loaded.body.length === 200003 &&
                 loaded.body.endsWith('xend'),
                 `${url} loaded in the child as ${loaded.error} ${loaded.mimeType} (${loaded.body.length} bytes)`);
    check.expect(JSON.stringify(seen) === JSON.stringify(['GET /served?by=node']), `the server saw ${seen}`);
  } finally {
    server.close();
  }
}

async function main() {
  await app.whenReady();
  testControls.mapHost('mapped.test', ['192.0.2.7', '2001:db8::7']);
  await Promise.all([resolveInChild(), resolveInChild()]);
  testControls.clearHostMap();
  await loadInChild();
  await loadOverHttpInChild();
  check.pass();
}

main().catch((error) => check.fail(error.stack));
