// The net module's requests against loopback servers: the option errors, the events of a response and their
// order, redirects (followed, restarted on a custom scheme, refused towards a file, aborted), byte and chunked
// bodies, back-pressure both ways, and Basic and Digest challenges answered on the request.
'use strict';

const crypto = require('crypto');
const { app, net, session } = require('kestrane');
const check = require('../../browser_road/support/check')('network.requests');
const { startHttpServer, protectedRoute, collect } = require('../support/servers');

const MiB = 1024 * 1024;

function throws(make, type, message, what) {
  try {
    make();
    check.fail(`${what} did not throw`);
  } catch (error) {
    check.expect(error instanceof type && (message === null || error.message === message),
                 `${what} threw ${error}`);
  }
}

async function checkOptions(server) {
  throws(() => net.makeHttpRequest(), TypeError, null, 'no options');
  throws(() => net.makeHttpRequest(5), TypeError, null, 'a number');
  throws(() => net.makeHttpRequest({}), TypeError, 'Invalid URL', 'no href');
  throws(() => net.makeHttpRequest({ href: 'not a url' }), TypeError, 'Invalid URL', 'a bad href');
  throws(() => net.makeHttpRequest({ href: server.url('/bad-header'), addedHeaders: { 'bad name': 'x' } }),
         TypeError, 'Invalid request header: bad name', 'a bad header name');
  // A value that is no text leaves the option out as a whole.
  const result = await collect(net.makeHttpRequest({ href: server.url('/echo'),
    addedHeaders: { a: 1, b: 'two' } }));
  check.expect(result.events.join() === 'headers-arrived,finished', `the echo gave ${result.events}`);
  const seen = server.seen.filter((request) => request.url !== '/echo');
  check.expect(seen.length === 0, `the server saw ${JSON.stringify(seen.map((r) => r.url))}`);
  const echo = server.seen.find((request) => request.url === '/echo');
  check.expect(echo && !('a' in echo.headers) && !('b' in echo.headers), 'addedHeaders {a: 1} was not ignored');
  // The profile's context sends the application's user agent and the language of its locale.
  check.expect(echo.headers['user-agent'] === app.userAgentFallback &&
               echo.headers['accept-language'] === app.getLocale(),
               `the context sent ${echo.headers['user-agent']}, ${echo.headers['accept-language']}`);
  // Headers go out as given, in order.
  await collect(net.makeHttpRequest({ href: server.url('/echo?ordered'),
    addedHeaders: { 'X-First': '1', 'x-second': 'two words' } }));
  const ordered = server.seen[server.seen.length - 1].rawHeaders;
  const first = ordered.indexOf('X-First');
  check.expect(first >= 0 && ordered[first + 2] === 'x-second' && ordered[first + 3] === 'two words',
               `the headers went as ${JSON.stringify(ordered)}`);
}

async function checkNotFound(server) {
  const result = await collect(net.makeHttpRequest({ href: server.url('/missing') }));
  check.expectSteps(result.events, ['headers-arrived', 'data', 'finished']);
  const head = result.head;
  check.expect(result.finalUrl === server.url('/missing'), `the final URL was ${result.finalUrl}`);
  check.expect(head.httpStatus === 404 && head.statusMessage === 'Not Found', `the status was ${head.httpStatus}`);
  check.expect(head.httpVersion.major === 1 && head.httpVersion.minor === 1, 'the version was not 1.1');
  check.expect(head.mimeType === 'text/plain', `the MIME type was ${head.mimeType}`);
  check.expect(JSON.stringify(head.httpFields['x-case']) === '["Kept"]', 'httpFields are not lower-cased lists');
  const names = head.rawHeaders.map((line) => line.lineName);
  check.expect(names[0] === 'X-Case' && names[1] === 'Content-Type',
               `raw headers came as ${JSON.stringify(names)}`);
  check.expect(result.body.toString() === 'no such thing', `the body was ${result.body}`);
}

async function checkRedirects(server) {
  const followed = await collect(net.makeHttpRequest({ href: server.url('/redirect?to=/target') }));
  check.expectSteps(followed.events, ['redirected', 'headers-arrived', 'data', 'finished']);
  check.expect(followed.redirect.statusCode === 302 && followed.redirect.newMethod === 'GET' &&
               followed.redirect.newUrl === server.url('/target'), `the redirect was ${JSON.stringify(followed.redirect)}`);
  check.expect(followed.finalUrl === server.url('/target') && followed.body.toString() === 'the target',
               'the target did not answer');

  // To a served scheme: the request starts again there.
  let served = null;
  session.sessionForPartition('').schemeHandlers.serveSchemeWithText('app', (request, answer) => {
    served = request.url;
    answer('from the handler');
  });
  const custom = await collect(net.makeHttpRequest({ href: server.url('/redirect?to=app://host/x') }));
  check.expect(served === 'app://host/x' && custom.body.toString() === 'from the handler',
               `the custom scheme heard ${served}, gave ${custom.events}`);

  // To a file: refused, nothing read.
  const file = await collect(net.makeHttpRequest({ href: server.url('/redirect?to=file:///etc/hostname') }));
  check.expectSteps(file.events, ['redirected', 'failure']);
  check.expect(file.error === 'net::ERR_UNSAFE_REDIRECT', `the file redirect failed with ${file.error}`);

  // abort() in the listener: nothing follows, the target is never asked.
  const request = net.makeHttpRequest({ href: server.url('/redirect?to=/never') });
  const events = [];
  for (const name of ['headers-arrived', 'data', 'finished', 'failure']) request.on(name, () => events.push(name));
  await new Promise((resolve) => request.on('redirected', () => {
    request.abort();
    resolve();
  }));
  await collect(net.makeHttpRequest({ href: server.url('/echo?after-abort') }));
  check.expect(events.length === 0, `after abort came ${events}`);
  check.expect(!server.seen.some((seen) => seen.url === '/never'), 'the server saw the aborted target');
}

async function checkBodies(server) {
  const bytes = Buffer.from('a buffer body \u00e9');
  const posted = await collect(net.makeHttpRequest({ href: server.url('/echo'), verb: 'POST', body: bytes }));
  check.expect(posted.body.equals(bytes), `the Buffer POST echoed ${posted.body}`);

  const chunked = await collect(net.makeHttpRequest({ href: server.url('/echo'), verb: 'POST',
    body: async (upload) => {
      await upload.push(Buffer.from('ab'));
      await upload.push(new Uint8Array(Buffer.from('xcdy')).subarray(1, 3));
      upload.close();
      upload.close();
    } }));
  const last = server.seen[server.seen.length - 1];
  check.expect(chunked.body.toString() === 'abcd' && last.headers['transfer-encoding'] === 'chunked',
               `the chunked body was ${chunked.body} (${last.headers['transfer-encoding']})`);

  let second = null;
  const overlapping = await collect(net.makeHttpRequest({ href: server.url('/echo'), verb: 'POST',
    body: async (upload) => {
      const first = upload.push(Buffer.from('one'));
      second = await upload.push(Buffer.from('two')).then(() => 'resolved', (error) => error.message);
      await first;
      upload.close();
    } }));
  check.expect(second === 'The chunk before has not gone into the upload yet' &&
               overlapping.body.toString() === 'one', `overlapping pushes gave ${second}, ${overlapping.body}`);

  let afterClose = null;
  const empty = await collect(net.makeHttpRequest({ href: server.url('/echo'), verb: 'POST',
    body: async (upload) => {
      upload.close();
      afterClose = await upload.push(Buffer.from('late')).then(() => 'resolved', (error) => error.message);
    } }));
  check.expect(empty.body.length === 0 && empty.events.join() === 'headers-arrived,finished',
               `close before a push gave ${empty.events} ${empty.body.length}`);
  check.expect(afterClose === 'The upload is not being read: it has ended or not started',
               `a push after close gave ${afterClose}`);
  let notAView = null;
  await collect(net.makeHttpRequest({ href: server.url('/echo'), verb: 'POST', body: async (upload) => {
    notAView = await upload.push('text').then(() => 'resolved', (error) => error.message);
    upload.close();
  } }));
  check.expect(notAView === 'push() takes a Buffer, a typed array or a DataView', `a text push gave ${notAView}`);
}

// The server reads nothing for a second: awaited pushes stop with what the buffers hold.
async function checkUploadBackPressure(server) {
  const total = 64 * MiB;
  const chunk = Buffer.alloc(64 * 1024, 7);
  let pushed = 0;
  let pushedAtOneSecond = -1;
  server.holdReading = (request) => setTimeout(() => {
    pushedAtOneSecond = pushed;
    request.resume();
  }, 1000);
  const statuses = [];
  const request = net.makeHttpRequest({ href: server.url('/count'), verb: 'POST', body: async (upload) => {
    while (pushed < total) {
      await upload.push(chunk);
      pushed += chunk.length;
    }
    upload.close();
  } });
  request.on('upload-status', (event, position) => statuses.push(position));
  const result = await collect(request);
  check.expect(pushedAtOneSecond >= 0 && pushedAtOneSecond < 24 * MiB,
               `${pushedAtOneSecond} bytes were in flight while the server did not read`);
  check.expect(result.body.toString() === `${total} ${crypto.createHash('sha256').update(
    Buffer.alloc(total, 7)).digest('hex')}`, `the server counted ${result.body}`);
  check.expect(statuses[statuses.length - 1] === total, `upload-status ended at ${statuses[statuses.length - 1]}`);
}

// A 64 MiB body whose first chunk waits a second before it resumes: the server is held back meanwhile.
async function checkDownloadBackPressure(server) {
  const request = net.makeHttpRequest({ href: server.url('/big') });
  const hash = crypto.createHash('sha256');
  let statuses = 0;
  let lastStatus = 0;
  let first = true;
  let writtenAtOneSecond = -1;
  let secondResume = null;
  await new Promise((resolve) => {
    request.on('download-status', (event, received) => {
      statuses++;
      lastStatus = received;
    });
    request.on('data', (event, chunk, resume) => {
      hash.update(chunk);
      if (!first) return resume();
      first = false;
      setTimeout(() => {
        writtenAtOneSecond = server.bigWritten;
        resume();
        try {
          resume();
        } catch (error) {
          secondResume = error.message;
        }
      }, 1000);
    });
    request.on('finished', resolve);
    request.on('failure', (event, error) => {
      check.fail(`the big body failed with ${error}`);
      resolve();
    });
  });
  check.expect(writtenAtOneSecond > 0 && writtenAtOneSecond < 24 * MiB,
               `the server had written ${writtenAtOneSecond} bytes while the script did not resume`);
  check.expect(hash.digest('hex') === server.bigHash, 'the big body arrived changed');
  check.expect(secondResume === 'One-time function was called more than once', `a second resume gave ${secondResume}`);
  check.expect(lastStatus === 64 * MiB && statuses > 1, `download-status ended at ${lastStatus}`);
}

function challenge(request) {
  return new Promise((resolve) => request.on('authenticate', (event, info, answer) => resolve({ info, answer })));
}

async function checkAuthentication(server) {
  for (const scheme of ['basic', 'digest']) {
    const request = net.makeHttpRequest({ href: server.url(`/${scheme}`) });
    const done = collect(request);
    const { info, answer } = await challenge(request);
    check.expect(info.isProxy === false && info.scheme === scheme && info.host === '127.0.0.1' &&
                 info.port === server.port && info.realm === `${scheme} realm`,
                 `the ${scheme} challenge was ${JSON.stringify(info)}`);
    answer('ada', 'pa55');
    try {
      answer('ada', 'pa55');
      check.fail('an answer ran twice');
    } catch (error) {
      check.expect(error.message === 'One-time function was called more than once', `a second answer: ${error}`);
    }
    const result = await done;
    check.expect(result.head.httpStatus === 200 && result.body.toString() === `${scheme} secret`,
                 `${scheme} answered ${result.head.httpStatus}`);
  }
  // A wrong password is asked about again; no credentials deliver the 401. (A realm of its own: the context
  // remembers the credentials it saw accepted.)
  const request = net.makeHttpRequest({ href: server.url('/again') });
  const done = collect(request);
  const asked = [];
  request.on('authenticate', (event, info, answer) => {
    asked.push(info.realm);
    if (asked.length === 1) answer('ada', 'wrong'); else answer();
  });
  const refused = await done;
  check.expect(asked.length === 2 && refused.head.httpStatus === 401 && refused.body.toString() === 'who are you?',
               `a wrong password gave ${asked.length} questions and ${refused.head && refused.head.httpStatus}`);
  // Nobody listens: the 401 at once.
  const unheard = await collect(net.makeHttpRequest({ href: server.url('/unheard') }));
  check.expect(unheard.head.httpStatus === 401, `an unheard challenge gave ${unheard.head.httpStatus}`);
}

app.whenReady().then(async () => {
  const big = crypto.randomBytes(64 * MiB);
  let server = null;
  server = await startHttpServer({
    '/missing': (request, response) => {
      response.writeHead(404, [['X-Case', 'Kept'], ['Content-Type', 'text/plain']]);
      response.end('no such thing');
    },
    '/echo': (request, response) => {
      const parts = [];
      request.on('data', (part) => parts.push(part));
      request.on('end', () => {
        response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        response.end(Buffer.concat(parts));
      });
    },
    '/count': (request, response) => {
      request.pause();
      const hash = crypto.createHash('sha256');
      let count = 0;
      request.on('data', (part) => { count += part.length; hash.update(part); });
      request.on('end', () => response.end(`${count} ${hash.digest('hex')}`));
      server.holdReading(request);
    },
    '/redirect': (request, response) => {
      response.writeHead(302, { Location: new URL(request.url, 'http://x').searchParams.get('to') });
      response.end();
    },
    '/target': (request, response) => response.end('the target'),
    '/never': (request, response) => response.end('never'),
    '/big': (request, response) => {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': big.length });
      server.bigWritten = 0;
      let offset = 0;
      const step = 64 * 1024;
      const write = () => {
        while (offset < big.length) {
          const part = big.subarray(offset, offset + step);
          offset += part.length;
          server.bigWritten = offset;
          if (!response.write(part)) return response.once('drain', write);
        }
        response.end();
      };
      write();
    },
    '/basic': protectedRoute('basic', 'basic realm', 'ada', 'pa55', 'basic secret'),
    '/digest': protectedRoute('digest', 'digest realm', 'ada', 'pa55', 'digest secret'),
    '/again': protectedRoute('basic', 'again realm', 'ada', 'pa55', 'basic secret'),
    '/unheard': protectedRoute('digest', 'unheard realm', 'ada', 'pa55', 'digest secret'),
  });
  server.bigHash = crypto.createHash('sha256').update(big).digest('hex');
  await checkOptions(server);
  await checkNotFound(server);
  await checkRedirects(server);
  await checkBodies(server);
  await checkUploadBackPressure(server);
  await checkDownloadBackPressure(server);
  await checkAuthentication(server);
  check.pass();
}).catch((error) => check.fail(error.stack));
