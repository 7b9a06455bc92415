// The script side of the utility-process module: require('kestrane').utilityProcess. fork(modulePath, args,
// options) starts a child through the native create function's dictionary form, start({modulePath, args,
// options}), which stays available as it is; values pass through unchanged, so the native option errors reach
// the caller. The child's piped standard output and standard error become readable streams (stdout, stderr;
// null when not piped), made when their descriptors arrive, before the 'spawn' event.
'use strict';

const net = require('net');

function streamFromDescriptor(fd) {
  return new net.Socket({ fd, readable: true, writable: false });
}

return function makeUtilityProcessModule(binding) {
  function start(...args) {
    const child = binding.start(...args);
    if (child === undefined) return child;
    child.stdout = null;
    child.stderr = null;
    child.prependListener('stdout', (fd) => {
      child.stdout = streamFromDescriptor(fd);
    });
    child.prependListener('stderr', (fd) => {
      child.stderr = streamFromDescriptor(fd);
    });
    return child;
  }
  return {
    start,
    fork(modulePath, args, options) {
      const dictionary = { modulePath };
      if (args !== undefined) dictionary.args = args;
      if (options !== undefined) dictionary.options = options;
      return start(dictionary);
    },
  };
};
