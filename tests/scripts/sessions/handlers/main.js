// A session's handlers, run by the test controls as the profile's services will run them: what each handler
// is given, its one-time replies and their conversions, the safe answer of a handler that throws or whose
// reply is collected unrun; and the user agent, Accept-Language and TLS settings the profile's network
// context is told.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const v8 = require('v8');
const vm = require('vm');
const { app, session, testControls, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('sessions_handlers');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

function throws(action, test, what) {
  try {
    action();
  } catch (error) {
    return check.expect(test(error), `${what}: threw ${error && error.name}: ${error && error.message}`);
  }
  return check.fail(`${what}: did not throw`);
}

// What the handlers throw on purpose is the runtime's uncaught exception; the test expects exactly these.
const uncaught = [];
process.on('uncaughtException', (error) => uncaught.push(error.message));

const kSetters = ['installCertificateCheck', 'assignPermissionRequestHandler', 'assignPermissionCheckHandler',
                  'assignDeviceGrantHandler', 'assignUsbClassFilterHandler', 'assignBluetoothPairingHandler'];

async function handlers(work) {
  // Refused values keep the handler before; null clears it.
  for (const setter of kSetters) {
    work[setter](() => {});
    for (const refused of [5, undefined, {}]) {
      throws(() => work[setter](refused), (error) => error.message.includes('null or a function'),
             `${setter}(${typeof refused})`);
    }
  }
  throws(() => work.assignScreenCaptureHandler(5), (error) => error instanceof TypeError &&
         error.message.includes('display-media'), 'assignScreenCaptureHandler(5)');
  work.assignScreenCaptureHandler(null);
  check.expect(testControls.checkPermission(work, null, 'notifications', 'https://a.test/', {}) === false,
               'a check handler that answers undefined: false');
  check.expect(testControls.askDeviceGrant(work, {}) === false, 'the kept device handler answers undefined: false');

  // Requests: the arguments, one-time replies, conversions, a throw.
  let seen;
  let reply;
  const details = { requestingUrl: 'https://a.test/' };
  work.assignPermissionRequestHandler((...args) => {
    seen = args;
    reply = args[2];
  });
  let answer = testControls.askPermission(work, null, 'notifications', details);
  check.expect(seen.length === 4 && seen[0] === null && seen[1] === 'notifications' &&
               typeof seen[2] === 'function' && seen[3] !== details &&
               JSON.stringify(seen[3]) === JSON.stringify(details), `request arguments ${JSON.stringify(seen)}`);
  reply(true);
  throws(() => reply(false), (error) => error.message.includes('more than once'), 'a second reply');
  check.expect(await answer === 'granted', 'reply(true) grants');
  answer = testControls.askPermission(work, null, 'notifications', {});
  reply(false);
  check.expect(await answer === 'denied', 'reply(false) denies');
  // A reply that does not convert answers nothing itself; its function is spent, so the request is denied.
  answer = testControls.askPermission(work, null, 'geolocation', {});
  throws(() => reply('x'), (error) => error instanceof TypeError, "reply('x')");
  reply = null;
  check.expect(await answer === 'denied', "after reply('x')");
  // A reply function collected unrun denies.
  answer = testControls.askPermission(work, null, 'notifications', {});
  reply = null;
  seen = null;
  collectGarbage();
  check.expect(await answer === 'denied', 'a reply collected unrun');
  work.assignPermissionRequestHandler(() => {
    throw new Error('request handler threw');
  });
  check.expect(await testControls.askPermission(work, null, 'notifications', {}) === 'denied', 'a throwing handler');
  work.assignPermissionRequestHandler(null);
  check.expect(await testControls.askPermission(work, null, 'notifications', {}) === 'denied', 'no handler');

  // Checks.
  work.assignPermissionCheckHandler((page, permission, origin, checkDetails) => {
    seen = [page, permission, origin, checkDetails];
    return true;
  });
  check.expect(testControls.checkPermission(work, null, 'geolocation', 'https://b.test/', { x: 1 }) === true &&
               seen[0] === null && seen[1] === 'geolocation' && seen[2] === 'https://b.test/' && seen[3].x === 1,
               `a check ${JSON.stringify(seen)}`);
  work.assignPermissionCheckHandler(() => {
    throw new Error('check handler threw');
  });
  check.expect(testControls.checkPermission(work, null, 'geolocation', 'https://b.test/', {}) === false,
               'a throwing check');
  work.assignDeviceGrantHandler((grant) => grant.device === 'ok');
  check.expect(testControls.askDeviceGrant(work, { device: 'ok' }) === true &&
               testControls.askDeviceGrant(work, { device: 'no' }) === false, 'device grants');

  // USB classes: known names map to their codes, unknown ones are skipped, anything but a list gives none.
  work.assignUsbClassFilterHandler(() => ['hid', 'no-such-class', 'audio']);
  check.expect(JSON.stringify(testControls.filterUsbClasses(work, {})) === '[3,1]',
               `USB codes ${JSON.stringify(testControls.filterUsbClasses(work, {}))}`);
  work.assignUsbClassFilterHandler(() => 'hid');
  check.expect(JSON.stringify(testControls.filterUsbClasses(work, {})) === '[]', 'a string');

  // Pairing.
  work.assignBluetoothPairingHandler((pairingDetails, pairingReply) => {
    seen = pairingDetails;
    reply = pairingReply;
  });
  answer = testControls.askPairing(work, { deviceId: 'd1' });
  check.expect(seen.deviceId === 'd1', 'pairing details');
  reply({ confirmed: true, pin: '1234' });
  const paired = await answer;
  check.expect(paired.confirmed === true && paired.pin === '1234', `pairing ${JSON.stringify(paired)}`);
  answer = testControls.askPairing(work, {});
  throws(() => reply(5), (error) => error instanceof TypeError, 'reply(5)');
  check.expect((await answer).confirmed === false, 'a pairing whose reply failed is refused');

  // Certificates: the handler sees the host and the PEM, and has the final word.
  const pem = fs.readFileSync(path.join(__dirname, 'certificate.pem'), 'utf8');
  let request;
  work.installCertificateCheck((certificateRequest, certificateReply) => {
    request = certificateRequest;
    certificateReply(request.hostname === 'accept.test' ? 0 : -202);
  });
  check.expect(testControls.networkContextRecord(work).hasCertificateClient === true, 'a certificate client');
  check.expect(await testControls.checkCertificate(work, 'accept.test', pem) === 0, 'reply(0)');
  check.expect(request.hostname === 'accept.test' && request.certificate.data.trim() === pem.trim(),
               `certificate request ${JSON.stringify(request && request.hostname)}`);
  check.expect(await testControls.checkCertificate(work, 'refuse.test', pem) === -202, 'reply(-202)');
  work.installCertificateCheck(() => {
    throw new Error('certificate handler threw');
  });
  check.expect(await testControls.checkCertificate(work, 'accept.test', pem) < 0, 'a throwing certificate check');
  work.installCertificateCheck(null);
  check.expect(testControls.networkContextRecord(work).hasCertificateClient === false, 'no certificate client');
}

function settings(work, early) {
  // Settings given before the network context existed are in its first record.
  const first = testControls.networkContextRecord(early);
  check.expect(first.tls && JSON.stringify(first.tls.blockedCipherSuites) === '[5,12319,49199]' &&
               first.tls.lowestVersion === 1 && first.tls.highestVersion === 1, `early TLS ${JSON.stringify(first)}`);

  const defaultAgent = work.readUserAgent();
  check.expect(defaultAgent === app.userAgentFallback, `the default user agent ${defaultAgent}`);
  work.changeUserAgent('Kestrane-Test/1', 'fr,de');
  let record = testControls.networkContextRecord(work);
  check.expect(work.readUserAgent() === 'Kestrane-Test/1' && record.userAgent === 'Kestrane-Test/1' &&
               record.acceptLanguage === 'fr,de;q=0.9', `user agent ${JSON.stringify(record)}`);
  work.changeUserAgent('Kestrane-Test/2');
  record = testControls.networkContextRecord(work);
  check.expect(record.userAgent === 'Kestrane-Test/2' && record.acceptLanguage === 'fr,de;q=0.9',
               'one argument keeps the languages');
  work.changeUserAgent('Kestrane-Test/3', 'a, b,c,d,e,f,g,h,i,j,k,l');
  check.expect(testControls.networkContextRecord(work).acceptLanguage ===
               'a,b;q=0.9,c;q=0.8,d;q=0.7,e;q=0.6,f;q=0.5,g;q=0.4,h;q=0.3,i;q=0.2,j;q=0.1,k;q=0.1,l;q=0.1',
               `languages ${testControls.networkContextRecord(work).acceptLanguage}`);
  for (const bad of ['a\r\nb', 'a\nb', 'a\0b']) {
    throws(() => work.changeUserAgent(bad), (error) => error.message.includes('line break'), 'a header injection');
  }
  check.expect(work.readUserAgent() === 'Kestrane-Test/3' &&
               testControls.networkContextRecord(work).userAgent === 'Kestrane-Test/3', 'the refused text kept out');

  work.applyTlsSettings({ lowestVersion: 'tls1.2', highestVersion: 'tls1.3', blockedCipherSuites: [0x1301F, 5, 0xC02F] });
  // Pushed to the network context as a call of its settings client, which runs as a task.
  testControls.runUntilIdle();
  record = testControls.networkContextRecord(work);
  check.expect(record.tls && JSON.stringify(record.tls.blockedCipherSuites) === '[5,12319,49199]' &&
               record.tls.lowestVersion === 0 && record.tls.highestVersion === 1, `TLS ${JSON.stringify(record.tls)}`);
  for (const bad of [{ highestVersion: 'tls9' }, { blockedCipherSuites: 5 }, { lowestVersion: '' }, 7]) {
    throws(() => work.applyTlsSettings(bad), (error) => error instanceof TypeError, `TLS ${JSON.stringify(bad)}`);
  }
  testControls.runUntilIdle();
  check.expect(JSON.stringify(testControls.networkContextRecord(work).tls) === JSON.stringify(record.tls),
               'refused TLS settings keep the earlier ones');
  check.expect(record.cacheEnabled === true && record.cacheLimit === 0, `cache ${JSON.stringify(record)}`);
  check.expect(testControls.networkContextRecord(session.sessionForPartition('persist:nocache', { cacheEnabled: false }))
                   .cacheEnabled === false, 'the cacheEnabled option');
}

// A page of the profile loads over http through the profile's network context: its user agent and languages.
async function pageThroughTheProfile(work) {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push({ userAgent: request.headers['user-agent'], languages: request.headers['accept-language'] });
    response.setHeader('Content-Type', 'text/html');
    response.end('<!DOCTYPE html><title>Served</title><p>served</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const page = check.keep(new webContents.WebContents({ session: work }));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(`http://127.0.0.1:${server.address().port}/`, {});
  });
  server.close();
  check.expect(page.getTitle() === 'Served' && seen.length >= 1, `the page ${page.getTitle()}, ${seen.length} requests`);
  check.expect(seen[0].userAgent === work.readUserAgent() && seen[0].languages === 'fr,de;q=0.9',
               `the request's headers ${JSON.stringify(seen[0])}`);
}

app.whenReady().then(async () => {
  const early = session.sessionForPartition('persist:early');
  early.applyTlsSettings({ lowestVersion: 'tls1.3', blockedCipherSuites: [0xC02F, 0x1301F, 5] });
  const work = session.sessionForPartition('persist:Work');
  await handlers(work);
  settings(work, early);
  work.changeUserAgent('Kestrane-Page/1', 'fr,de');
  await pageThroughTheProfile(work);
  check.expect(JSON.stringify(uncaught) ===
               '["request handler threw","check handler threw","certificate handler threw"]',
               `uncaught ${JSON.stringify(uncaught)}`);
  check.pass();
});
