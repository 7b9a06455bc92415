// Proxies from the settings to the wire: a session's settings and lookups (in call order, PAC-style text), a
// request for a name nobody resolves here going to the test proxy as an absolute-URI GET, https through
// CONNECT, a proxy's 407 asked about with isProxy, the app's system-context proxy, and a page's load.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
// The test's CA goes into the user's root store, in this run's own state folder.
const state = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-proxy-state-'));
process.env.XDG_STATE_HOME = state;

const { app, net, session, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('network.proxies');
const { startHttpServer, startProxy, startHttpsServer, makeCertificates, collect } = require('../support/servers');

app.whenReady().then(async () => {
  const origin = await startHttpServer({ '/page': (request, response) => {
    response.setHeader('Content-Type', 'text/html');
    response.end('<!DOCTYPE html><title>Proxied</title>');
  } });
  const proxy = await startProxy({ answer: (request, response) => {
    // Nothing resolves example.test here: the proxy answers it itself.
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.end(`proxy answered ${request.url}`);
  } });
  const work = session.sessionForPartition('proxied');
  await work.applyProxySettings({ serverRules: `127.0.0.1:${proxy.port}`, bypassList: 'localhost' });
  const order = [];
  const lookups = ['http://example.test/x', 'http://localhost/', 'https://secure.test/'].map(
    (url, index) => work.lookUpProxyForUrl(url).then((answer) => { order.push(index); return answer; }));
  const answers = await Promise.all(lookups);
  check.expect(answers[0] === `PROXY 127.0.0.1:${proxy.port}` && answers[1] === 'DIRECT' &&
               answers[2] === `PROXY 127.0.0.1:${proxy.port}`, `the lookups answered ${JSON.stringify(answers)}`);
  check.expect(order.join() === '0,1,2', `the lookups answered in the order ${order}`);

  const proxied = await collect(net.makeHttpRequest({ href: 'http://example.test/x', session: work }));
  check.expect(proxied.head && proxied.head.httpStatus === 200 &&
               proxied.body.toString() === 'proxy answered http://example.test/x',
               `the proxied request gave ${proxied.events} ${proxied.body}`);
  check.expect(proxy.seen.some((seen) => seen.method === 'GET' && seen.url === 'http://example.test/x'),
               `the proxy saw ${JSON.stringify(proxy.seen)}`);

  // A page's load goes through the profile's proxy too.
  const page = check.keep(new webContents.WebContents({ session: work }));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL('http://example.test/page', {});
  });
  check.expect(proxy.seen.some((seen) => seen.url === 'http://example.test/page'),
               `the page's load did not reach the proxy: ${JSON.stringify(proxy.seen)}`);

  // https through a tunnel, to a server of a CA the user's root store holds.
  const tunnel = await startProxy();
  const certificates = makeCertificates(['localhost']);
  const root = path.join(state, 'kestrane-win', 'certificates', 'Root');
  fs.mkdirSync(root, { recursive: true });
  const der = new crypto.X509Certificate(certificates.ca).raw;
  fs.writeFileSync(path.join(root, crypto.createHash('sha256').update(der).digest('hex') + '.pem'), certificates.ca);
  const secure = await startHttpsServer(certificates);
  await work.applyProxySettings({ serverRules: `127.0.0.1:${tunnel.port}` });
  const tunnelled = await collect(net.makeHttpRequest({ href: `https://localhost:${secure.port}/over`, session: work }));
  check.expect(tunnelled.body && tunnelled.body.toString() === 'secure hello',
               `the tunnelled request gave ${tunnelled.events} ${tunnelled.error}`);
  check.expect(tunnel.seen.length === 1 && tunnel.seen[0].method === 'CONNECT' &&
               tunnel.seen[0].url === `localhost:${secure.port}` && secure.seen[0] === '/over',
               `the tunnel saw ${JSON.stringify(tunnel.seen)}`);

  // A proxy that asks who is there.
  const guarded = await startProxy({ auth: { user: 'ada', password: 'pa55' } });
  await work.applyProxySettings({ serverRules: `127.0.0.1:${guarded.port}` });
  const request = net.makeHttpRequest({ href: origin.url('/page'), session: work });
  const done = collect(request);
  let asked = null;
  request.on('authenticate', (event, info, answer) => {
    asked = info;
    answer('ada', 'pa55');
  });
  const result = await done;
  check.expect(asked && asked.isProxy === true && asked.scheme === 'basic' && asked.host === '127.0.0.1' &&
               asked.port === guarded.port && asked.realm === 'proxy', `the proxy's challenge was ${JSON.stringify(asked)}`);
  check.expect(result.head.httpStatus === 200 && origin.seen.length === 1, `the guarded proxy gave ${result.head.httpStatus}`);

  // Direct, and a mode nobody knows.
  await work.applyProxySettings({ proxyMode: 'direct' });
  check.expect(await work.lookUpProxyForUrl('http://example.test/') === 'DIRECT', 'direct mode was not direct');
  const refused = await work.applyProxySettings({ proxyMode: 'sideways' }).then(() => 'resolved', (error) => error.message);
  check.expect(refused === 'Invalid mode, must be one of: direct, auto_detect, pac_script, fixed_servers, system.',
               `an unknown mode gave ${refused}`);
  check.expect(await work.lookUpProxyForUrl('http://example.test/') === 'DIRECT', 'a refused mode changed the settings');
  await work.applyProxySettings({ pacUrl: 'http://127.0.0.1:1/proxy.pac' });
  check.expect(await work.lookUpProxyForUrl('http://example.test/') === '', 'a PAC script answered');

  // The app's proxy: the system context.
  check.expect(await app.resolveProxy('http://example.test/') === 'DIRECT', 'the system context has a proxy');
  await app.setProxy({ proxyRules: `127.0.0.1:${proxy.port}` });
  check.expect(await app.resolveProxy('http://example.test/') === `PROXY 127.0.0.1:${proxy.port}`,
               'app.setProxy did not reach the system context');
  fs.rmSync(state, { recursive: true, force: true });
  check.pass();
}).catch((error) => check.fail(error.stack));
