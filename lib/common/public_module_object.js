// Builds the object that require('kestrane') gives application code: each script name of the process type's
// table (kestrane/js2c/public_module_table) with its module's export. Shared by the public module of every
// script-runtime environment and by the sandboxed renderer's preloads, which have no script runtime.
//
// Returns makePublicModule(modules, loadModule, require): `modules` is the table's row of the process type,
// `loadModule(record)` gives a native module's exports, `require` loads the runtime's built-in scripts.

'use strict';

const kTestControlsRecord = 'kestrane_test_controls';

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

// `name` gives what `take` reads of a module, read when the name is first read (a native module's set-up costs the
// start of every process that never uses it) and from then on an ordinary property, as one set at once would be:
// writable, enumerable, configurable. A read that throws keeps nothing; setting the name first sets it so.
function defineReadOnFirstUse(object, name, take) {
  const settle = (value) =>
    Object.defineProperty(object, name, { value, writable: true, enumerable: true, configurable: true });
  Object.defineProperty(object, name, {
    enumerable: true,
    configurable: true,
    get() {
      const value = take();
      settle(value);
      return value;
    },
    set: settle,
  });
}

return function makePublicModule(modules, loadModule, require) {
  const publicModule = {};
  for (const [name, [record, exportName, madeOnFirstUse]] of Object.entries(modules)) {
    let binding;
    const bindingOf = () => (binding ??= loadModule(record));
    if (record === kTestControlsRecord) {
      // The table lists the test-only module of a test build, which a process registers only when its
      // environment asks for the test controls; no name is given for a record this process lacks.
      try {
        bindingOf();
      } catch (error) {
        if (error.code === 'ERR_INVALID_MODULE') continue;
        throw error;
      }
    }
    if (madeOnFirstUse) {
      defineMadeOnFirstUse(publicModule, name, () => {
        const make = bindingOf()[exportName];
        return make();
      });
      continue;
    }
    // '*' stands for the module's whole exports, '@<path>' for the script side that the built-in script
    // kestrane/js2c/<path> makes of them (given the exports and the loader of the process's modules).
    if (exportName === '*') {
      defineReadOnFirstUse(publicModule, name, bindingOf);
    } else if (exportName.startsWith('@')) {
      // The script side may need other modules of the process too, and may load much of the script runtime
      // (the auto-updater its whole network stack): it is made when it is first read, not with the object.
      const scriptId = `kestrane/js2c/${exportName.slice(1)}`;
      defineMadeOnFirstUse(publicModule, name, () => require(scriptId)(bindingOf(), loadModule));
    } else {
      defineReadOnFirstUse(publicModule, name, () => bindingOf()[exportName]);
    }
  }
  return publicModule;
};
