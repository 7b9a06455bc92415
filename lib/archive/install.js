// Puts application archives under the script runtime's file functions, module loaders and child processes, so
// that scripts (the application's and the runtime's own) use paths inside "app.pelk" like any other path.
// The bootstrap runs it once per environment, before the process's init script or the user's script.

'use strict';

const files = require('kestrane/js2c/archive/archive_files');
require('kestrane/js2c/archive/fs_support')(files);
require('kestrane/js2c/archive/loader_support')(files);
require('kestrane/js2c/archive/child_process_support')(files);
require('kestrane/js2c/archive/worker_support')(require, files);
require('kestrane/js2c/archive/esm_support')(files, require);
