// Pages load custom schemes that this script serves: a navigation to app://h/index.html, its src script, an
// iframe of a file packed in the application's archive, and the page's fetch() of every answer form (text,
// bytes, files, streams, another URL's body from a loopback server), with heads, redirects and failures. The
// schemes are declared privileged before the application is ready, and renderers get the declarations.
// Prints "protocols.pages: ok", or each failure and exits with 1.
'use strict';

const http = require('http');
const path = require('path');
const fs = require('fs');
const { Readable } = require('stream');
const { app, schemes, webContents, commandLine } = require('kestrane');

let failed = false;
function expect(condition, message) {
  if (!condition) {
    failed = true;
    console.error(`protocols.pages: FAILED: ${message}`);
  }
  return condition;
}
const kept = [];

// Declarations before ready: an empty one appends nothing; refused ones apply nothing.
schemes.grantSchemePrivileges([]);
expect(!commandLine.hasSwitch('privileged-standard'), 'an empty declaration appended a switch');
const refusals = [
  [[{ scheme: 5 }], 'grantSchemePrivileges takes an array of {scheme, privileges} declarations whose schemes are ' +
                      'lower-case URL schemes'],
  ['app', 'grantSchemePrivileges takes an array of {scheme, privileges} declarations whose schemes are lower-case ' +
              'URL schemes'],
  [[{ scheme: 'x,file', privileges: { standard: true } }], 'grantSchemePrivileges takes an array of {scheme, ' +
                                                              'privileges} declarations whose schemes are ' +
                                                              'lower-case URL schemes'],
  [[{ scheme: 'fine', privileges: { standard: true } }, { scheme: 'cached', privileges: { codeCache: true } }],
   'The codeCache privilege needs the standard privilege'],
];
for (const [declaration, message] of refusals) {
  try {
    schemes.grantSchemePrivileges(declaration);
    expect(false, `${JSON.stringify(declaration)} was accepted`);
  } catch (error) {
    expect(error.message === message, `${JSON.stringify(declaration)} threw ${error.message}`);
  }
}
expect(schemes.schemesMarkedStandard().length === 0 && !commandLine.hasSwitch('privileged-standard'),
       'a refused declaration applied something');
const fetchable = { standard: true, supportFetchAPI: true, corsEnabled: true };
const served = ['app', 'txt', 'bin', 'files', 'str', 'web'];
schemes.grantSchemePrivileges([
  ...served.map((scheme) => ({ scheme, privileges: fetchable })),
  { scheme: 'fetchonly', privileges: { standard: true, supportFetchAPI: true } },
  { scheme: 'plain' },
]);
schemes.grantSchemePrivileges([{ scheme: 'second', privileges: { standard: true } }]);
const standard = [...served, 'fetchonly', 'second'];
expect(JSON.stringify(schemes.schemesMarkedStandard()) === JSON.stringify(standard),
       `marked standard: ${JSON.stringify(schemes.schemesMarkedStandard())}`);
expect(commandLine.getSwitchValue('privileged-standard') === standard.join(','),
       `privileged-standard=${commandLine.getSwitchValue('privileged-standard')}`);
expect(commandLine.getSwitchValue('privileged-fetch') === [...served, 'fetchonly'].join(','),
       `privileged-fetch=${commandLine.getSwitchValue('privileged-fetch')}`);
expect(commandLine.getSwitchValue('privileged-cors') === served.join(','),
       `privileged-cors=${commandLine.getSwitchValue('privileged-cors')}`);

function redirect(scheme) {
  return { httpStatus: 302, httpFields: { location: `${scheme}://h/final` } };
}
const pathOf = (request) => new URL(request.url).pathname;

// The loopback server that fetch answers load from.
const server = http.createServer((request, response) => {
  let body = '';
  request.on('data', (chunk) => { body += chunk; });
  request.on('end', () => {
    if (request.url === '/hop') {
      response.writeHead(302, { location: '/page' });
      response.end();
    } else if (request.url === '/page') {
      response.end('server page');
    } else {
      response.end(JSON.stringify({ method: request.method, type: request.headers['content-type'] || null, body }));
    }
  });
});

let indexRequest = null;
let secondAnswer = null;
const slow = { stream: null, destroyed: 0, reads: 0 };

function install(handlers, port) {
  const origin = `http://127.0.0.1:${port}`;
  const pageTests = fs.readFileSync(path.join(__dirname, 'page_tests.js'), 'utf8');
  expect(handlers.serveScheme('app', (request, answer) => {
    switch (pathOf(request)) {
      case '/index.html':
        indexRequest = request;
        return answer({ mediaType: 'text/html', data: '<!doctype html><title>From app</title>' +
                        '<script src="app://h/a.js"></script><iframe src="files://h/frame.html"></iframe>' +
                        '<script src="app://h/tests.js"></script>' });
      case '/a.js': return answer(Buffer.from("console.log('page: a.js ran')"));
      case '/tests.js': return answer({ mediaType: 'text/javascript', data: pageTests });
      case '/text': return answer({ mediaType: 'text/plain', data: 'hi' });
      case '/json404':
        return answer({ httpStatus: 404, httpFields: { 'Content-Type': 'application/json' }, data: '{"a":1}' });
      case '/two': return answer({ httpFields: { 'x-two': ['a', 'b'] }, data: '2' });
      case '/post':
        return answer(JSON.stringify({
          method: request.method,
          uploadData: request.uploadData ?
            request.uploadData.map((element) => ({ type: element.type, bytes: element.bytes.toString() })) : null,
          xa: request.headers['x-a'] || null,
        }));
      case '/twice':
        answer('first');
        try {
          answer('second');
        } catch (error) {
          secondAnswer = error.message;
        }
        return undefined;
      case '/r': return answer(redirect('app'));
      case '/final': return answer('any final');
      case '/see-other': return answer({ httpStatus: 303, httpFields: { location: 'app://h/post' } });
      case '/null': return answer(null);
      case '/failure': return answer({ failure: -6 });
      case '/never': return undefined;  // left waiting through the teardown
      default: return answer({ httpStatus: 404, data: 'no such page' });
    }
  }), 'app was not served');
  handlers.serveSchemeWithText('txt', (request, answer) => {
    const map = { '/r': redirect('txt'), '/final': 'text final', '/number': 5 };
    if (pathOf(request) === '/nothing') return answer();
    return answer(map[pathOf(request)]);
  });
  handlers.serveSchemeWithBytes('bin', (request, answer) => {
    const map = { '/r': redirect('bin'), '/final': Buffer.from('bytes final'), '/empty': Buffer.alloc(0),
      '/string': 'a string' };
    answer(map[pathOf(request)]);
  });
  handlers.serveSchemeWithFile('files', (request, answer) => {
    const map = { '/r': redirect('files'), '/final': path.join(__dirname, 'final.txt'),
      '/frame.html': path.join(__dirname, 'frame.html') };
    answer(map[pathOf(request)]);
  });
  handlers.serveSchemeWithStream('str', (request, answer) => {
    switch (pathOf(request)) {
      case '/r': return answer(redirect('str'));
      case '/final': return answer(Readable.from([Buffer.from('stream final')]));
      case '/null-data': return answer({ data: null });
      case '/early': return answer({ data: Readable.from([]) });
      case '/utf8': {
        const stream = Readable.from([Buffer.from('h\xc3', 'latin1'), Buffer.from('\xa9llo w\xc3\xb6rld', 'latin1')]);
        stream.setEncoding('utf8');
        return answer(stream);
      }
      case '/text-data': return answer({ data: 'text' });
      case '/error': {
        let sent = false;
        return answer(new Readable({
          read() {
            if (sent) return this.destroy(new Error('mid-body'));
            sent = true;
            this.push(Buffer.from('part'));
          },
        }));
      }
      case '/big': {
        let produced = 0;
        return answer(new Readable({
          read() {
            if (produced === 256) return this.push(null);
            this.push(Buffer.alloc(64 * 1024, produced++ % 251));
          },
        }));
      }
      case '/forever': return answer(new Readable({ read() {} }));  // runs through the teardown
      case '/slow': {
        slow.stream = new Readable({ read() { if (++slow.reads === 1) this.push(Buffer.from('first')); } });
        const destroy = slow.stream.destroy.bind(slow.stream);
        slow.stream.destroy = (...args) => { slow.destroyed++; return destroy(...args); };
        return answer(slow.stream);
      }
      default: return answer({ httpStatus: 404 });
    }
  });
  handlers.serveSchemeWithFetch('web', (request, answer) => {
    const map = {
      '/r': redirect('web'), '/final': { href: `${origin}/page` }, '/hop': { href: `${origin}/hop` },
      '/post': { href: `${origin}/echo`, verb: 'POST', bodyParts: { payloadType: 'text/plain', data: 'xyz' } },
      '/no-type': { href: `${origin}/echo`, verb: 'POST', bodyParts: { data: 'xyz' } },
    };
    answer(map[pathOf(request)]);
  });
  handlers.serveSchemeWithText('plain', (request, answer) => answer('plain'));
  handlers.serveSchemeWithText('fetchonly', (request, answer) => answer('fetch only'));
  handlers.overrideSchemeWithText('ovr', (request, answer) => answer('overridden'));
}

const expectedPage = [
  'page: a.js ran',
  'frame: from the archive',
  'text 200 text/plain hi',
  'json404 404 Not Found application/json {"a":1}',
  'two a, b',
  'post {"method":"POST","uploadData":[{"type":"rawData","bytes":"abc"}],"xa":"1"}',
  'twice first',
  'redirect app true app://h/final "any final"',
  'redirect txt true txt://h/final "text final"',
  'redirect bin true bin://h/final "bytes final"',
  'redirect files true files://h/final "file final"',
  'redirect str true str://h/final "stream final"',
  'redirect web true web://h/final "server page"',
  'see-other app://h/post {"method":"GET","uploadData":null,"xa":null}',
  'null 200 ""',
  'empty-buffer 200 ""',
  'stream-null-data 200 ""',
  'stream-early-end 200 ""',
  'stream-utf8 200 "héllo wörld"',
  'stream-text-data TypeError',
  'stream-error TypeError',
  `stream-big 16777216 ${Array.from({ length: 4096 }, (_, i) => Math.floor(i / 16) % 251)
    .reduce((sum, value) => (sum + value) % 65536, 0)}`,
  'fetch-hop 200 web://h/hop server page',
  'fetch-post {"method":"POST","type":"text/plain","body":"xyz"}',
  'fetch-no-type {"method":"POST","type":null,"body":""}',
  'plain TypeError',
  'fetch-only TypeError',
  'page: done',
];

// Resolves once `condition` holds, looking every 10 ms.
function until(condition) {
  return new Promise((resolve) => {
    const poll = setInterval(() => {
      if (!condition()) return;
      clearInterval(poll);
      resolve();
    }, 10);
  });
}

function loadAndFail(page, url) {
  return new Promise((resolve) => {
    page.once('did-fail-load', (event, code) => resolve(code));
    page._loadURL(url, {});
  });
}

app.whenReady().then(async () => {
  try {
    schemes.grantSchemePrivileges([]);
    expect(false, 'a declaration after ready was accepted');
  } catch (error) {
    expect(error.message === 'Privileged schemes must be declared before the application is ready',
           `a declaration after ready threw ${error.message}`);
  }
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const page = new webContents.WebContents({});
  kept.push(page);
  install(page.session.schemeHandlers, server.address().port);

  const messages = [];
  const navigated = [];
  let title = null;
  page.on('did-navigate', (event, url, code, text) => navigated.push(`${url} ${code} ${text}`));
  page.on('page-title-updated', (event, pageTitle) => { title = title || pageTitle; });
  await new Promise((resolve) => {
    page.on('console-message', (event, level, message) => {
      // The page's own lines; refusals and failed loads come at the error level.
      if (level === 1) messages.push(message);
      if (message === 'page: done' || message.startsWith('page: error')) resolve();
    });
    page._loadURL('app://h/index.html', {});
  });
  // The frame's message may come before or after the page's.
  const sorted = (list) => [...list].sort();
  expect(JSON.stringify(sorted(messages)) === JSON.stringify(sorted(expectedPage)),
         `the page logged:\n${messages.join('\n')}`);
  expect(navigated[0] === 'app://h/index.html 200 OK', `did-navigate ${navigated[0]}`);
  expect(title === 'From app', `the title was ${title}`);
  expect(indexRequest && indexRequest.method === 'GET' && indexRequest.url === 'app://h/index.html' &&
         typeof indexRequest.headers === 'object', `the handler saw ${JSON.stringify(indexRequest)}`);
  expect(secondAnswer === 'One-time function was called more than once', `a second answer gave ${secondAnswer}`);

  const argv = fs.readFileSync(`/proc/${page.getOSProcessId()}/cmdline`, 'utf8').split('\0');
  expect(argv.includes(`--privileged-standard=${standard.join(',')}`) &&
         argv.includes(`--privileged-fetch=${[...served, 'fetchonly'].join(',')}`),
         `the renderer's switches: ${argv.filter((arg) => arg.startsWith('--privileged')).join(' ')}`);

  // Failed navigations carry the answer's error.
  const failing = new webContents.WebContents({});
  kept.push(failing);
  for (const [url, code] of [['app://h/failure', -6], ['txt://h/number', -2], ['txt://h/nothing', -11],
    ['bin://h/string', -11], ['ovr://h/', -302]]) {
    const seen = await loadAndFail(failing, url);
    expect(seen === code, `${url} failed with ${seen}, not ${code}`);
  }

  // A page that goes mid-stream: the stream is destroyed once and keeps none of the loader's listeners.
  const streaming = new webContents.WebContents({});
  streaming._loadURL('str://h/slow', {});
  await until(() => slow.reads > 0);
  streaming.destroy();
  await until(() => slow.destroyed > 0);
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(slow.destroyed === 1, `the stream was destroyed ${slow.destroyed} times`);
  for (const event of ['end', 'error', 'readable']) {
    expect(slow.stream.listenerCount(event) === 0, `the stream kept ${slow.stream.listenerCount(event)} ${event}`);
  }

  // The application quits with a handler's answer pending, a redirect waiting and a stream running: the
  // teardown is clean.
  for (const url of ['app://h/never', 'str://h/forever', 'app://h/r']) {
    const left = new webContents.WebContents({});
    kept.push(left);
    left._loadURL(url, {});
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
  server.close();
  if (failed) return app.exit(1);
  console.log('protocols.pages: ok');
  app.quit();
});
