// The utility process's init script, run by the bootstrap as a function of (process, require) once the main
// process's Initialize has started the script runtime here. It gives the parent port its emitter face (the
// native object only calls "emit"), and returns the function that runs the application module the main process
// named (a hidden value of the process object) as the main module; paths inside application archives load as
// anywhere. require('kestrane').parentPort is the same object.

'use strict';

const { EventEmitter } = require('events');
const path = require('path');
const Module = require('module');

const v8Util = process._linkedBinding('kestrane_v8_util');
process._linkedBinding('kestrane_event_emitter').setEventEmitterPrototype(EventEmitter.prototype);

// The parent port's own members stay first on its chain; the emitter's come after them.
const parentPort = process._linkedBinding('kestrane_parent_port').createParentPort();
Object.setPrototypeOf(Object.getPrototypeOf(parentPort), EventEmitter.prototype);
EventEmitter.call(parentPort);

const scriptPath = v8Util.getHiddenValue(process, 'utilityScriptFilePath');

return function runUtilityScript() {
  if (typeof scriptPath !== 'string' || scriptPath === '') {
    throw new Error('The utility process was given no module to run');
  }
  Module._load(path.resolve(scriptPath), null, /* isMain */ true);
};
