// The runtime's public script module: require('kestrane') in application code gives an object that holds the
// runtime's modules of this process type under their script names. The modules themselves are native
// modules of the runtime, which only the runtime's own scripts reach; this script hands them on.
//
// Run once per environment by the bootstrap, as a function of (process, require): it teaches the script
// runtime's module loader the request 'kestrane' (also through require.resolve, which gives the name
// itself, as for the script runtime's own built-in modules). The object is built on the first request,
// by which time the process's init script has set up what the modules need.

'use strict';

const Module = require('module');

// Taken now: the bootstrap removes it from the process object before application code runs.
const linkedBinding = process._linkedBinding;

const kPublicModuleName = 'kestrane';
const kTestControlsRecord = 'kestrane_test_controls';

// Per process type: each script name with the native module, the export it comes from and whether the name
// stands for what that export (a function) makes when the name is first asked for. Written by the build from
// the built-in module lists of the runtime's areas.
const kModulesByProcessType = require('kestrane/js2c/public_module_table');

const modules = kModulesByProcessType[process.type];
if (modules === undefined) return;

// `name` gives what `make` returns, made when the name is first read and kept from then on. A call that throws
// (one made too early, say) keeps nothing: the exception reaches the reader, and the next read tries again.
function defineMadeOnFirstUse(object, name, make) {
  let made;
  let isMade = false;
  Object.defineProperty(object, name, {
    enumerable: true,
    get() {
      if (!isMade) {
        made = make();
        isMade = true;
      }
      return made;
    },
  });
}

let publicModule;
function getPublicModule() {
  if (publicModule === undefined) {
    publicModule = {};
    for (const [name, [record, exportName, madeOnFirstUse]] of Object.entries(modules)) {
      let binding;
      try {
        binding = linkedBinding(record);
      } catch (error) {
        // The table lists the test-only module of a test build, which a process registers only when its
        // environment asks for the test controls; no name is given for a record this process lacks.
        if (record === kTestControlsRecord && error.code === 'ERR_INVALID_MODULE') continue;
        throw error;
      }
      if (madeOnFirstUse) {
        defineMadeOnFirstUse(publicModule, name, binding[exportName]);
        continue;
      }
      // '*' stands for the module's whole exports, '@<path>' for the script side that the built-in script
      // kestrane/js2c/<path> makes of them (given the exports and the loader of the process's modules).
      if (exportName === '*') {
        publicModule[name] = binding;
      } else if (exportName.startsWith('@')) {
        // The script side may need other modules of the process too, and may load much of the script runtime
        // (the auto-updater its whole network stack): it is made when it is first read, not with the object.
        const scriptId = `kestrane/js2c/${exportName.slice(1)}`;
        defineMadeOnFirstUse(publicModule, name, () => require(scriptId)(binding, linkedBinding));
      } else {
        publicModule[name] = binding[exportName];
      }
    }
  }
  return publicModule;
}

const originalLoad = Module._load;
Module._load = function loadWithPublicModule(request, parent, isMain) {
  if (request === kPublicModuleName) return getPublicModule();
  return Reflect.apply(originalLoad, this, arguments);
};

const originalResolveFilename = Module._resolveFilename;
Module._resolveFilename = function resolveWithPublicModule(request, ...rest) {
  if (request === kPublicModuleName) return kPublicModuleName;
  return Reflect.apply(originalResolveFilename, this, [request, ...rest]);
};
