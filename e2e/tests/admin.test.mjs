// The admin screen in a browser through console-bridge, against the simulator.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  consoleForFile,
  requestsTo,
  toast,
  until,
  waitForToast,
} from '../lib/dashboard-fixture.mjs';
import {
  ADMIN_ROUTE,
  DASHBOARD_ROUTE,
  REGISTER_ROUTE,
  START_ROUTE,
} from '../../ui/services/routes.js';

const con = consoleForFile();

const block = (page) => page.locator('pre');
/** The configuration block's lines as shown, trailing blanks removed. */
const shownLines = async (page) =>
  (await block(page).innerText()).split('\n').map((l) => l.trimEnd());

/** Logs in from the start screen with `configuration` and opens the admin screen. */
async function openAdminWith(configuration) {
  await con.sim.control('state', { record: { configuration } });
  const page = await con.open(START_ROUTE);
  await page.waitForURL(`**${DASHBOARD_ROUTE}`);
  await page.getByRole('link', { name: 'Admin' }).click();
  await page.waitForURL(`**${ADMIN_ROUTE}`);
  await block(page).waitFor();
  return page;
}

describe('configuration block', () => {
  test('without a record only the service address shows', async () => {
    const page = await con.open(ADMIN_ROUTE);
    await block(page).waitFor();
    // A blank line above the list; the closing line break and two blanks below it.
    assert.deepEqual(await shownLines(page), ['', `Agent Service Url: ${con.sim.baseUrl}`, '', '']);
    const text = await block(page).evaluate((el) => el.textContent);
    assert.ok(text.startsWith('    '), JSON.stringify(text));
    assert.ok(text.endsWith('\n  '), JSON.stringify(text));
  });

  test('keys read as words, objects nest indented, other values in their text form', async () => {
    const page = await openAdminWith({
      posType: 6,
      posConfig: { inStoreOrdering: true },
      emptyObject: {},
      emptyText: '',
      terminals: [1, 2, 3],
      gaps: [1, null, 'x'],
      objects: [{ a: 1 }],
      ratio: 2.5,
      offline: false,
      missing: null,
      URL: 'caps',
      item86Sync: 'spaced   out',
    });
    assert.deepEqual(await shownLines(page), [
      '',
      `Agent Service Url: ${con.sim.baseUrl}`,
      'Pos Type: 6',
      'Pos Config:',
      'In Store Ordering: true',
      'Empty Object:',
      'Empty Text:',
      'Terminals: 1,2,3',
      'Gaps: 1,,x',
      'Objects: {"a":1}',
      'Ratio: 2.5',
      'Offline: false',
      'Missing: null',
      ' U R L: caps',
      'Item86 Sync: spaced   out',
      '',
      '',
    ]);
    const x = async (text) =>
      (await page.locator('pre li', { hasText: text }).last().boundingBox()).x;
    assert.equal((await x('In Store Ordering')) - (await x('Pos Type')), 16);
    const label = page.locator('pre b', { hasText: 'Pos Type:' });
    assert.equal(await label.evaluate((el) => getComputedStyle(el).fontWeight), '700');
  });

  test('a new record or base URL redraws the block at once', async () => {
    const page = await openAdminWith({ locationName: 'First' });
    assert.ok((await shownLines(page)).includes('Location Name: First'));
    await con.sim.control('hub/invoke', {
      target: 'ConfigChanged',
      args: [{ configuration: { locationName: 'Second' } }],
    });
    await until(async () => (await shownLines(page)).includes('Location Name: Second'), {
      what: 'the pushed record',
    });
    await page.getByRole('button', { name: 'Change Host Url' }).click();
    await page.getByLabel('Agent service URL').fill('http://127.0.0.1:9/');
    await page.getByRole('button', { name: 'Change Url' }).click();
    await until(
      async () => (await shownLines(page))[1] === 'Agent Service Url: http://127.0.0.1:9//api',
      {
        what: 'the new address',
      },
    );
  });
});

describe('Logout', () => {
  const cases = [
    ['an empty success body', { empty: true }, REGISTER_ROUTE, null],
    [
      'an error answer',
      { status: 500, body: { code: 4, message: 'Cannot log out now' } },
      ADMIN_ROUTE,
      'Cannot log out now',
    ],
    [
      'an expired registration',
      { status: 401, body: { code: 16, message: 'x' } },
      REGISTER_ROUTE,
      'Expired Registration, please re-register.',
    ],
    ['no usable answer', { drop: true }, ADMIN_ROUTE, null],
  ];
  for (const [name, answer, route, message] of cases) {
    test(`${name} leads to ${route}`, async () => {
      const page = await openAdminWith({ locationName: 'Here' });
      await con.sim.control('next', { path: 'actions/logout', ...answer });
      await page.getByRole('button', { name: 'Logout' }).click();
      const [sent] = await until(
        () => requestsTo(con.sim, '/api/actions/logout').then((r) => r.length && r),
        {
          what: 'the logout request',
        },
      );
      assert.equal(sent.method, 'POST');
      assert.equal(sent.headers['content-type'], 'application/json');
      assert.equal(sent.body, '{}');
      if (message) {
        assert.deepEqual(await waitForToast(page, /./), {
          title: 'Error',
          message,
        });
      }
      await page.waitForURL((url) => url.pathname === route);
      if (!message) assert.equal(await toast(page).count(), 0);
      assert.equal(await page.locator('.spinner').count(), 0);
    });
  }
});
