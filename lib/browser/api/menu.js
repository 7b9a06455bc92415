// The script side of the menu module: require('kestrane').CommandMenu is the native class
// (src/browser/menu/api/menu.h) with the eight methods the native menu asks defined on its prototype. They
// answer from the menu's own tables, filled command by command with setCommandState(commandId, state):
//
//   menu.setCommandState(7, { accelerator: 'Control+S', run: (flags, id) => save(flags.ctrlKey) });
//   menu.putCommand(0, 7, 'Save');
//
// A state's keys (each optional, merged into what the command had): checked (false), enabled (true),
// visible (true), accelerator (none), acceleratorWanted (true), presenterHint (false) and run, the function
// choosing the item calls with the event flags and the command id. The states are asked every time: a change
// shows at once, and a window's shortcuts follow it the next time items are put into its menu's tree.
'use strict';

return function makeCommandMenu(binding) {
  const { CommandMenu } = binding;
  const tables = new WeakMap();

  function stateOf(menu, commandId) {
    const table = tables.get(menu);
    return (table && table.get(commandId)) || {};
  }

  Object.defineProperties(CommandMenu.prototype, {
    setCommandState: {
      value: function setCommandState(commandId, state) {
        if (!Number.isInteger(commandId)) throw new TypeError('The command id must be an integer');
        if (state === null || typeof state !== 'object') throw new TypeError('The state must be an object');
        if (state.run !== undefined && typeof state.run !== 'function') {
          throw new TypeError('The state\'s run must be a function');
        }
        let table = tables.get(this);
        if (!table) tables.set(this, (table = new Map()));
        table.set(commandId, { ...table.get(commandId), ...state });
      },
      writable: true,
      configurable: true,
    },
    queryChecked: {
      value(commandId) { return stateOf(this, commandId).checked === true; },
      writable: true,
      configurable: true,
    },
    queryEnabled: {
      value(commandId) { return stateOf(this, commandId).enabled !== false; },
      writable: true,
      configurable: true,
    },
    queryVisible: {
      value(commandId) { return stateOf(this, commandId).visible !== false; },
      writable: true,
      configurable: true,
    },
    queryPresenterHint: {
      value(commandId) { return stateOf(this, commandId).presenterHint === true; },
      writable: true,
      configurable: true,
    },
    queryAccelerator: {
      value(commandId) { return stateOf(this, commandId).accelerator; },
      writable: true,
      configurable: true,
    },
    queryAcceleratorWanted: {
      value(commandId) { return stateOf(this, commandId).acceleratorWanted !== false; },
      writable: true,
      configurable: true,
    },
    performCommand: {
      value(flags, commandId) {
        const { run } = stateOf(this, commandId);
        if (run) run(flags, commandId);
      },
      writable: true,
      configurable: true,
    },
    onMenuSignal: { value() {}, writable: true, configurable: true },
  });
  return CommandMenu;
};
