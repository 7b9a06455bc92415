// Challenges of pages' loads on the page object's `authenticate`, and of a utility child's requests on the
// app's: the details, a listener that answers later, one that only logs, and the child with and without the
// option that sends its challenges to the main process.
'use strict';

const path = require('path');
const { app, utilityProcess, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('network.authentication');
const { startHttpServer } = require('../support/servers');

// Each check has a realm of its own: a context remembers the credentials it saw accepted for a realm.
const protectedPage = (realm) => (request, response) => {
  if (request.headers.authorization === 'Basic ' + Buffer.from('ada:pa55').toString('base64')) {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end('<!DOCTYPE html><title>Secret</title>');
  }
  response.writeHead(401, { 'WWW-Authenticate': `Basic realm="${realm}"`, 'Content-Type': 'text/html' });
  response.end('<!DOCTYPE html><title>Denied</title>');
};

function load(page, url) {
  return new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(url, {});
  });
}

async function pageChallenges(server) {
  // A listener that answers later gets the protected page.
  const patient = check.keep(new webContents.WebContents({}));
  let details = null;
  let challenge = null;
  patient.on('authenticate', (event, given, info, answer) => {
    event.preventDefault();
    details = given;
    challenge = info;
    setTimeout(() => answer('ada', 'pa55'), 100);
  });
  await load(patient, server.url('/protected'));
  check.expect(patient.getTitle() === 'Secret', `the patient page shows ${patient.getTitle()}`);
  check.expect(details && details.href === server.url('/protected') && details.procId === 0 &&
               details.topFrame === true && details.initialTry === true &&
               JSON.stringify(details.responseHeaders['www-authenticate']) === '["Basic realm=\\"pages\\""]',
               `the details were ${JSON.stringify(details)}`);
  check.expect(challenge && challenge.isProxy === false && challenge.scheme === 'basic' && challenge.realm === 'pages' &&
               challenge.port === server.port, `the challenge was ${JSON.stringify(challenge)}`);

  // One that only logs: no credentials at once; a later answer does nothing.
  const casual = check.keep(new webContents.WebContents({}));
  let lateAnswer = null;
  casual.on('authenticate', (event, given, info, answer) => { lateAnswer = answer; });
  await load(casual, server.url('/casual'));
  check.expect(casual.getTitle() === 'Denied', `the casual page shows ${casual.getTitle()}`);
  const before = server.seen.length;
  lateAnswer('ada', 'pa55');
  await load(casual, server.url('/plain'));
  check.expect(server.seen.length === before + 1 && server.seen[before].url === '/plain',
               'a late answer sent the credentials after all');
}

function runChild(url, options) {
  const child = utilityProcess.fork(path.join(__dirname, 'child.js'), [], options);
  return new Promise((resolve) => {
    child.on('spawn', () => child.postMessage({ href: url }));
    child.on('message', (outcome) => {
      child.kill();
      resolve(outcome);
    });
  });
}

async function childChallenges(server) {
  let heard = null;
  const listener = (event, page, details, info, answer) => {
    event.preventDefault();
    heard = { page, details, info };
    answer('ada', 'pa55');
  };
  app.on('authenticate', listener);
  const relayed = await runChild(server.url('/child'), { handleAuthRequestsThroughMainProcess: true });
  check.expect(relayed.status === 200 && relayed.body.includes('Secret'), `the relayed child got ${JSON.stringify(relayed)}`);
  check.expect(heard && heard.page === null && heard.details.procId === 0 && heard.details.topFrame === false &&
               heard.details.href === server.url('/child') && heard.info.realm === 'child',
               `the app heard ${JSON.stringify(heard)}`);
  heard = null;
  const unrelayed = await runChild(server.url('/unrelayed'), {});
  check.expect(unrelayed.status === 401 && heard === null, `the child without the option got ${JSON.stringify(unrelayed)}`);
  app.removeListener('authenticate', listener);
}

app.whenReady().then(async () => {
  const server = await startHttpServer({
    '/protected': protectedPage('pages'),
    '/casual': protectedPage('casual'),
    '/child': protectedPage('child'),
    '/unrelayed': protectedPage('unrelayed'),
    '/plain': (request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!DOCTYPE html><title>Plain</title>');
    },
  });
  await pageChallenges(server);
  await childChallenges(server);
  check.pass();
}).catch((error) => check.fail(error.stack));
