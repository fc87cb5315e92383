// The dashboard screen in a browser through console-bridge, against the simulator.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { fakeOpener } from '../lib/fake-opener.mjs';
import {
  dismissToast,
  requestsTo,
  consoleForFile,
  toast,
  until,
  waitForToast,
} from '../lib/dashboard-fixture.mjs';
import { DASHBOARD_ROUTE, REGISTER_ROUTE, START_ROUTE } from '../../ui/services/routes.js';
import { LOG_FOLDER } from '../../ui/services/logFolder.js';

const ALL_BUTTONS = [
  'Export Menu',
  'Pull Configuration',
  'Export Item86',
  'Export Logs',
  'Open Logs',
  'Refresh',
  'Test POS Connectivity',
];
const STORE_BUTTONS = ALL_BUTTONS.filter((b) => b !== 'Export Menu' && b !== 'Export Item86');

// Stand-ins for the desktop's openers: they record what they are given and
// open nothing.
const opener = fakeOpener();
const con = consoleForFile({ bridgeEnv: opener.env });
after(() => opener.remove());

const buttons = (page) => page.locator('.actions button').allInnerTexts();
const cardNames = (page) => page.locator('.history .card .name').allInnerTexts();
const status = (page) => page.getByTestId('sync-status').innerText();
const setRecord = (record) => con.sim.control('state', { record });

/** Stores `record` on the simulator and has the page fetch it with "Refresh". */
async function refreshWith(page, record) {
  await setRecord(record);
  await page.getByRole('button', { name: 'Refresh' }).click();
  await until(async () => (await status(page)) === record.syncStatus, {
    what: `status ${record.syncStatus}`,
  });
}

async function openDashboard() {
  const page = await con.open(START_ROUTE);
  await page.waitForURL(`**${DASHBOARD_ROUTE}`);
  await page.getByRole('button', { name: 'Refresh' }).waitFor();
  return page;
}

describe('what the record decides', () => {
  test('POS API mode picks the buttons and cards', async () => {
    const page = await openDashboard();
    const cases = [
      ['absent', {}, true],
      ['true', { inStoreOrdering: true }, false],
      ['"TRUE"', { inStoreOrdering: 'TRUE' }, false],
      ['"false"', { inStoreOrdering: 'false' }, true],
      ['null', { inStoreOrdering: null }, true],
      ['a text posConfig', 'inStoreOrdering', true],
    ];
    for (const [i, [name, posConfig, posApi]] of cases.entries()) {
      await refreshWith(page, {
        syncStatus: `case ${i}`,
        configuration: { locationName: 'Harbour', posType: 1, posConfig },
      });
      assert.deepEqual(await buttons(page), posApi ? ALL_BUTTONS : STORE_BUTTONS, name);
      assert.deepEqual(
        await cardNames(page),
        posApi ? ['Configuration', 'Menu', "86'd Items", 'Logs'] : ['Configuration', 'Logs'],
        name,
      );
    }
  });

  test('missing record parts show dashes and every button', async () => {
    const page = await con.open(DASHBOARD_ROUTE); // opened directly: no record yet
    await page.getByRole('button', { name: 'Refresh' }).waitFor();
    assert.equal(await status(page), '—');
    assert.deepEqual(await buttons(page), ALL_BUTTONS);
    const cards = await page.locator('.history .card').allInnerTexts();
    assert.equal(cards.length, 4);
    for (const card of cards) {
      assert.deepEqual(
        card
          .split('\n')
          .map((l) => l.trim())
          .filter(Boolean),
        ['—', 'Last', '—', 'Next', '—'],
        card,
      );
    }

    await setRecord({
      configuration: null,
      history: { logSync: { name: 'logs' } },
      syncStatus: 'Partial',
    });
    await page.getByRole('button', { name: 'Refresh' }).click();
    await until(async () => (await status(page)) === 'Partial', {
      what: 'the partial record',
    });
    assert.deepEqual(await buttons(page), ALL_BUTTONS);
    assert.deepEqual(await cardNames(page), ['—', '—', '—', 'Logs']);
  });
});

describe('the bar and the shared look', () => {
  test('a long location name ends in an ellipsis inside the window; its title holds it whole', async () => {
    const page = await openDashboard();
    await page.setViewportSize({ width: 800, height: 600 });
    const long = 'Harbour Street Bistro and Grill, Pier 9 Waterfront Dining Hall 7';
    for (const [name, cut] of [
      ['Harbour Street Bistro', false],
      [long, true],
    ]) {
      await refreshWith(page, { syncStatus: name, configuration: { locationName: name } });
      const shown = await page.getByTestId('location-name').evaluate((el) => ({
        text: el.textContent,
        title: el.title,
        cut: el.scrollWidth > el.clientWidth,
        overflow: getComputedStyle(el).textOverflow,
        right: el.getBoundingClientRect().right,
        windowWidth: document.documentElement.clientWidth,
        pageWidth: document.documentElement.scrollWidth,
      }));
      assert.deepEqual(
        [shown.text, shown.title, shown.cut, shown.overflow],
        [name, name, cut, 'ellipsis'],
        name,
      );
      assert.ok(shown.right <= shown.windowWidth - 40 + 0.5, `${name}: ends at ${shown.right}`);
      assert.equal(shown.pageWidth, shown.windowWidth, name);
    }
  });

  test('the button ring marks keyboard focus, not a mouse click', async () => {
    const page = await openDashboard();
    const ring = (name) =>
      page.getByRole('button', { name }).evaluate((el) => getComputedStyle(el).boxShadow);
    const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim());
    await page.getByRole('button', { name: 'Refresh' }).click();
    await page.waitForTimeout(300); // past the 150 ms transition
    assert.equal(await focused(), 'Refresh');
    assert.equal(await ring('Refresh'), 'none');

    await page.keyboard.press('Shift+Tab');
    await page.waitForTimeout(300);
    assert.equal(await focused(), 'Open Logs');
    assert.equal(await ring('Open Logs'), 'rgb(147, 197, 253) 0px 0px 0px 4px');
  });
});

describe('actions', () => {
  test('each action sends its method with the JSON body and header, and announces its success', async () => {
    const page = await openDashboard();
    const actions = [
      ['Pull Configuration', '/api/actions/newConfig', 'GET', 'Downloaded New Configuration'],
      ['Export Menu', '/api/actions/exportMenu', 'POST', 'Exported Menu'],
      ['Export Item86', '/api/actions/exportItem86', 'POST', "Exported 86'd Items"],
      ['Export Logs', '/api/actions/exportLog', 'POST', 'Exported Logs'],
      [
        'Test POS Connectivity',
        '/api/actions/testPosConnectivity',
        'POST',
        'POS API connectivity check is successful.',
      ],
    ];
    for (const [label, agentPath, method, success] of actions) {
      await dismissToast(page);
      await page.getByRole('button', { name: label }).click();
      assert.deepEqual(
        await waitForToast(page, /./),
        { title: 'Success', message: success },
        label,
      );
      const [sent] = await requestsTo(con.sim, agentPath);
      assert.equal(sent.method, method, label);
      assert.equal(sent.headers['content-type'], 'application/json', label);
      assert.equal(sent.body, '{}', label);
    }
    await con.sim.control('requests/clear', {});
    await page.getByRole('button', { name: 'Refresh' }).click();
    const [login] = await until(
      () => requestsTo(con.sim, '/api/actions/login').then((r) => r.length && r),
      {
        what: 'the login',
      },
    );
    assert.equal(login.method, 'POST');
    assert.equal(login.body, '{}');
  });

  test('an export replaces only the history', async () => {
    const page = await openDashboard();
    await refreshWith(page, {
      syncStatus: 'Before',
      configuration: { locationName: 'Old Place', posConfig: {} },
    });
    const before = await page.locator('.history').innerText();
    await setRecord({
      syncStatus: 'After',
      configuration: { locationName: 'New Place' },
    });
    await page.getByRole('button', { name: 'Export Logs' }).click();
    await waitForToast(page, /Exported Logs/);
    const { record } = await con.sim.control('state');
    await until(
      async () =>
        (await page.locator('.history').innerText()).includes(record.history.logSync.syncTime),
      {
        what: 'the new log sync time',
      },
    );
    assert.notEqual(await page.locator('.history').innerText(), before);
    assert.equal(await status(page), 'Before');
    assert.equal(await page.getByTestId('location-name').innerText(), 'Old Place');
  });

  test('the busy indicator is one flag: Refresh clears what an export set', async () => {
    const page = await openDashboard();
    const spinner = page.locator('.spinner');
    await con.sim.control('next', {
      path: 'actions/exportLog',
      delayMs: 3000,
      body: {},
    });
    await page.getByRole('button', { name: 'Export Logs' }).click();
    await spinner.waitFor({ state: 'visible' });
    await page.getByRole('button', { name: 'Refresh' }).click();
    await spinner.waitFor({ state: 'hidden' });
    // The export is still running when the flag has gone.
    await waitForToast(page, /Exported Logs/);
  });

  test('an export after a login answered with a bare text stores the history, without a page error', async () => {
    await con.sim.control('next', { path: 'actions/login', body: 'ok' });
    const page = await openDashboard();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.getByRole('button', { name: 'Export Logs' }).click();
    await waitForToast(page, /Exported Logs/);
    assert.deepEqual(errors, []);
    assert.equal((await cardNames(page)).at(-1), 'Logs');
  });

  test('an expired registration moves to the registration screen', async () => {
    const page = await openDashboard();
    await con.sim.control('next', {
      path: 'actions/exportMenu',
      status: 401,
      body: { code: 16, message: 'Registration expired' },
    });
    await page.getByRole('button', { name: 'Export Menu' }).click();
    await page.waitForURL(`**${REGISTER_ROUTE}`);
    assert.deepEqual(await waitForToast(page, /Expired/), {
      title: 'Error',
      message: 'Expired Registration, please re-register.',
    });
  });
});

describe('connectivity test', () => {
  const cases = [
    [
      'POS API, healthy, empty message',
      {},
      1,
      { healthy: true, message: '' },
      'Success',
      'POS API connectivity check is successful.',
    ],
    [
      'POS API, failed, whatever posType',
      {},
      6,
      { healthy: false, message: null },
      'Error',
      'POS API connectivity check was unsuccessful.',
    ],
    [
      'NCR InStore by number, failed, blank message',
      { inStoreOrdering: true },
      6,
      { healthy: false, message: '   ' },
      'Error',
      'Transaction Services connectivity check was unsuccessful.',
    ],
    [
      'NCR InStore by name, healthy',
      { inStoreOrdering: 'True' },
      'ncrInStore',
      { healthy: true, message: '' },
      'Success',
      'Transaction Services connectivity check is successful.',
    ],
    [
      'another POS, healthy: the note after a line break',
      { inStoreOrdering: true },
      '6',
      { healthy: true, message: '' },
      'Success',
      'Transaction Services connectivity check is successful.\n(Note: This is not testing for valid employee ID)',
    ],
    [
      'another POS, failed: the other note',
      { inStoreOrdering: true },
      2,
      { healthy: false },
      'Error',
      'Transaction Services connectivity check was unsuccessful.\nNote: This is not testing for valid employee ID.',
    ],
    [
      'a message wins, trimmed',
      { inStoreOrdering: true },
      2,
      { healthy: true, message: '  Terminal 3 answered  ' },
      'Success',
      'Terminal 3 answered',
    ],
    [
      'healthy alone picks the form',
      {},
      1,
      { healthy: false, message: 'All fine, really' },
      'Error',
      'All fine, really',
    ],
  ];

  test('the text and form of the notification follow the answer and the record', async () => {
    const page = await openDashboard();
    for (const [i, [name, posConfig, posType, connectivity, title, text]] of cases.entries()) {
      await refreshWith(page, {
        syncStatus: `case ${i}`,
        configuration: { posType, posConfig },
      });
      await con.sim.control('next', {
        path: 'actions/testPosConnectivity',
        body: connectivity,
      });
      await dismissToast(page);
      await page.getByRole('button', { name: 'Test POS Connectivity' }).click();
      assert.deepEqual(await waitForToast(page, /./), { title, message: text }, name);
    }
  });
});

describe('Open Logs', () => {
  test("shows the host's refusal of the Windows folder, without busy indicator", async () => {
    // The log folder is a Windows path; on this desktop it is no absolute
    // folder path, and the host hands nothing to the file manager.
    const page = await openDashboard();
    await page.getByRole('button', { name: 'Open Logs' }).click();
    const shown = await waitForToast(page, /Failed to open folder/);
    assert.deepEqual(shown, {
      title: 'Error',
      message: 'Failed to open folder: Failed to open directory: not an absolute folder path',
    });
    assert.equal(await page.locator('.spinner').count(), 0);
    assert.equal(opener.opened(), '', `${LOG_FOLDER} was handed on`);
  });
});
