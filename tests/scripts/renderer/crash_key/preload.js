// Sets a crash key of the renderer, reports the renderer's keys, and ends the renderer by a crash when told.
const { crashReporter, ipcRenderer } = require('kestrane');

crashReporter.addExtraParameter('preload-key', 'set by the preload');
ipcRenderer.on('crash', () => process.abort());
ipcRenderer.send('keyed', crashReporter.getParameters());
