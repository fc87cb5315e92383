// What screen readers find in the console, in a browser through console-bridge:
// one main landmark per screen, and the toast as a live region.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { consoleForFile, dismissToast, waitForToast } from '../lib/dashboard-fixture.mjs';
import {
  ADMIN_ROUTE,
  DASHBOARD_ROUTE,
  REGISTER_ROUTE,
  START_ROUTE,
} from '../../ui/services/routes.js';

const con = consoleForFile();

describe('landmarks', () => {
  const screens = [
    ['the start screen', START_ROUTE, (page) => page.getByText('Starting...')],
    ['the registration screen', REGISTER_ROUTE, (page) => page.getByLabel('Silvanode Login Code')],
    ['the dashboard', DASHBOARD_ROUTE, (page) => page.getByRole('button', { name: 'Refresh' })],
    ['the admin screen', ADMIN_ROUTE, (page) => page.getByRole('button', { name: 'Logout' })],
    ['the error page', '/no/such/screen', (page) => page.getByText('Not Found')],
  ];
  for (const [name, route, shown] of screens) {
    test(`${name} is one main landmark holding the screen`, async () => {
      if (route === START_ROUTE) {
        await con.sim.control('next', { path: 'actions/login', delayMs: 3000, body: {} });
      }
      const page = await con.open(route);
      await shown(page).waitFor();
      const main = page.getByRole('main');
      assert.equal(await main.count(), 1);
      assert.equal(await main.locator(shown(page)).count(), 1, 'the screen is inside it');
      // The dashboard frame's bar stays outside, as the page's navigation.
      assert.equal(await main.locator('nav').count(), 0);
    });
  }
});

describe('the toast', () => {
  test('is a status live region: errors assertive, successes polite', async () => {
    const page = await con.open(DASHBOARD_ROUTE);
    const pull = page.getByRole('button', { name: 'Pull Configuration' });
    await pull.waitFor();
    const region = page.getByRole('status');
    assert.equal(await region.count(), 1, 'the region stands before any notification');

    await pull.click();
    await waitForToast(page, /Downloaded New Configuration/);
    assert.equal(await region.getAttribute('aria-live'), 'polite');
    assert.match(await region.innerText(), /Success\s+Downloaded New Configuration/);
    await dismissToast(page);

    await con.sim.control('next', {
      path: 'actions/newConfig',
      status: 500,
      body: { code: 3, message: 'Pull refused' },
    });
    await pull.click();
    await waitForToast(page, /Pull refused/);
    assert.equal(await region.getAttribute('aria-live'), 'assertive');
    assert.match(await region.innerText(), /Error\s+Pull refused/);
  });
});
