// A page's WebSockets through the session's request hooks, against a loopback server on Node's `upgrade` event:
// the handshake passes start, headers (the server sees the added header), response (101) and finish with
// net::ERR_WS_UPGRADE, then the page closes cleanly with 1000; a blocked handshake gives
// the page an error and an abnormal closure without any connection at the server; a server that answers 401 is
// heard by the response listener and the handshake fails.
'use strict';

const crypto = require('crypto');
const http = require('http');
const { app, session, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('web_requests.websockets');

const upgrades = [];

// One text frame from the server (unmasked).
function frame(opcode, payload) {
  const body = Buffer.from(payload);
  if (body.length >= 126) throw new Error('the test sends short frames only');
  return Buffer.concat([Buffer.from([0x80 | opcode, body.length]), body]);
}

// The client's frames (masked), as they come.
function readFrames(socket, onFrame) {
  let pending = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= 2) {
      const opcode = pending[0] & 0x0f;
      let length = pending[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (pending.length < 4) return;
        length = pending.readUInt16BE(2);
        offset = 4;
      }
      if (pending.length < offset + 4 + length) return;
      const mask = pending.subarray(offset, offset + 4);
      const payload = Buffer.from(pending.subarray(offset + 4, offset + 4 + length));
      for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i % 4];
      pending = pending.subarray(offset + 4 + length);
      onFrame(opcode, payload);
    }
  });
}

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'text/html' });
  response.end(`<!doctype html><title>sockets</title><script>
const port = ${server.address().port};
function open(path) {
  const socket = new WebSocket('ws://127.0.0.1:' + port + path);
  socket.onopen = () => { console.log('page: ' + path + ' open'); socket.close(1000, 'done'); };
  socket.onerror = () => console.log('page: ' + path + ' error');
  return new Promise((resolve) => {
    socket.onclose = (event) => {
      console.log('page: ' + path + ' close ' + event.code + ' ' + event.wasClean);
      resolve();
    };
  });
}
(async () => {
  await open('/chat');
  await open('/blocked');
  await open('/auth');
  console.log('page: done');
})();
</script>`);
});
server.on('upgrade', (request, socket) => {
  upgrades.push({ url: request.url, xws: request.headers['x-ws'] || null });
  if (request.url === '/auth') {
    socket.end('HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm="chat"\r\nContent-Length: 0\r\n\r\n');
    return;
  }
  const accept = crypto.createHash('sha1')
    .update(request.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
  socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
               `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
  readFrames(socket, (opcode, payload) => {
    if (opcode === 0x1) socket.write(frame(0x1, `echo: ${payload}`));
    if (opcode === 0x8) {
      socket.write(frame(0x8, payload));
      socket.end();
    }
  });
});

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const hooks = session.sessionForPartition('').requestHooks;
  const events = [];
  const seen = {};
  const note = (name) => (entry) => {
    const path = new URL(entry.href).pathname;
    if (entry.loadCategory !== 'webSocket') return;
    events.push(`${name} ${path}${entry.failure ? ' ' + entry.failure : ''}`);
    (seen[path] ||= {})[name] = entry;
  };
  hooks.interceptStart({ urls: ['ws://*/*'], types: ['webSocket'] }, (entry, answer) => {
    note('start')(entry);
    answer({ block: new URL(entry.href).pathname === '/blocked' });
  });
  hooks.interceptHeaders((entry, answer) => {
    note('headers')(entry);
    answer({ requestHeaders: { ...entry.requestHeaders, 'x-ws': '1' } });
  });
  hooks.interceptResponse((entry, answer) => {
    note('response')(entry);
    answer({});
  });
  hooks.watchHeadersSent(note('sent'));
  hooks.watchFinish(note('finish'));
  hooks.watchFailure(note('failure'));

  const page = check.keep(new webContents.WebContents({}));
  const messages = [];
  await new Promise((resolve) => {
    page.on('console-message', (event, level, message) => {
      messages.push(message);
      if (message === 'page: done') resolve();
    });
    page._loadURL(`${origin}/index.html`, {});
  });
  check.expectSteps(messages, [
    'page: /chat open', 'page: /chat close 1000 true',
    'page: /blocked error', 'page: /blocked close 1006 false',
    'page: /auth error', 'page: /auth close 1006 false', 'page: done']);
  check.expectSteps(events, [
    'start /chat', 'headers /chat', 'sent /chat', 'response /chat', 'finish /chat net::ERR_WS_UPGRADE',
    'start /blocked', 'failure /blocked net::ERR_BLOCKED_BY_CLIENT',
    'start /auth', 'headers /auth', 'sent /auth', 'response /auth', 'failure /auth net::ERR_FAILED']);
  check.expect(JSON.stringify(upgrades) === '[{"url":"/chat","xws":"1"},{"url":"/auth","xws":"1"}]',
               `upgrades ${JSON.stringify(upgrades)}`);
  check.expect(seen['/chat'].response.httpStatus === 101 && seen['/auth'].response.httpStatus === 401,
               'the handshake responses');
  check.expect(seen['/chat'].start.page === page, 'the page of a handshake');
  server.close();
  check.pass();
});
