// What pages ask of the application, through real renderers: notifications, cameras and microphones and the
// permission queries reach the session's request and check handlers, with the details they are given; without
// a handler only the application's own content (here file:) gets what it asks; an answer counts once; clearing
// the handler refuses what waits; a barred frame is refused without asking; no device of a kind is its own
// error.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, session, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('permissions_requests');

const pageUrl = pathToFileURL(path.join(__dirname, 'page.html')).href;
const childUrl = pathToFileURL(path.join(__dirname, 'child.html')).href;
const dataUrl = 'data:text/html,<p>elsewhere</p>';

async function load(url, webPreferences = {}) {
  const win = check.keep(new BrowserWindow({ show: false, webPreferences }));
  const stopped = new Promise((resolve) => win.webContents.once('did-stop-loading', resolve));
  win.webContents._loadURL(url, {});
  await stopped;
  return win.webContents;
}

const kNotify = 'Notification.requestPermission()';
const kMedia = (audio, video) => `navigator.mediaDevices.getUserMedia({audio: ${audio}, video: ${video}})
    .then((stream) => stream.getTracks().map((track) => track.kind + ':' + track.label).join(','),
          (error) => error.name)`;
const kQuery = (name) => `navigator.permissions.query({name: '${name}'}).then((status) => status.state)`;

async function withoutHandlers(ses, page) {
  ses.assignPermissionRequestHandler(null);
  ses.assignPermissionCheckHandler(null);
  check.expect(await page.mainFrame.runScript(kNotify) === 'granted', 'a file: page is not granted by default');
  check.expect(await page.mainFrame.runScript('Notification.permission') === 'granted', 'Notification.permission');
  check.expect(await page.mainFrame.runScript(kQuery('camera')) === 'granted', 'a file: page\'s query');
  const elsewhere = await load(dataUrl);
  check.expect(await elsewhere.mainFrame.runScript(kNotify) === 'denied', 'a data: page is granted by default');
  const media = await elsewhere.mainFrame.runScript(kMedia(true, false));
  check.expect(media === 'NotAllowedError', `a data: page's getUserMedia: ${media}`);
  check.expect(await elsewhere.mainFrame.runScript(kQuery('camera')) === 'denied', 'a data: page\'s query');
}

async function requests(ses, page) {
  const asked = [];
  ses.assignPermissionRequestHandler((...args) => asked.push(args));
  // Settles once the handler was asked as often as `count`.
  const askedFor = async (count) => {
    while (asked.length < count) await new Promise((resolve) => setTimeout(resolve, 5));
    return asked;
  };

  let answer = page.mainFrame.runScript(kNotify);
  const [[seenPage, permission, reply, details]] = await askedFor(1);
  check.expect(seenPage === page && permission === 'notifications' && typeof reply === 'function',
               `the request's page and permission: ${permission}`);
  check.expect(JSON.stringify(details) === JSON.stringify({ frameUrl: pageUrl, topFrame: true }),
               `the request's details: ${JSON.stringify(details)}`);
  reply(false);
  let thrown = null;
  try {
    reply(true);
  } catch (error) {
    thrown = error;
  }
  check.expect(thrown && thrown.message === 'One-time function was called more than once',
               `a second answer: ${thrown && thrown.message}`);
  check.expect(await answer === 'denied', 'false did not deny');

  // Both kinds in one question.
  asked.length = 0;
  answer = page.mainFrame.runScript(kMedia(true, true));
  await askedFor(1);
  check.expect(asked.length === 1 && asked[0][1] === 'media', `media asked ${asked.length} times`);
  check.expect(JSON.stringify(asked[0][3].captureKinds) === '["microphone","camera"]' &&
               asked[0][3].sourceUrl === 'file:///', `media details: ${JSON.stringify(asked[0][3])}`);
  asked[0][2](true);
  const tracks = await answer;
  check.expect(tracks === 'audio:Default microphone,video:Default camera', `the granted tracks: ${tracks}`);

  // A request left waiting is refused when the handler goes.
  asked.length = 0;
  answer = page.mainFrame.runScript(kNotify);
  await askedFor(1);
  ses.assignPermissionRequestHandler(null);
  check.expect(await answer === 'denied', 'clearing the handler did not refuse the waiting request');

  // A frame below the top.
  ses.assignPermissionRequestHandler((...args) => {
    asked.push(args);
    args[2](true);
  });
  asked.length = 0;
  const child = page.mainFrame.childFrames[0];
  check.expect(await child.runScript(kNotify) === 'granted', 'the frame\'s request');
  check.expect(asked.length === 1 && asked[0][3].topFrame === false && asked[0][3].frameUrl === childUrl,
               `the frame's details: ${JSON.stringify(asked[0] && asked[0][3])}`);

  // A barred frame is refused before anyone is asked.
  asked.length = 0;
  check.expect(testControls.barFrame(page, childUrl, true) === 1, 'no frame was barred');
  check.expect(await child.runScript(kNotify) === 'denied', 'a barred frame was granted');
  check.expect(await child.runScript(kQuery('notifications')) === 'denied', 'a barred frame\'s query');
  check.expect(asked.length === 0, 'a barred frame reached the handler');
  testControls.barFrame(page, childUrl, false);
  ses.assignPermissionRequestHandler(null);
}

async function checks(ses, page) {
  const seen = [];
  let allow = true;
  ses.assignPermissionCheckHandler((...args) => {
    seen.push(args);
    return allow;
  });
  check.expect(await page.mainFrame.runScript(kQuery('camera')) === 'granted', 'the check\'s true');
  const [checkedPage, permission, origin, details] = seen[0];
  check.expect(checkedPage === page && permission === 'media' && origin === 'file:///' &&
               details.medium === 'camera' && details.frameUrl === pageUrl && details.topFrame === true,
               `the check's arguments: ${permission} ${origin} ${JSON.stringify(details)}`);
  allow = false;
  check.expect(await page.mainFrame.runScript(kQuery('camera')) === 'denied', 'the check\'s false');
  check.expect(seen[1][3].medium === 'camera', 'the second check\'s medium');
  check.expect(await page.mainFrame.runScript(kQuery('microphone')) === 'denied' &&
               seen[2][3].medium === 'microphone', 'the microphone check');
  const unknown = await page.mainFrame.runScript(
    "navigator.permissions.query({name: 'no-such'}).then(() => 'resolved', (error) => error.name)");
  check.expect(unknown === 'TypeError', `an unknown name: ${unknown}`);
  ses.assignPermissionCheckHandler(null);
}

async function missingDevices(page) {
  testControls.setCaptureDevices('audio', []);
  const media = await page.mainFrame.runScript(kMedia(true, false));
  check.expect(media === 'NotFoundError', `no microphone: ${media}`);
  check.expect(await page.mainFrame.runScript(kMedia(false, true)) === 'video:Default camera', 'the camera alone');
  testControls.setCaptureDevices('audio', [{ id: 'mic-2', label: 'Desk microphone' }]);
  check.expect(await page.mainFrame.runScript(kMedia(true, false)) === 'audio:Desk microphone', 'a new microphone');
  testControls.setCaptureDevices('audio', [{ id: 'audio-0', label: 'Default microphone' }]);
}

app.whenReady().then(async () => {
  const ses = session.sessionForPartition('');
  const page = await load(pageUrl);
  await withoutHandlers(ses, page);
  await requests(ses, page);
  await checks(ses, page);
  await missingDevices(page);
  check.pass();
});
