// A profile's HTTP cache: a fresh entry answers without the server, a stale one with a validator is confirmed
// by a 304 and still shows its body, measureHttpCache counts the entries and emptyHttpCache empties them; a
// session made with cacheEnabled false has no cache, and an in-memory one caches without a Cache folder.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, session, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('sessions_cache');

const hits = {};
const conditional = [];
const server = http.createServer((request, response) => {
  hits[request.url] = (hits[request.url] || 0) + 1;
  if (request.url.startsWith('/cached')) {
    response.setHeader('Cache-Control', 'max-age=600');
    response.end(`<title>cached ${hits[request.url]}</title>`);
  } else if (request.url === '/tagged') {
    response.setHeader('Cache-Control', 'no-cache');
    response.setHeader('ETag', '"v1"');
    if (request.headers['if-none-match'] === '"v1"') {
      conditional.push(request.url);
      response.statusCode = 304;
      response.end();
      return;
    }
    response.end('<title>tagged</title>');
  } else {
    response.setHeader('Cache-Control', 'no-store');
    response.end('<title>never</title>');
  }
});

function load(page, url) {
  return new Promise((resolve) => {
    page.once('did-finish-load', () => resolve(page.getTitle()));
    page.once('did-fail-load', (event, code) => check.fail(`${url} failed with ${code}`));
    page._loadURL(url, {});
  });
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;

  const disk = session.sessionForPartition('persist:cache');
  const page = check.keep(new webContents.WebContents({ partition: 'persist:cache' }));
  check.expect(await load(page, `${origin}/cached`) === 'cached 1', 'the first load');
  check.expect(await load(page, `${origin}/cached`) === 'cached 1', 'the second load came from the cache');
  check.expect(hits['/cached'] === 1, `/cached reached the server ${hits['/cached']} times`);
  check.expect(await load(page, `${origin}/tagged`) === 'tagged', 'tagged');
  check.expect(await load(page, `${origin}/tagged`) === 'tagged', 'tagged again, confirmed by a 304');
  check.expect(hits['/tagged'] === 2 && conditional.length === 1, `tagged: ${hits['/tagged']}, ${conditional}`);
  await load(page, `${origin}/never`);
  await load(page, `${origin}/never`);
  check.expect(hits['/never'] === 2, 'no-store is never kept');
  const size = await disk.measureHttpCache();
  check.expect(typeof size === 'number' && size > 0, `measureHttpCache: ${size}`);
  const folder = path.join(disk.dataFolder, 'Cache');
  check.expect(fs.readdirSync(folder).length === 2 && fs.readdirSync(folder).every((name) => /^[0-9a-f]{64}$/.test(name)),
               `the cache's files: ${fs.readdirSync(folder)}`);
  await disk.emptyHttpCache();
  check.expect(await disk.measureHttpCache() === 0, 'emptied');
  check.expect(await load(page, `${origin}/cached`) === 'cached 2', 'after emptyHttpCache the server answers');

  session.sessionForPartition('persist:uncached', { cacheEnabled: false });
  const uncached = check.keep(new webContents.WebContents({ partition: 'persist:uncached' }));
  await load(uncached, `${origin}/cached?off`);
  await load(uncached, `${origin}/cached?off`);
  check.expect(hits['/cached?off'] === 2, 'cacheEnabled false: every load reaches the server');
  check.expect(await session.sessionForPartition('persist:uncached').measureHttpCache() === 0, 'no cache, size 0');

  const memory = session.sessionForPartition('cache');
  const inMemory = check.keep(new webContents.WebContents({ partition: 'cache' }));
  await load(inMemory, `${origin}/cached?memory`);
  await load(inMemory, `${origin}/cached?memory`);
  check.expect(hits['/cached?memory'] === 1, 'the in-memory profile caches');
  check.expect(await memory.measureHttpCache() > 0, 'the in-memory cache has a size');
  check.expect(!fs.existsSync(path.join(app.getPath('userData'), 'Cache')), 'no Cache folder for the in-memory profile');
  server.close();
  check.pass();
});
