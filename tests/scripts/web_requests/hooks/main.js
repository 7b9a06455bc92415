// The session's request hooks against a loopback server: the setters' filters and errors; a page whose
// scripts and fetches a start listener blocks and redirects, a headers listener rewrites (the server sees it)
// and a response listener rewrites (the page sees it, a redirect too); the events of each request in order with
// their details; a request whose listener never answers when its page goes; a listener that throws.
'use strict';

const http = require('http');
const { app, session, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('web_requests.hooks');

const uncaught = [];
process.on('uncaughtException', (error) => uncaught.push(error.message));

function throws(action, message, what) {
  try {
    action();
  } catch (error) {
    return check.expect(error instanceof TypeError && error.message === message,
                        `${what}: threw ${error && error.name}: ${error && error.message}`);
  }
  return check.fail(`${what}: did not throw`);
}

function setters(hooks) {
  const shape = 'The filter\'s "urls" must be an array of URL pattern strings';
  const listener = 'The listener must be a function or null';
  throws(() => hooks.interceptStart({ types: ['script'] }, () => {}), shape, 'a filter without urls');
  throws(() => hooks.interceptStart({ urls: 'x' }, () => {}), shape, 'urls as a string');
  throws(() => hooks.interceptStart({ urls: [5] }, () => {}), shape, 'urls holding a number');
  for (const type of ['bogus', 'Script', 'script ']) {
    throws(() => hooks.interceptStart({ urls: ['*://*/*'], types: [type] }, () => {}), `Invalid type ${type}`,
           `type ${JSON.stringify(type)}`);
  }
  hooks.interceptStart({ urls: [], types: 'x' }, () => {});
  hooks.interceptStart({ urls: [], types: [5] }, () => {});
  let finishCalls = 0;
  hooks.watchFinish(() => { finishCalls++; });
  throws(() => hooks.watchFinish({ urls: ['not a pattern'] }, null),
         'Invalid URL pattern not a pattern: The scheme is not followed by "://".', 'a text that is no pattern');
  throws(() => hooks.interceptStart({ urls: ['http://a*b/'] }, null),
         'Invalid URL pattern http://a*b/: A host may hold "*" only alone or as its first label.', 'a host wildcard');
  throws(() => hooks.interceptStart(), listener, 'no listener');
  throws(() => hooks.interceptStart(undefined), listener, 'undefined');
  throws(() => hooks.interceptStart({ urls: [] }), listener, 'a filter without listener');
  throws(() => hooks.interceptStart({ urls: [] }, 5), listener, 'a number as listener');
  hooks.interceptStart(null);
  try {
    hooks.interceptStart.call({}, null);
    check.fail('another receiver was taken');
  } catch (error) {
    check.expect(/Illegal invocation/.test(error.message), `another receiver: ${error}`);
  }
  return () => finishCalls;
}

const served = [];
const server = http.createServer((request, response) => {
  let body = '';
  request.on('data', (chunk) => { body += chunk; });
  request.on('end', () => {
    served.push(request.url);
    const path = request.url;
    const script = (text) => {
      response.writeHead(200, { 'content-type': 'text/javascript' });
      response.end(text);
    };
    if (path === '/index.html') {
      response.writeHead(200, { 'content-type': 'text/html', 'x-multi': ['1', '2'] });
      response.end(`<!doctype html><title>hooks</title>
<script src="/ads.js"></script><script src="/old.js"></script><script src="/app.js"></script>`);
    } else if (path === '/ads.js') {
      script('console.log("page: ads ran")');
    } else if (path === '/old.js') {
      script('console.log("page: old ran")');
    } else if (path === '/new.js') {
      script('console.log("page: new ran")');
    } else if (path === '/app.js') {
      script(`(async () => {
  const echo = await (await fetch('/echo', { headers: { 'x-drop': 'gone', 'x-keep': 'kept' } })).json();
  console.log('page: echo ' + JSON.stringify(echo));
  const added = await fetch('/added');
  console.log('page: added ' + added.headers.get('x-added') + ' ' + (await added.text()));
  const moved = await fetch('/moved');
  console.log('page: moved ' + moved.url + ' ' + moved.status + ' ' + (await moved.text()));
  const posted = await fetch('/post', { method: 'POST', body: 'p=1' });
  console.log('page: post ' + (await posted.text()));
  console.log('page: done');
})();`);
    } else if (path === '/echo') {
      response.writeHead(200, { 'content-type': 'application/json' });
      response.end(JSON.stringify({ token: request.headers['x-token'] || null, drop: request.headers['x-drop'] || null,
                                    keep: request.headers['x-keep'] || null }));
    } else if (path === '/added') {
      response.end('added body');
    } else if (path === '/moved') {
      response.end('original body');
    } else if (path === '/target') {
      response.end('target body');
    } else if (path === '/post') {
      response.end(`posted ${body}`);
    } else if (path === '/hang') {
      response.end('never asked');
    } else {
      response.writeHead(404);
      response.end();
    }
  });
});

function loadPage(page, url, last) {
  const messages = [];
  return new Promise((resolve) => {
    page.on('console-message', (event, level, message) => {
      if (!message.startsWith('page: ')) return;  // the engine's own reports of failed loads
      messages.push(message);
      if (message === last) resolve(messages);
    });
    page._loadURL(url, {});
  });
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const hooks = session.sessionForPartition('').requestHooks;
  check.expect(hooks === session.sessionForPartition('').requestHooks, 'requestHooks is one object');
  const finishCalls = setters(hooks);

  // A page made while there is no listener takes no ids; a listener added later sees its next request.
  hooks.watchFinish(null);
  const page = check.keep(new webContents.WebContents({}));
  const events = [];
  const details = {};
  const note = (name) => (entry) => {
    events.push(`${name} ${entry.requestNumber} ${new URL(entry.href).pathname}`);
    (details[new URL(entry.href).pathname] ||= {})[name] = entry;
  };
  hooks.interceptStart((entry, answer) => {
    note('start')(entry);
    const path = new URL(entry.href).pathname;
    if (path === '/ads.js') return answer({ block: true, redirectURL: `${origin}/new.js` });
    if (path === '/old.js') return answer({ redirectURL: `${origin}/new.js` });
    if (path === '/app.js') return answer({ redirectURL: 'not a url' });
    answer({});
    try {
      answer({ block: true });
      check.fail('a second answer was taken');
    } catch (error) {
      check.expect(error.message === 'One-time function was called more than once', `a second answer: ${error}`);
    }
  });
  hooks.interceptHeaders((entry, answer) => {
    note('headers')(entry);
    if (new URL(entry.href).pathname !== '/echo') return answer();
    const headers = { ...entry.requestHeaders, 'x-token': '7' };
    delete headers['x-drop'];
    answer({ requestHeaders: headers });
  });
  hooks.interceptResponse((entry, answer) => {
    note('response')(entry);
    const path = new URL(entry.href).pathname;
    if (path === '/added') return answer({ responseHeaders: { ...entry.responseHeaders, 'x-added': 'yes' } });
    if (path === '/moved') {
      return answer({ statusLine: 'HTTP/1.1 302 Found', responseHeaders: { location: ['/target'] } });
    }
    answer(5);
  });
  hooks.watchHeadersSent(note('sent'));
  hooks.watchRedirect(note('redirect'));
  hooks.watchResponseBegin(note('begin'));
  hooks.watchFinish(note('finish'));
  hooks.watchFailure(note('failure'));

  const before = Date.now();
  const messages = await loadPage(page, `${origin}/index.html`, 'page: done');
  check.expect(finishCalls() === 0, 'a replaced finish listener was called');
  check.expectSteps(messages, [
    'page: new ran', 'page: echo {"token":"7","drop":null,"keep":"kept"}', 'page: added yes added body',
    `page: moved ${origin}/target 200 target body`, 'page: post posted p=1', 'page: done']);
  check.expectSteps(served, ['/index.html', '/new.js', '/app.js', '/echo', '/added', '/moved', '/target', '/post']);

  const full = (id, path) => ['start', 'headers', 'sent', 'response', 'begin', 'finish'].map((e) => `${e} ${id} ${path}`);
  check.expectSteps(events, [
    ...full(1, '/index.html'),
    'start 2 /ads.js', 'failure 2 /ads.js',
    'start 3 /old.js', 'redirect 3 /old.js', 'start 3 /new.js', 'headers 3 /new.js', 'sent 3 /new.js',
    'response 3 /new.js', 'begin 3 /new.js', 'finish 3 /new.js',
    ...full(4, '/app.js'),
    ...full(5, '/echo'),
    ...full(6, '/added'),
    'start 7 /moved', 'headers 7 /moved', 'sent 7 /moved', 'response 7 /moved', 'redirect 7 /moved',
    ...full(7, '/target'),
    ...full(8, '/post'),
  ]);

  const index = details['/index.html'];
  check.expect(index.start.loadCategory === 'mainFrame' && details['/app.js'].start.loadCategory === 'script' &&
               details['/echo'].start.loadCategory === 'fetch', 'load categories');
  check.expect(index.start.verb === 'GET' && index.start.href === `${origin}/index.html` &&
               index.start.redirectURL === '' && index.start.referrer === '', 'the start details');
  check.expect(Math.abs(index.start.eventTime - before) < 1000 && index.start.eventTime >= before - 1,
               `eventTime ${index.start.eventTime} against ${before}`);
  const response = index.response;
  check.expect(response.statusLine === 'HTTP/1.1 200 OK' && response.httpStatus === 200 && response.cached === false,
               `status ${response.statusLine} ${response.httpStatus} ${response.cached}`);
  check.expect(JSON.stringify(response.responseHeaders['x-multi']) === '["1","2"]',
               `x-multi ${JSON.stringify(response.responseHeaders)}`);
  check.expect(typeof response.peerAddress === 'string' && response.peerAddress.startsWith('127.0.0.1'),
               `peerAddress ${response.peerAddress}`);
  check.expect(!('statusLine' in index.start) && !('peerAddress' in index.start), 'a start with response fields');
  check.expect(index.start.page === page && index.start.pageId === page.id, 'page and pageId');
  check.expect(details['/ads.js'].failure.failure === 'net::ERR_BLOCKED_BY_CLIENT',
               `ads failure ${details['/ads.js'].failure.failure}`);
  check.expect(index.finish.failure === 'net::OK', `finish ${index.finish.failure}`);
  check.expect(details['/old.js'].redirect.redirectURL === `${origin}/new.js` &&
               details['/old.js'].redirect.httpStatus === 307 &&
               details['/old.js'].redirect.statusLine === 'HTTP/1.1 307 Internal Redirect', 'the 307');
  const sent = details['/echo'].sent.requestHeaders;
  check.expect(sent['x-keep'] === 'kept' && sent['x-token'] === '7' && !('x-drop' in sent),
               `headers sent ${JSON.stringify(sent)}`);
  const given = details['/echo'].headers.requestHeaders;
  check.expect(given['x-drop'] === 'gone' && given['x-keep'] === 'kept' && !('x-token' in given),
               `headers given ${JSON.stringify(given)}`);
  const body = details['/post'].start.bodyParts;
  check.expect(details['/post'].start.verb === 'POST' && Array.isArray(body) && body.length === 1 &&
               Buffer.from(body[0].bytes).toString() === 'p=1', `bodyParts ${JSON.stringify(body)}`);
  check.expect(!('bodyParts' in index.start), 'a GET with bodyParts');

  // A handler that overrides http answers before any listener: they never hear of it, nor does the server.
  events.length = 0;
  const handlers = session.sessionForPartition('').schemeHandlers;
  handlers.overrideScheme('http', (request, answer) => answer({
    mediaType: 'text/html', data: '<script>console.log("page: from the handler " + location.pathname)</script>' }));
  const overridden = check.keep(new webContents.WebContents({}));
  const handled = await loadPage(overridden, `${origin}/overridden.html`, 'page: from the handler /overridden.html');
  check.expect(handled.length === 1, `the overridden page said ${JSON.stringify(handled)}`);
  handlers.stopOverridingScheme('http');
  check.expectSteps(events, []);
  check.expect(!served.includes('/overridden.html'), 'the server saw an overridden load');

  // A start listener that never answers: the page goes, the request fails with net::ERR_ABORTED and no finish.
  events.length = 0;
  let lateAnswer = null;
  hooks.interceptStart((entry, answer) => {
    note('start')(entry);
    if (new URL(entry.href).pathname === '/hang') lateAnswer = answer;
    else answer({});
  });
  hooks.interceptHeaders(null);
  hooks.interceptResponse(null);
  hooks.watchHeadersSent(null);
  hooks.watchRedirect(null);
  hooks.watchResponseBegin(null);
  const hanging = check.keep(new webContents.WebContents({}));
  const failed = new Promise((resolve) => hooks.watchFailure((entry) => {
    note('failure')(entry);
    resolve(entry);
  }));
  hanging._loadURL(`${origin}/hang`, {});
  while (!lateAnswer) await new Promise((resolve) => setTimeout(resolve, 10));
  hanging._loadURL('about:blank', {});
  const failure = await failed;
  check.expect(failure.failure === 'net::ERR_ABORTED', `a page that went: ${failure.failure}`);
  lateAnswer({ block: true });
  await new Promise((resolve) => setTimeout(resolve, 50));
  check.expectSteps(events, ['start 9 /hang', 'failure 9 /hang']);
  check.expect(!served.includes('/hang'), 'the server saw a request that never left');

  // A listener that throws fails its request with net::ERR_FAILED; the exception is reported as uncaught.
  events.length = 0;
  hooks.interceptStart(() => { throw new Error('listener failed on purpose'); });
  const thrown = new Promise((resolve) => hooks.watchFailure(resolve));
  hanging._loadURL(`${origin}/hang`, {});
  const thrownFailure = await thrown;
  check.expect(thrownFailure.failure === 'net::ERR_FAILED', `a throwing listener: ${thrownFailure.failure}`);
  check.expectSteps(uncaught, ['listener failed on purpose']);

  // Cleared listeners: requests go past without ids.
  for (const setter of ['interceptStart', 'watchFinish', 'watchFailure']) hooks[setter](null);
  server.close();
  check.pass();
});
