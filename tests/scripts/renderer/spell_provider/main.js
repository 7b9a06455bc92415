// A page's spell-check provider, set through the web frame of a real renderer's preload, asked by the engine's
// text checks (the test controls' hook) and read back through the renderer's dump: texts without letters are
// cancelled unasked, repeated words are asked once and marked everywhere at their UTF-16 offsets, a compound of
// correct parts stays unmarked, a newer request cancels the older and a late reply marks nothing; a provider
// without its function is refused and the installed one stays; a new document's frame has no provider left.
// Single words are checked by the main process's dictionary (a fixture).
'use strict';

const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_spell_provider');

const asked = [];
ipcMain.on('asked', (event, name, words) => asked.push([name, words]));
const nextMessage = (channel) => new Promise((resolve) => ipcMain.once(channel, (event, value) => resolve(value)));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Each step's texts are requested back to back; then the records of those texts and what the provider was
// asked meanwhile.
const steps = [
  { name: 'no letters', texts: ['123 ,, 45'], records: [['cancelled', []]], asked: [] },
  {
    name: 'a word three times',
    texts: ['the teh teh teh'],
    records: [['finished', [[4, 3], [8, 3], [12, 3]]]],
    asked: [['teh', 'the']],
  },
  { name: 'outside the basic plane', texts: ['\u{1F600} teh'], records: [['finished', [[3, 3]]]], asked: [['teh']] },
  {
    name: 'compounds',
    texts: ["isn't isnn't"],
    records: [['finished', [[6, 6]]]],
    asked: [['isn', "isn't", 'isnn', "isnn't", 't']],
  },
  {
    name: 'a second request before the task',
    texts: ['teh once', 'teh twice'],
    records: [['cancelled', []], ['finished', [[0, 3]]]],
    asked: [['teh', 'twice']],
  },
];

async function checkPage(sandbox) {
  const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox });
  const ready = nextMessage('ready');
  page._loadURL('data:text/html,<title>Spelling</title><p>words', {});
  const { routingId, refused, misspelled, suggestions } = await ready;
  const label = `sandbox ${sandbox}`;
  check.expect(refused === 'The provider has no spellCheck', `${label}: refused with ${refused}`);
  check.expect(same(misspelled, [true, false]), `${label}: misspelled ${JSON.stringify(misspelled)}`);
  check.expect(suggestions.includes('the'), `${label}: suggestions ${JSON.stringify(suggestions)}`);

  const records = async () => (await testControls.dumpPageRenderer(page)).textChecks[routingId] || [];
  for (const step of steps) {
    const before = (await records()).length;
    asked.length = 0;
    check.expect(await testControls.requestPageTextCheck(page.id, routingId, step.texts), `${step.name}: no frame`);
    const seen = (await records()).slice(before).map((record) => [record.state, record.ranges]);
    check.expect(same(seen, step.records), `${label}, ${step.name}: records ${JSON.stringify(seen)}`);
    const words = asked.map(([name, list]) => {
      check.expect(name === 'installed', `${label}, ${step.name}: asked the ${name} provider`);
      return list;
    });
    check.expect(same(words, step.asked), `${label}, ${step.name}: asked ${JSON.stringify(words)}`);
  }

  // The first text's reply comes after the second text was asked about: it marks nothing, the second's marks.
  const before = (await records()).length;
  await testControls.requestPageTextCheck(page.id, routingId, ['slow one teh']);
  await testControls.requestPageTextCheck(page.id, routingId, ['slow two teh']);
  const released = nextMessage('released');
  testControls.sendToPageFrame(page.id, false, 'release', [[['slow'], ['teh']]]);
  await released;
  const late = (await records()).slice(before).map((record) => [record.state, record.ranges]);
  check.expect(same(late, [['cancelled', []], ['finished', [[9, 3]]]]), `${label}: late reply ${JSON.stringify(late)}`);

  // The provider went with the context it was made in.
  const plain = nextMessage('ready');
  page._loadURL('data:text/html,<title>plain</title>', {});
  await plain;
  await testControls.requestPageTextCheck(page.id, routingId, ['teh']);
  const after = (await records()).map((record) => record.state);
  check.expect(same(after, ['no client']), `${label}: after a new document ${JSON.stringify(after)}`);
  page.destroy();
}

app.whenReady().then(async () => {
  check.expect(testControls.useSpellingDictionary(path.join(__dirname, 'words')), 'no spelling dictionary set');
  for (const sandbox of [true, false]) await checkPage(sandbox);
  check.pass();
});
