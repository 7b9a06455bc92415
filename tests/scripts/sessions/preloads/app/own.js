// The page's own preload: it reports after the session's.
require('kestrane').ipcRenderer.send('preload-ran', 'own');
