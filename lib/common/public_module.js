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

// Per process type: each script name with the native module, the export it comes from and whether the name
// stands for what that export (a function) makes when the name is first read. Written by the build from
// the built-in module lists of the runtime's areas.
const kModulesByProcessType = require('kestrane/js2c/public_module_table');
const makePublicModule = require('kestrane/js2c/public_module_object');

const modules = kModulesByProcessType[process.type];
if (modules === undefined) return;

let publicModule;
function getPublicModule() {
  if (publicModule === undefined) publicModule = makePublicModule(modules, linkedBinding, require);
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
