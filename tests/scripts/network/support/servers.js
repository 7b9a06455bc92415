// Loopback servers of the network tests: an HTTP server with named routes that records what it saw, Basic and
// Digest challenges, a forwarding proxy (absolute-URI requests and CONNECT tunnels, optionally asking 407 first)
// and a TLS server whose CA and leaf openssl makes at test time.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const net = require('net');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

// An HTTP server whose `routes` map a path to a handler (request, response); every request is recorded as
// {method, url, headers, rawHeaders} in `seen`.
async function startHttpServer(routes) {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push({ method: request.method, url: request.url, headers: request.headers, rawHeaders: request.rawHeaders });
    const route = routes[request.url.split('?')[0]];
    if (route) return route(request, response);
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('no such route');
  });
  const port = await listen(server);
  return { server, port, seen, url: (p) => `http://127.0.0.1:${port}${p}` };
}

function md5(text) { return crypto.createHash('md5').update(text).digest('hex'); }

// A route that answers 200 `body` to `user`/`password` and 401 with a challenge of `scheme` otherwise.
function protectedRoute(scheme, realm, user, password, body) {
  const nonce = crypto.randomBytes(8).toString('hex');
  return (request, response) => {
    const given = request.headers.authorization || '';
    let accepted = false;
    if (scheme === 'basic' && given.startsWith('Basic ')) {
      accepted = Buffer.from(given.slice(6), 'base64').toString() === `${user}:${password}`;
    } else if (scheme === 'digest' && given.startsWith('Digest ')) {
      const fields = {};
      for (const match of given.slice(7).matchAll(/(\w+)=(?:"([^"]*)"|([^,\s]*))/g)) {
        fields[match[1]] = match[2] !== undefined ? match[2] : match[3];
      }
      const ha1 = md5(`${user}:${realm}:${password}`);
      const ha2 = md5(`${request.method}:${fields.uri}`);
      const expected = fields.qop ?
        md5(`${ha1}:${fields.nonce}:${fields.nc}:${fields.cnonce}:${fields.qop}:${ha2}`) :
        md5(`${ha1}:${fields.nonce}:${ha2}`);
      accepted = fields.username === user && fields.nonce === nonce && fields.response === expected;
    }
    if (accepted) {
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      return response.end(body);
    }
    const challenge = scheme === 'basic' ? `Basic realm="${realm}"` :
      `Digest realm="${realm}", qop="auth", nonce="${nonce}", algorithm=MD5`;
    response.writeHead(401, { 'WWW-Authenticate': challenge, 'Content-Type': 'text/plain' });
    response.end('who are you?');
  };
}

// A forwarding proxy: absolute-URI requests are sent on to their origin, CONNECT opens a tunnel. With
// `auth` ({user, password}) it first answers 407 to anything without those credentials. `seen` records
// {method, url} of every request it took.
async function startProxy(options = {}) {
  const seen = [];
  const authorized = (request) => {
    if (!options.auth) return true;
    const given = request.headers['proxy-authorization'] || '';
    return given === 'Basic ' + Buffer.from(`${options.auth.user}:${options.auth.password}`).toString('base64');
  };
  const server = http.createServer((request, response) => {
    seen.push({ method: request.method, url: request.url });
    if (!authorized(request)) {
      response.writeHead(407, { 'Proxy-Authenticate': 'Basic realm="proxy"', 'Content-Type': 'text/plain' });
      return response.end('proxy says who are you?');
    }
    if (options.answer) return options.answer(request, response);
    const target = new URL(request.url);
    const forwarded = http.request({ host: '127.0.0.1', port: target.port || 80, path: target.pathname + target.search,
      method: request.method, headers: request.headers }, (answer) => {
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    });
    forwarded.on('error', () => { response.writeHead(502); response.end(); });
    request.pipe(forwarded);
  });
  server.on('connect', (request, socket, head) => {
    seen.push({ method: 'CONNECT', url: request.url });
    if (!authorized(request)) {
      socket.end('HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm="proxy"\r\n' +
                 'Content-Length: 0\r\n\r\n');
      return;
    }
    const [host, port] = request.url.split(':');
    const upstream = net.connect(Number(port), host === 'localhost' ? '127.0.0.1' : host, () => {
      socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      upstream.write(head);
      upstream.pipe(socket);
      socket.pipe(upstream);
    });
    upstream.on('error', () => socket.destroy());
    socket.on('error', () => upstream.destroy());
  });
  const port = await listen(server);
  return { server, port, seen };
}

// A leaf for `names` (DNS names and IP addresses) of `authority` (an earlier result), else of a new test CA;
// openssl makes them in a folder of its own.
function makeCertificates(names, authority) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-tls-'));
  const file = (name) => path.join(folder, name);
  const run = (...args) => execFileSync('openssl', args, { stdio: 'pipe' });
  if (authority) {
    fs.writeFileSync(file('ca.key'), authority.caKey);
    fs.writeFileSync(file('ca.pem'), authority.ca);
  } else {
    run('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', file('ca.key'), '-out', file('ca.pem'),
        '-days', '2', '-subj', '/CN=Kestrane Test CA', '-addext', 'basicConstraints=critical,CA:TRUE',
        '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  }
  run('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', file('leaf.key'), '-out', file('leaf.csr'),
      '-subj', `/CN=${names[0]}`);
  const altNames = names.map((name) => (/^[\d.]+$/.test(name) ? `IP:${name}` : `DNS:${name}`)).join(',');
  fs.writeFileSync(file('leaf.ext'), `subjectAltName=${altNames}\nbasicConstraints=CA:FALSE\n` +
                   'keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n');
  run('x509', '-req', '-in', file('leaf.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'), '-CAcreateserial',
      '-out', file('leaf.pem'), '-days', '2', '-extfile', file('leaf.ext'));
  const result = { ca: fs.readFileSync(file('ca.pem')), cert: fs.readFileSync(file('leaf.pem')),
    key: fs.readFileSync(file('leaf.key')), caKey: fs.readFileSync(file('ca.key')) };
  fs.rmSync(folder, { recursive: true, force: true });
  return result;
}

// An HTTPS server with a leaf from makeCertificates; `seen` records the paths it was asked for.
async function startHttpsServer(certificates, body = 'secure hello') {
  const seen = [];
  const server = https.createServer({ cert: certificates.cert, key: certificates.key }, (request, response) => {
    seen.push(request.url);
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.end(body);
  });
  const port = await listen(server);
  return { server, port, seen };
}

// Resolves with {head, chunks, events, body} once the request ends; each "data" resumes at once.
function collect(request) {
  return new Promise((resolve) => {
    const result = { events: [], chunks: [], head: null, finalUrl: null, error: null };
    request.on('headers-arrived', (event, finalUrl, head) => {
      result.events.push('headers-arrived');
      result.finalUrl = finalUrl;
      result.head = head;
    });
    request.on('redirected', (event, redirect) => { result.events.push('redirected'); result.redirect = redirect; });
    request.on('data', (event, chunk, resume) => {
      if (result.events[result.events.length - 1] !== 'data') result.events.push('data');
      result.chunks.push(chunk);
      resume();
    });
    request.on('finished', () => {
      result.events.push('finished');
      result.body = Buffer.concat(result.chunks);
      resolve(result);
    });
    request.on('failure', (event, error) => {
      result.events.push('failure');
      result.error = error;
      resolve(result);
    });
  });
}

module.exports = { startHttpServer, protectedRoute, startProxy, makeCertificates, startHttpsServer, collect };
