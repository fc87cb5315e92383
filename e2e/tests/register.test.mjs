// The registration screen in a browser through console-bridge, against the simulator.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  clientNavigate,
  requestsTo,
  consoleForFile,
  dismissToast,
  toast,
  until,
  waitForToast,
} from '../lib/dashboard-fixture.mjs';
import { DASHBOARD_ROUTE, REGISTER_ROUTE, START_ROUTE } from '../../ui/services/routes.js';

const con = consoleForFile({ simArgs: ['--unregistered'] });

const codeField = (page) => page.getByLabel('Silvanode Login Code');
const registerButton = (page) => page.getByRole('button', { name: 'Register', exact: true });
const count = async (agentPath) => (await requestsTo(con.sim, agentPath)).length;

async function openRegister() {
  const page = await con.open(REGISTER_ROUTE);
  await registerButton(page).waitFor();
  return page;
}

describe('version line', () => {
  test('the version comes from the service root, asked without body or Content-Type', async () => {
    const page = await openRegister();
    await until(async () => (await page.getByTestId('version').innerText()) === 'V. 3.8.2', {
      what: 'the version line',
    });
    const [sent] = await requestsTo(con.sim, '/version');
    assert.equal(sent.method, 'GET');
    assert.equal(sent.body, '');
    assert.equal(sent.headers['content-type'], undefined);
    assert.equal(await count('/api/version'), 0);
  });

  test('a missing or empty version leaves the line empty', async () => {
    for (const body of [{}, { version: '' }, { version: null }]) {
      await con.sim.control('next', { path: '/version', body });
      const page = await openRegister();
      await until(() => count('/version'), { what: 'the version request' });
      await con.sim.control('requests/clear', {});
      assert.equal(await page.getByTestId('version').innerText(), '', JSON.stringify(body));
      await page.close();
    }
  });
});

describe('registering', () => {
  test('the code goes as one percent-encoded path segment, then login, then the dashboard', async () => {
    const page = await openRegister();
    await codeField(page).fill(" Ab 1/2!'é ");
    await registerButton(page).click();
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    const [registered] = await requestsTo(
      con.sim,
      '/api/actions/register/%20Ab%201%2F2%21%27%C3%A9%20',
    );
    assert.equal(registered.method, 'POST');
    assert.equal(registered.headers['content-type'], 'application/json');
    assert.equal(registered.body, '{}');
    const requests = (await con.sim.control('requests'))
      .map((r) => r.path)
      .filter((p) => p !== '/version');
    assert.deepEqual(requests, [registered.path, '/api/actions/login']);
    // The stored record is there when the dashboard draws.
    await until(
      async () => (await page.getByTestId('location-name').innerText()) === 'Harbour Street Bistro',
      {
        what: 'the stored location name',
      },
    );
  });

  test('a refused code stays in the field and no login is sent', async () => {
    const page = await openRegister();
    await codeField(page).fill('BAD-CODE 7');
    await registerButton(page).click();
    const shown = await waitForToast(page, /./);
    assert.equal(shown.title, 'Error');
    assert.equal(await codeField(page).inputValue(), 'BAD-CODE 7');
    assert.equal(await count('/api/actions/login'), 0);
    assert.equal(new URL(page.url()).pathname, REGISTER_ROUTE);
    await page.locator('.spinner').waitFor({ state: 'hidden' });
  });

  test('a login refused after registering stays here with nothing stored', async () => {
    const page = await openRegister();
    await con.sim.control('next', {
      path: 'actions/login',
      status: 500,
      body: { code: 3, message: 'Login refused' },
    });
    await codeField(page).fill('HSB-0042');
    await registerButton(page).click();
    assert.deepEqual(await waitForToast(page, /Login/), {
      title: 'Error',
      message: 'Login refused',
    });
    assert.equal(new URL(page.url()).pathname, REGISTER_ROUTE);
    await page.locator('.spinner').waitFor({ state: 'hidden' });
    await clientNavigate(page, DASHBOARD_ROUTE);
    assert.equal(await page.getByTestId('sync-status').innerText(), '—');
    assert.equal(await page.getByTestId('location-name').innerText(), '');
  });

  test('an expired registration answer keeps the operator here, on the same history entry', async () => {
    // Unregistered, the start screen's login fails and moves here: "/" is the entry before.
    const page = await con.open(START_ROUTE);
    await page.waitForURL(`**${REGISTER_ROUTE}`);
    await registerButton(page).waitFor();
    const entries = await page.evaluate(() => history.length);
    await con.sim.control('next', {
      path: 'actions/register/X',
      status: 401,
      body: { code: 16, message: 'expired' },
    });
    await codeField(page).fill('X');
    await registerButton(page).click();
    assert.deepEqual(await waitForToast(page, /Expired/), {
      title: 'Error',
      message: 'Expired Registration, please re-register.',
    });
    await page.waitForTimeout(300); // the move to this same route settles
    assert.equal(new URL(page.url()).pathname, REGISTER_ROUTE);
    assert.equal(await codeField(page).inputValue(), 'X');
    assert.equal(await page.evaluate(() => history.length), entries);

    // Back leaves the screen; the start screen's next login waits so that it stays there.
    await con.sim.control('next', { path: 'actions/login', delayMs: 3000, status: 500 });
    await page.goBack();
    await page.waitForURL((url) => url.pathname === START_ROUTE, { timeout: 2000 });
  });

  test('a code read as a dot segment is refused on the screen and nothing is sent', async () => {
    const page = await openRegister();
    await until(() => count('/version'), { what: 'the version request' });
    for (const code of ['.', '..']) {
      await codeField(page).fill(code);
      await registerButton(page).click();
      assert.deepEqual(await waitForToast(page, /login code/), {
        title: 'Error',
        message: 'Invalid login code: "." and ".." are not allowed',
      });
      await dismissToast(page);
      assert.equal(await codeField(page).inputValue(), code);
    }
    await page.waitForTimeout(300); // a request the click might have started arrives
    const sent = (await con.sim.control('requests')).map((r) => r.path);
    assert.deepEqual(sent, ['/version']);
    assert.equal(await page.locator('.spinner').count(), 0);
  });

  test('Enter in the field sends nothing', async () => {
    const page = await openRegister();
    await codeField(page).fill('HSB-0042');
    await codeField(page).press('Enter');
    await registerButton(page).click();
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    assert.equal(await count('/api/actions/register/HSB-0042'), 1);
  });

  test('two quick clicks give two registrations, each with its own login', async () => {
    const page = await openRegister();
    await con.sim.control('state', { registered: true });
    await con.sim.control('next', {
      path: 'actions/register/TWICE',
      delayMs: 400,
      body: {},
      times: 2,
    });
    await codeField(page).fill('TWICE');
    await registerButton(page).click();
    await registerButton(page).click();
    await until(async () => (await count('/api/actions/login')) === 2, {
      what: 'two logins',
    });
    assert.equal(await count('/api/actions/register/TWICE'), 2);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    assert.equal(await toast(page).count(), 0);
  });
});
