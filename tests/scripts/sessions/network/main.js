// A session's network members: host lookups through the profile's context and its host cache, loads of a
// mapped name, simulated conditions (latency, offline) under the session's own token, the user agent and
// languages on the wire, and the recorded early connections and integrated-authentication servers.
'use strict';

const http = require('http');
const { app, session, testControls, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('sessions_network');

let seen = [];
const server = http.createServer((request, response) => {
  seen.push({ url: request.url, agent: request.headers['user-agent'], languages: request.headers['accept-language'] });
  response.end('<title>served</title>');
});

function load(page, url) {
  return new Promise((resolve) => {
    page.once('did-finish-load', () => resolve(0));
    page.once('did-fail-load', (event, code) => resolve(code));
    page._loadURL(url, {});
  });
}

function throws(action) {
  try {
    action();
  } catch (error) {
    return error;
  }
  return null;
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  const net = session.sessionForPartition('network');
  const other = session.sessionForPartition('network-other');
  testControls.mapHost('shop.test', ['127.0.0.1']);

  const found = await net.lookUpHost('shop.test');
  check.expect(JSON.stringify(found) === '{"endpointList":[{"address":"127.0.0.1","family":"ipv4"}]}',
               `lookUpHost: ${JSON.stringify(found)}`);
  const missing = await net.lookUpHost('nothing.invalid').catch((error) => error);
  check.expect(missing instanceof Error && missing.message === 'net::ERR_NAME_NOT_RESOLVED', `nothing.invalid: ${missing}`);
  const page = check.keep(new webContents.WebContents({ partition: 'network' }));
  check.expect(await load(page, `http://shop.test:${port}/first`) === 0, 'a page of the mapped name');

  // The profile's cache keeps the first answer until it is emptied; a lookup that refuses the cache does not.
  testControls.mapHost('shop.test', ['127.0.0.2']);
  const kept = await net.lookUpHost('shop.test');
  check.expect(kept.endpointList[0].address === '127.0.0.1', `a remapped name: ${JSON.stringify(kept)}`);
  const fresh = await net.lookUpHost('shop.test', { cacheUsage: 'disallowed' });
  check.expect(fresh.endpointList[0].address === '127.0.0.2', `cacheUsage disallowed: ${JSON.stringify(fresh)}`);
  await net.emptyHostCache();
  testControls.mapHost('shop.test', ['127.0.0.1']);
  await net.emptyHostCache();
  check.expect((await net.lookUpHost('shop.test')).endpointList[0].address === '127.0.0.1', 'after emptyHostCache');

  // Conditions hold for this session only.
  net.startNetworkThrottling({ addedLatency: 400 });
  const started = Date.now();
  check.expect(await load(page, `http://shop.test:${port}/slow`) === 0, 'a load with latency');
  check.expect(Date.now() - started >= 400, `a load with 400 ms added took ${Date.now() - started} ms`);
  net.startNetworkThrottling({ disconnected: true });
  check.expect(await load(page, `http://shop.test:${port}/offline`) === -106, 'offline fails with -106');
  const elsewhere = check.keep(new webContents.WebContents({ partition: 'network-other' }));
  check.expect(await load(elsewhere, `http://shop.test:${port}/other`) === 0, "another session's loads go on");
  let record = testControls.networkContextRecord(net);
  check.expect(record.throttling.offline === true && record.throttling.latencyMicroseconds === 0,
               `record ${JSON.stringify(record.throttling)}`);
  net.stopNetworkThrottling();
  check.expect(await load(page, `http://shop.test:${port}/again`) === 0, 'stopNetworkThrottling restores loads');
  net.startNetworkThrottling({ addedLatency: 1.5 });
  check.expect(testControls.networkContextRecord(net).throttling.latencyMicroseconds === 1500, 'addedLatency 1.5');
  net.startNetworkThrottling({});
  check.expect(testControls.networkContextRecord(net).throttling.latencyMicroseconds === 0, 'an empty record');

  // The user agent and languages on the wire.
  seen = [];
  net.changeUserAgent('Kestrane-Test/1', 'fr,de');
  check.expect(await load(page, `http://shop.test:${port}/agent`) === 0, 'a load with the new agent');
  check.expect(seen.length === 1 && seen[0].agent === 'Kestrane-Test/1' && seen[0].languages === 'fr,de;q=0.9',
               `headers ${JSON.stringify(seen)}`);

  // Early connections are recorded; their refusals throw.
  for (const [options, what] of [[{ target: 'https://a.test/', socketCount: 0 }, 'socketCount 0'],
                                 [{ target: 'https://a.test/', socketCount: 7 }, 'socketCount 7'],
                                 [{}, 'no target'], [{ target: 'not a url' }, 'a bad target']]) {
    const error = throws(() => net.openSocketsAhead(options));
    check.expect(error instanceof Error, `${what}: ${error}`);
  }
  net.openSocketsAhead({ target: 'https://a.test/' });
  net.openSocketsAhead({ target: 'https://b.test/', socketCount: 6 });
  record = testControls.networkContextRecord(net);
  check.expect(record.preconnects.map(({ url, socketCount }) => `${url} ${socketCount}`).join(', ') ===
               'https://a.test/ 1, https://b.test/ 6', `preconnects ${JSON.stringify(record.preconnects)}`);
  other.setIntegratedAuthServers('*.corp.test');
  check.expect(testControls.networkContextRecord(net).authServers.serverAllowlist === '*.corp.test',
               'integrated-auth servers are process-wide');
  await net.emptyAuthCache();
  server.close();
  check.pass();
});
