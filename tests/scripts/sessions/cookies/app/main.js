// One phase of run.sh, named by SESSIONS_COOKIES_PHASE:
//   first:  a page of persist:shop gets three cookies from /set and sends them to /echo; the jar lists them and
//           heard them; document.cookie in a page reads what it may and sets a cookie the jar hears; the jar's
//           filters, stores, refusals and erasures in an in-memory profile; the in-memory shop has none.
//   second: /echo gets the persistent cookies back, and only them.
'use strict';

const http = require('http');
const { app, session, testControls, webContents } = require('kestrane');
const check = require('../../../browser_road/support/check')('sessions_cookies');

const phase = process.env.SESSIONS_COOKIES_PHASE;

const server = http.createServer((request, response) => {
  if (request.url === '/set') {
    response.setHeader('Set-Cookie', ['a=1; Max-Age=3600', 's=2', 'h=3; HttpOnly; Max-Age=3600']);
    response.end('<title>set</title>');
  } else if (request.url === '/echo') {
    response.end(`<title>${request.headers.cookie || 'none'}</title>`);
  } else {
    response.end('<title>page</title>');
  }
});

function load(page, url) {
  return new Promise((resolve) => {
    page.once('did-finish-load', () => resolve(page.getTitle()));
    page.once('did-fail-load', (event, code) => check.fail(`${url} failed with ${code}`));
    page._loadURL(url, {});
  });
}

async function rejection(promise) {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  return null;
}

function throws(action) {
  try {
    action();
  } catch (error) {
    return error;
  }
  return null;
}

async function jarRules(origin) {
  const jar = session.sessionForPartition('jar-rules').cookieJar;
  const updates = [];
  jar.on('cookie-updated', (event, cookie, cause, removed) => updates.push(`${cookie.name}:${cause}:${removed}`));
  await jar.store({ targetUrl: 'http://shop.test/', name: 'top', content: '1' });
  await jar.store({ targetUrl: 'http://a.shop.test/', name: 'sub', content: '1' });
  await jar.store({ targetUrl: 'http://badshop.test/', name: 'bad', content: '1' });
  await jar.store({ targetUrl: 'http://shop.test/', name: 'kept', content: '1', expirationDate: Date.now() / 1000 + 60 });
  const names = (cookies) => cookies.map((cookie) => cookie.name).sort().join(',');
  check.expect(names(await jar.query({ domainName: 'shop.test' })) === 'kept,sub,top',
               `domainName shop.test: ${names(await jar.query({ domainName: 'shop.test' }))}`);
  check.expect(names(await jar.query({ domainName: '.shop.test' })) === 'kept,sub,top', 'domainName .shop.test');
  check.expect(names(await jar.query({ session: true })) === 'bad,sub,top', 'session: true');
  check.expect(names(await jar.query({ session: false })) === 'kept', 'session: false');
  check.expect((await jar.query({ name: 'top' }))[0].exactHost === true, 'a cookie without domainName is host-only');

  let error = await rejection(jar.store({ name: 'x' }));
  check.expect(error && error.message === 'The cookie details need a targetUrl text', `no targetUrl: ${error}`);
  error = await rejection(jar.store({ targetUrl: 'http://shop.test/', name: 'x', sameSite: 'bogus' }));
  check.expect(error && error.message.includes("'bogus'"), `sameSite bogus: ${error}`);
  error = await rejection(jar.store({ targetUrl: 'not a url', name: 'x' }));
  check.expect(error && error.message.startsWith('The cookie was not stored - The URL is not valid.'),
               `an invalid URL: ${error}`);
  error = await rejection(jar.store({ targetUrl: 'http://shop.test/', name: 'x', domainName: 'other.test' }));
  check.expect(error && error.message.includes('EXCLUDE_INVALID_DOMAIN'), `another domain: ${error}`);
  await jar.store({ targetUrl: 'https://shop.test/', name: 'none', sameSite: 'no_restriction' });
  const none = (await jar.query({ name: 'none' }))[0];
  check.expect(none && none.secureOnly === true && none.sameSite === 'no_restriction', 'no_restriction is secure');

  // An expiry at the epoch stores nothing and deletes its match.
  updates.length = 0;
  await jar.store({ targetUrl: 'http://shop.test/', name: 'top', content: 'gone', expirationDate: 0 });
  check.expect((await jar.query({ name: 'top' })).length === 0, 'expirationDate 0 deleted top');
  await jar.erase('http://shop.test/', 'nothing');
  await jar.erase('http://a.shop.test/', 'sub');
  await jar.flushToDisk();
  // Changes are told after the store that made them answered: those of this part are picked by name.
  const removals = updates.filter((update) => /^(top|sub):/.test(update));
  check.expect(removals.join(' ') === 'top:expired-overwrite:true sub:explicit:true', `updates ${updates}`);

  error = throws(() => jar.query.call({}, {}));
  check.expect(error instanceof Error && error.message.includes('CookieJar'), `a wrong receiver: ${error}`);
  error = throws(() => jar.query(5));
  check.expect(error instanceof TypeError, `query(5): ${error}`);
  error = throws(() => jar.erase('http://shop.test/'));
  check.expect(error instanceof TypeError, `erase without a name: ${error}`);
}

async function first(origin) {
  const shop = session.sessionForPartition('persist:shop');
  const jar = shop.cookieJar;
  check.expect(jar === shop.cookieJar, 'cookieJar is one object');
  const updates = [];
  jar.on('cookie-updated', (event, cookie, cause, removed) => updates.push({ cookie, cause, removed }));
  const page = check.keep(new webContents.WebContents({ partition: 'persist:shop' }));
  await load(page, `${origin}/set`);
  const echoed = await load(page, `${origin}/echo`);
  check.expect(echoed === 'a=1; s=2; h=3', `/echo got ${echoed}`);

  const cookies = await jar.query({});
  check.expect(cookies.length === 3, `query({}) gave ${JSON.stringify(cookies)}`);
  const keys = 'name,content,domainName,exactHost,path,secureOnly,httpOnly,session';
  const byName = Object.fromEntries(cookies.map((cookie) => [cookie.name, cookie]));
  check.expect(Object.keys(byName.s).join(',') === `${keys},sameSite`, `keys of s: ${Object.keys(byName.s)}`);
  check.expect(Object.keys(byName.a).join(',') === `${keys},expirationDate,sameSite`, `keys of a: ${Object.keys(byName.a)}`);
  check.expect(byName.s.session === true && byName.s.expirationDate === undefined, 's is a session cookie');
  check.expect(Math.abs(byName.a.expirationDate - (Date.now() / 1000 + 3600)) < 60, `a expires ${byName.a.expirationDate}`);
  check.expect(byName.h.httpOnly === true && byName.a.domainName === 'shop.test' && byName.a.sameSite === 'unspecified',
               `h and a: ${JSON.stringify(byName)}`);
  check.expect(updates.length === 3 && updates.every((update) => !update.removed && update.cause === 'inserted'),
               `updates ${JSON.stringify(updates)}`);

  // document.cookie: HttpOnly cookies stay hidden; what the page sets reaches the jar, and the jar's the page.
  await load(page, `${origin}/page`);
  const read = await page.mainFrame.runScript('document.cookie');
  check.expect(read === 'a=1; s=2', `document.cookie read ${read}`);
  updates.length = 0;
  const after = await page.mainFrame.runScript("document.cookie = 'js=4'; document.cookie = 'hx=1; HttpOnly'; document.cookie");
  check.expect(after === 'a=1; s=2; js=4', `after the assignment: ${after}`);
  check.expect((await jar.query({ name: 'js' })).length === 1, 'the jar has js');
  check.expect(updates.length === 1 && updates[0].cookie.name === 'js', `updates ${JSON.stringify(updates)}`);
  await jar.store({ targetUrl: `${origin}/`, name: 'main', content: '5' });
  const withMain = await page.mainFrame.runScript('document.cookie');
  check.expect(withMain === 'a=1; s=2; js=4; main=5', `after the jar's store: ${withMain}`);
  const fromFile = check.keep(new webContents.WebContents({ partition: 'persist:shop' }));
  await load(fromFile, 'data:text/html,<title>x</title>');
  check.expect(await fromFile.mainFrame.runScript("document.cookie = 'no=1'; document.cookie") === '',
               'a data: page reads no cookies');

  // The in-memory shop has its own cookies: none.
  const memory = check.keep(new webContents.WebContents({ partition: 'shop' }));
  check.expect(await load(memory, `${origin}/echo`) === 'none', 'the in-memory shop sent cookies');
  check.expect((await session.sessionForPartition('shop').cookieJar.query({})).length === 0, 'in-memory jar');

  await jarRules(origin);
  await jar.flushToDisk();
}

async function second(origin) {
  const page = check.keep(new webContents.WebContents({ partition: 'persist:shop' }));
  const echoed = await load(page, `${origin}/echo`);
  check.expect(echoed === 'a=1; h=3', `/echo of the second run got ${echoed}`);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  for (const host of ['shop.test', 'a.shop.test', 'badshop.test']) testControls.mapHost(host, ['127.0.0.1']);
  const origin = `http://shop.test:${server.address().port}`;
  await (phase === 'first' ? first(origin) : second(origin));
  server.close();
  check.pass();
});
