// Checks the web-frame object and the web utilities of a preload's frame and reports each check.
const { webFrame, webUtils, ipcRenderer } = require('kestrane');

const results = [];
const expect = (name, condition) => results.push([name, condition === true ? true : String(condition)]);
const errorOf = (call) => {
  try {
    call();
    return null;
  } catch (error) {
    return error;
  }
};

expect('routing id', typeof webFrame.routingId === 'number' && webFrame.routingId > 0);
expect('top frame', webFrame.parent === null && webFrame.top.routingId === webFrame.routingId);
expect('no web view', webFrame.preferenceOfPage('isWebView') === false);
const key = webFrame.addStyles('p { color: red }');
expect('style sheet key', typeof key === 'string' && key.length > 0);
expect('user style sheet key', webFrame.addStyles('p { color: blue }', { sheetFrom: 'user' }) !== key);
webFrame.removeAddedStyles(key);
for (const worldId of [0, 999, -1]) {
  const error = errorOf(() => webFrame.configureScriptWorld(worldId, { name: 'refused' }));
  expect(`world ${worldId} refused`, error instanceof Error && /not 0, 999 or a negative id/.test(error.message));
}
expect('world 1001 configured', errorOf(() => webFrame.configureScriptWorld(1001, { name: 'tests' })) === null);
expect('reversed scale limits refused', errorOf(() => webFrame.setPageScaleLimitsOfView(3, 2)) instanceof Error);
const fileError = errorOf(() => webUtils.filePathOfFile(undefined));
expect('no file object', fileError instanceof TypeError && fileError.message.length === 73);

// A file the user picked, which the test puts here as the page's renderer would.
ipcRenderer.on('read-picked', () => ipcRenderer.send('picked', webUtils.filePathOfFile(globalThis.pickedFile)));

const order = [];
(async () => {
  await webFrame.runPageScriptCode('var mainWorldMark = document.URL');
  expect('main world', (await webFrame.runPageScriptCode('mainWorldMark')) === document.URL);
  expect('not this world', typeof globalThis.mainWorldMark === 'undefined');
  const copy = await webFrame.runScriptSourcesInANumberedWorld(1001, [{ code: '({ list: [1, 2], world: 1001 })' }]);
  expect('world 1001 copy', Object.getPrototypeOf(copy) === Object.prototype && copy.list.length === 2);
  expect('world 999', (await webFrame.runScriptSourcesInANumberedWorld(999, [{ code: '6 * 7' }])) === 42);
  const missing = await webFrame.runScriptSourcesInANumberedWorld(1001, [{}]).catch((error) => error);
  expect('missing code', missing instanceof Error && missing.message === 'No code given.');
  const thrown = await webFrame.runPageScriptCode('throw new Error("x")').catch((error) => error);
  expect('a throw rejects', thrown instanceof Error && /gave no value/.test(thrown.message));
  await webFrame
    .runPageScriptCode('1 + 1', false, (result) => order.push(`callback ${result}`))
    .then((result) => order.push(`promise ${result}`));
  expect('callback first', order.join(', ') === 'callback 2, promise 2');
  ipcRenderer.send('results', results);
})();
