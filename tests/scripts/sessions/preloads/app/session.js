// The session's preload: it reports first.
require('kestrane').ipcRenderer.send('preload-ran', 'session');
