// Installs a spell-check provider on the preload's frame (once the refused and the replaced ones were tried)
// and answers the main script's questions about spelling. A document whose URL says "plain" gets none.
const { webFrame, ipcRenderer } = require('kestrane');

const misspelled = new Set(['teh', 'isnn', "isnn't", "isn't"]);
const held = [];
const provider = (name) => ({
  spellCheck(words, reply) {
    ipcRenderer.send('asked', name, words);
    // Texts with "slow" in them are answered when the main script says so.
    if (words.includes('slow')) held.push(reply);
    else reply(words.filter((word) => misspelled.has(word)));
  },
});
const errorOf = (call) => {
  try {
    call();
    return null;
  } catch (error) {
    return error;
  }
};

if (document.URL.includes('plain')) {
  ipcRenderer.send('ready', { plain: true });
} else {
  webFrame.setSpellCheckProvider('en-US', provider('replaced'));
  webFrame.setSpellCheckProvider('en-US', provider('installed'));
  const refused = errorOf(() => webFrame.setSpellCheckProvider('en-US', { check() {} }));
  ipcRenderer.on('release', (event, answers) => {
    held.splice(0).forEach((reply, index) => reply(answers[index]));
    ipcRenderer.send('released');
  });
  ipcRenderer.send('ready', {
    routingId: webFrame.routingId,
    refused: refused instanceof Error ? refused.message : String(refused),
    misspelled: [webFrame.wordIsMisspelled('teh'), webFrame.wordIsMisspelled('cat')],
    suggestions: webFrame.suggestionsForWord('teh'),
  });
}
