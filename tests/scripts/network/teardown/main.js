// The application ends while its requests are in every state: a transfer paused by an unresumed chunk, a
// challenge nobody answers, an upload whose source is pinned with a push in flight. The end is clean (exit 0).
'use strict';

const http = require('http');
const { app, net } = require('kestrane');
const check = require('../../browser_road/support/check')('network.teardown');

app.whenReady().then(async () => {
  const reached = new Set();
  const server = http.createServer((request, response) => {
    reached.add(request.url);
    if (request.url === '/challenge') {
      response.writeHead(401, { 'WWW-Authenticate': 'Basic realm="never answered"' });
      return response.end();
    }
    if (request.url === '/paused') {
      response.writeHead(200);
      return response.write(Buffer.alloc(4 * 1024 * 1024));
    }
    request.pause();  // the upload: never read
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  let paused = false;
  let asked = false;
  let pushing = false;
  net.makeHttpRequest({ href: `${base}/paused` }).on('data', () => { paused = true; });
  net.makeHttpRequest({ href: `${base}/challenge` }).on('authenticate', () => { asked = true; });
  net.makeHttpRequest({ href: `${base}/upload`, verb: 'POST', body: async (upload) => {
    pushing = true;
    for (;;) await upload.push(Buffer.alloc(1024 * 1024));
  } });
  const ready = () => paused && asked && pushing && reached.has('/upload');
  while (!ready()) await new Promise((resolve) => setTimeout(resolve, 20));
  check.pass();
}).catch((error) => check.fail(error.stack));
