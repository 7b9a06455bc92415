// The app object's members, in binding order, and the user-agent fallback property.
'use strict';

const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_members');

const kMembers = [
  'quit', 'exit', 'focus', 'getVersion', 'setVersion', 'getName', 'setName', 'isReady', 'whenReady',
  'addRecentDocument', 'clearRecentDocuments', 'setAppUserModelId', 'isDefaultProtocolClient',
  'setAsDefaultProtocolClient', 'removeAsDefaultProtocolClient', 'getApplicationInfoForProtocol',
  'getApplicationNameForProtocol', 'getBadgeCount', 'getLoginItemSettings',
  'setLoginItemSettings', 'isEmojiPanelSupported', 'setAboutPanelOptions', 'showAboutPanel',
  'showEmojiPanel', 'setUserTasks', 'getJumpListSettings',
  'setJumpList', 'isPackaged', 'setAppPath', 'getAppPath', 'setPath', 'getPath',
  'setAppLogsPath', 'setActivityType', 'getLocale', 'getEngineFeatureOverrides', 'getSystemLocale',
  'getLocaleCountryCode', 'hasSingleInstanceLock', 'requestSingleInstanceLock', 'releaseSingleInstanceLock',
  'relaunch', 'isAccessibilitySupportEnabled', 'setAccessibilitySupportEnabled', 'disableHardwareAcceleration',
  'disableDomainBlockingFor3DAPIs', 'getFileIcon', 'getAppMetrics', 'getGPUFeatureStatus', 'runningWithElevatedRights',
  'userAgentFallback', 'configureHostResolver', 'enableSandbox', 'setProxy',
];
const members = Object.getOwnPropertyNames(app);
check.expect(members.join() === kMembers.join(), `members: ${JSON.stringify(members)}`);
check.expect(!('resolveProxy' in app), 'resolveProxy is there before proxy resolution is');

app.whenReady().then(() => {
  const fallback = app.userAgentFallback;
  check.expect(typeof fallback === 'string' && fallback.length > 0, `default user agent: ${fallback}`);
  app.userAgentFallback = 'Tester/1.0 "quoted"';
  check.expect(app.userAgentFallback === 'Tester/1.0 "quoted"', `set user agent: ${app.userAgentFallback}`);
  app.userAgentFallback = '';
  check.expect(app.userAgentFallback === fallback, `cleared user agent: ${app.userAgentFallback}`);
  check.pass();
});
