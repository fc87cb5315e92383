// The start screen, the application frame's toast and the error page in a
// browser through console-bridge, against the simulator.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { startSimulator } from '../lib/harness.mjs';
import {
  consoleForFile,
  requestsTo,
  shownToast,
  toast,
  until,
  waitForToast,
} from '../lib/dashboard-fixture.mjs';
import {
  DASHBOARD_ROUTE,
  REGISTER_ROUTE,
  START_PAGE,
  START_ROUTE,
} from '../../ui/services/routes.js';

const con = consoleForFile();

// Records, from the first script of every page on, every text the toast
// shows, every button label drawn and every animation started, so that a test
// can tell what happened between two of its own looks at the page.
function watchPage() {
  const seen = { toasts: [], buttons: new Set(), animations: [] };
  window.__seen = seen;
  let shownToast = null;
  let shownMessage = null;
  new MutationObserver(() => {
    const element = document.querySelector('.toast');
    const message = element?.querySelector('.message')?.textContent ?? null;
    if (element && (element !== shownToast || message !== shownMessage)) seen.toasts.push(message);
    shownToast = element;
    shownMessage = message;
    for (const b of document.querySelectorAll('button')) seen.buttons.add(b.textContent.trim());
  }).observe(document, { subtree: true, childList: true, characterData: true });
  const animate = Element.prototype.animate;
  Element.prototype.animate = function (keyframes, options) {
    seen.animations.push({ className: String(this.className), duration: options?.duration });
    return animate.call(this, keyframes, options);
  };
}
let watching = false;
async function open(path, options) {
  if (!watching) {
    await con.browser.context.addInitScript(watchPage);
    watching = true;
  }
  return con.open(path, options);
}

const seen = (page) =>
  page.evaluate(() => ({
    toasts: window.__seen.toasts,
    buttons: [...window.__seen.buttons],
    animations: window.__seen.animations,
  }));

/** A base URL on loopback where nothing listens any more. */
async function stoppedServiceUrl() {
  const gone = await startSimulator();
  await gone.stop();
  return gone.baseUrl;
}

const button = (page, name) => page.getByRole('button', { name, exact: true });

async function waitForFailedState(page) {
  await button(page, 'Retry').waitFor();
  await button(page, 'Register').waitFor();
  await button(page, 'Change Host Url').waitFor();
  assert.equal(await page.getByText('Starting...').count(), 0);
}

describe('automatic login', () => {
  test('a record opens the dashboard without showing a button, and the record is there', async () => {
    const page = await open(START_ROUTE);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    await page.getByText('Harbour Street Bistro').first().waitFor();
    assert.deepEqual(
      (await seen(page)).buttons.filter((b) => ['Retry', 'Register'].includes(b)),
      [],
    );
    const [login] = await requestsTo(con.sim, '/api/actions/login');
    assert.equal(login.method, 'POST');
    assert.equal(login.body, '{}');
    assert.equal(login.headers['content-type'], 'application/json');
  });

  test('an empty success body still opens the dashboard', async () => {
    await con.sim.control('next', { path: 'actions/login', status: 200, empty: true });
    const page = await open(START_ROUTE);
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    assert.deepEqual((await seen(page)).toasts, []);
  });

  test('an error answer shows its one notification and moves to registration', async () => {
    await con.sim.control('next', {
      path: 'actions/login',
      status: 500,
      body: { code: 7, message: 'Store database is locked' },
    });
    const page = await open(START_ROUTE);
    await page.waitForURL(`**${REGISTER_ROUTE}`);
    const shown = await waitForToast(page, /Store database is locked/);
    assert.equal(shown.title, 'Error');
    assert.deepEqual((await seen(page)).toasts, ['Store database is locked']);
  });

  test('an expired registration shows the expired text once and moves to registration', async () => {
    await con.sim.control('expire', {});
    const page = await open(START_ROUTE);
    await page.waitForURL(`**${REGISTER_ROUTE}`);
    await waitForToast(page, /Expired Registration/);
    // Both the helper and the start screen start a move; the page must settle on one screen.
    await page.waitForTimeout(300);
    assert.equal(new URL(page.url()).pathname, REGISTER_ROUTE);
    assert.deepEqual((await seen(page)).toasts, ['Expired Registration, please re-register.']);
  });

  test('a success body that is not JSON keeps the start screen failed with the parse error', async () => {
    await con.sim.control('next', {
      path: 'actions/login',
      rawBody: '<html><body>Another server</body></html>',
      contentType: 'text/html',
    });
    const page = await open(START_ROUTE);
    const shown = await waitForToast(page, /^Error: Failed to parse response/);
    assert.equal(shown.title, 'Error');
    await waitForFailedState(page);
    assert.equal(new URL(page.url()).pathname, START_ROUTE);
  });

  test('a message taller than the window scrolls inside a toast that stays in the window', async () => {
    const lines = Array.from({ length: 200 }, (_, i) => `<p>line ${i}</p>`).join('\n');
    await con.sim.control('next', {
      path: 'actions/login',
      rawBody: `<html><body>\n${lines}\n</body></html>`,
      contentType: 'text/html',
    });
    const page = await open(START_ROUTE);
    await page.setViewportSize({ width: 800, height: 600 });
    await waitForToast(page, /^Error: Failed to parse response/);
    await waitForFailedState(page);
    // Past the 200 ms entry transition, the toast has its full size.
    await page.waitForTimeout(300);
    const box = await toast(page).boundingBox();
    const edge = 4; // 0.25rem from the window's edges
    assert.ok(box.y >= edge - 0.5, `toast top at ${box.y}`);
    assert.ok(box.y + box.height <= 600 - edge + 0.5, `toast bottom at ${box.y + box.height}`);
    assert.equal(Math.round(box.width), 400);
    const message = await toast(page)
      .locator('.message')
      .evaluate((el) => {
        const sizes = { scrollHeight: el.scrollHeight, clientHeight: el.clientHeight };
        el.scrollTop = el.scrollHeight;
        return { ...sizes, scrollTop: el.scrollTop };
      });
    assert.ok(message.scrollHeight > message.clientHeight, 'the whole message is shown');
    assert.ok(message.scrollTop > 0, 'the message does not scroll');
  });
});

describe('the service stopped', () => {
  test('a red "Error" toast with the host text hides after 5 s; the buttons stay; Retry tries again', async () => {
    const page = await open(START_ROUTE, { baseUrl: await stoppedServiceUrl() });
    const shown = await waitForToast(page, /^Network Error: /);
    const appeared = Date.now();
    assert.equal(shown.title, 'Error');
    const colour = await toast(page).evaluate((el) => getComputedStyle(el).backgroundColor);
    assert.equal(colour, 'rgb(185, 28, 28)');
    await waitForFailedState(page);

    await toast(page).waitFor({ state: 'hidden', timeout: 9000 });
    assert.ok(Date.now() - appeared >= 4500, 'the toast hid before its 5 seconds');
    await waitForFailedState(page);

    await button(page, 'Retry').click();
    await waitForToast(page, /^Network Error: /);
    await waitForFailedState(page);
    assert.equal((await seen(page)).toasts.length, 2);
  });

  test('a click hides the toast at once', async () => {
    const page = await open(START_ROUTE, { baseUrl: await stoppedServiceUrl() });
    await waitForToast(page, /^Network Error: /);
    const clicked = Date.now();
    await toast(page).click();
    await toast(page).waitFor({ state: 'hidden', timeout: 2000 });
    assert.ok(Date.now() - clicked < 2000);
    assert.equal(await shownToast(page), null);
  });

  test('a new address in the switcher takes the next login there', async () => {
    const page = await open(START_ROUTE, { baseUrl: await stoppedServiceUrl() });
    await waitForFailedState(page);
    await button(page, 'Change Host Url').click();
    const field = page.getByLabel('Agent service URL');
    await field.fill(con.sim.origin);
    await button(page, 'Change Url').click();
    await until(async () => (await field.inputValue()) === con.sim.baseUrl, {
      what: 'the stored address in the field',
    });
    assert.equal(await page.evaluate(() => localStorage.getItem('baseUrl')), con.sim.baseUrl);

    await button(page, 'Retry').click();
    await page.waitForURL(`**${DASHBOARD_ROUTE}`);
    assert.equal((await requestsTo(con.sim, '/api/actions/login')).length, 1);
  });

  test('Register moves on; going back fades the start screen in, which opened without a fade', async () => {
    const page = await open(START_ROUTE, { baseUrl: await stoppedServiceUrl() });
    await waitForFailedState(page);
    const fades = async () =>
      (await seen(page)).animations.filter(
        (a) => a.className.includes('start') && a.duration === 200,
      );
    assert.deepEqual(await fades(), []);

    await button(page, 'Register').click();
    await page.waitForURL(`**${REGISTER_ROUTE}`);
    await page.goBack();
    await page.waitForURL((url) => url.pathname === START_ROUTE);
    await until(async () => (await fades()).length === 1, { what: 'the start screen fade' });
  });
});

describe('the start column', () => {
  // The free space above the first item and below the last, inside the padding.
  const freeSpace = (page) =>
    page.locator('.start').evaluate((column) => {
      const box = column.getBoundingClientRect();
      const style = getComputedStyle(column);
      const items = [...column.children].map((c) => c.getBoundingClientRect());
      return {
        height: box.height,
        above: items[0].top - box.top - parseFloat(style.paddingTop),
        below: box.bottom - parseFloat(style.paddingBottom) - items.at(-1).bottom,
      };
    });

  test('is centred vertically in the window, starting and after a failure', async () => {
    await con.sim.control('next', { path: 'actions/login', delayMs: 5000, body: {} });
    const starting = await open(START_ROUTE);
    await starting.setViewportSize({ width: 800, height: 600 });
    await starting.getByText('Starting...').waitFor();
    const failed = await open(START_ROUTE, { baseUrl: await stoppedServiceUrl() });
    await failed.setViewportSize({ width: 800, height: 600 });
    await waitForFailedState(failed);
    for (const [state, page] of [
      ['starting', starting],
      ['failed', failed],
    ]) {
      const { height, above, below } = await freeSpace(page);
      assert.equal(height, 600, state);
      assert.ok(above > 1, `${state}: ${above} px above`);
      assert.ok(Math.abs(above - below) <= 1, `${state}: ${above} px above, ${below} px below`);
    }
  });
});

describe('the toast transition', () => {
  test('a longer notification while the toast hides grows it to its own height throughout', async () => {
    await con.sim.control('next', {
      path: 'actions/login',
      rawBody: 'x',
      contentType: 'text/plain',
    });
    const page = await open(START_ROUTE);
    await waitForToast(page, /^Error: Failed to parse response: x:/);
    await waitForFailedState(page);
    await page.waitForTimeout(300); // past the entry transition
    const shortHeight = (await toast(page).boundingBox()).height;
    const long = 'a long answer '.repeat(40);
    await con.sim.control('next', {
      path: 'actions/login',
      rawBody: long,
      contentType: 'text/plain',
    });

    // Every frame's opacity and height while the toast hides and comes back;
    // the click on the toast starts the hiding and Retry the next notification.
    await page.evaluate(() => {
      const frames = (window.__frames = []);
      const sample = () => {
        const el = document.querySelector('.toast');
        frames.push(
          el && {
            opacity: Number(getComputedStyle(el).opacity),
            height: el.getBoundingClientRect().height,
            long: el.querySelector('.message').textContent.includes('a long answer'),
          },
        );
        if (frames.length < 90) requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
      document.querySelector('.toast').click();
      setTimeout(() => {
        const retry = [...document.querySelectorAll('button')].find(
          (b) => b.textContent === 'Retry',
        );
        retry.click();
      }, 40);
    });
    await waitForToast(page, /a long answer/);
    await until(() => page.evaluate(() => window.__frames.length >= 90), { what: '90 frames' });
    const fullHeight = (await toast(page).boundingBox()).height;
    assert.ok(fullHeight > shortHeight + 40, `the long toast is ${fullHeight} px high`);

    const frames = await page.evaluate(() => window.__frames);
    assert.ok(frames.every(Boolean), 'the toast hid completely before the next notification');
    const back = frames.findIndex((f) => f.long);
    assert.ok(back > 0 && frames[back].opacity < 1, 'the notification came while the toast hid');
    // The first frame with the new text may still carry the last frame's height.
    const growing = frames.slice(back + 1);
    assert.ok(growing.some((f) => f.opacity < 0.9));
    for (const { opacity, height } of growing) {
      assert.ok(
        Math.abs(height - opacity * fullHeight) <= 1.5,
        `height ${height} at opacity ${opacity}, full height ${fullHeight}`,
      );
    }
  });
});

describe('routes', () => {
  test('the start page by its own name, /index.html, is the start screen', async () => {
    const page = await open('/index.html', { baseUrl: await stoppedServiceUrl() });
    await waitForFailedState(page);
    assert.equal(await page.getByRole('heading', { name: '404' }).count(), 0);
    assert.equal(new URL(page.url()).pathname, '/index.html');
  });

  test('an unknown address, nested or not, shows 404 "Not Found"', async () => {
    for (const path of ['/no/such/page', '/nothing', '/index.html/x', '/dashboard/index.html']) {
      const page = await open(path);
      await page.getByRole('heading', { name: '404' }).waitFor();
      await page.getByText('Not Found', { exact: true }).waitFor();
    }
  });

  test('a screen whose code cannot be loaded shows 500 "Internal Error" and logs it', async () => {
    const page = await open(START_ROUTE, { baseUrl: await stoppedServiceUrl() });
    await waitForFailedState(page);
    const logged = [];
    page.on('console', (m) => m.type() === 'error' && logged.push(m.text()));
    // The start screen's code is loaded; every other screen's now fails to arrive.
    await page.route('**/_app/immutable/nodes/**', (route) => route.abort());
    await button(page, 'Register').click();
    await page.getByRole('heading', { name: '500' }).waitFor();
    await page.getByText('Internal Error', { exact: true }).waitFor();
    assert.ok(logged.length > 0, 'nothing was written to the console');
  });
});

// Records, before every frame the page draws, the text it shows (innerText
// leaves out what is hidden), and keeps the first start screen drawn.
function sampleFrames() {
  const frames = [];
  window.__frames = frames;
  const sample = () => {
    const text = document.body?.innerText.trim() ?? '';
    frames.push(text);
    if (text.includes('Starting...'))
      window.__firstStartScreen ??= document.querySelector('.start');
    if (frames.length < 2000) requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}
const sampledFrames = (page) => page.evaluate(() => window.__frames);
const sampling = (more) => async (page) => {
  await page.addInitScript(sampleFrames);
  await more?.(page);
};
// None of the interface's scripts arrive: what shows is the page as the host sent it.
const withoutScripts = sampling((page) => page.route('**/_app/**/*.js', (r) => r.abort()));

describe('the start screen in the start page itself', () => {
  test('is drawn before any script runs, at the start route only', async () => {
    for (const path of [START_ROUTE, START_PAGE]) {
      const page = await open(path, { setUp: withoutScripts });
      await page.getByText('Starting...', { exact: true }).waitFor();
      await page.getByRole('heading', { name: 'Pos Silvanode' }).waitFor();
      assert.ok(await page.getByRole('img', { name: 'Tovanel' }).isVisible(), path);
    }
    for (const path of ['/no/such/page', '/index.html/x', DASHBOARD_ROUTE]) {
      const page = await open(path, { setUp: withoutScripts });
      await page.waitForLoadState('load');
      await until(async () => (await sampledFrames(page)).length > 5, { what: 'frames' });
      assert.deepEqual(
        (await sampledFrames(page)).filter((text) => text !== ''),
        [],
        `${path} showed something without its scripts`,
      );
    }
  });

  test('is taken over by the router, not drawn again', async () => {
    const page = await open(START_ROUTE, {
      baseUrl: await stoppedServiceUrl(),
      setUp: sampling(),
    });
    await waitForFailedState(page);
    const frames = await sampledFrames(page);
    assert.match(
      frames.find((text) => text !== ''),
      /^Pos Silvanode\s+Starting\.\.\.$/,
    );
    assert.equal(
      await page.evaluate(() => window.__firstStartScreen === document.querySelector('.start')),
      true,
      'the start screen drawn first was replaced',
    );
  });

  test('never shows on another address, in any frame until its own screen is drawn', async () => {
    const cases = [
      ['/no/such/page', /^404\s+Not Found$/],
      ['/index.html/x', /^404\s+Not Found$/],
      ['/dashboard/index.html', /^404\s+Not Found$/],
      // A reload on another screen.
      [DASHBOARD_ROUTE, /Sync Status/],
      [REGISTER_ROUTE, /Login Code/],
    ];
    for (const [path, drawn] of cases) {
      const page = await open(path, { setUp: sampling() });
      await until(async () => (await sampledFrames(page)).some((text) => drawn.test(text)), {
        what: `${path} to draw its screen`,
      });
      const shown = (await sampledFrames(page)).filter((text) => text.includes('Starting...'));
      assert.deepEqual(shown, [], `${path} flashed the start screen`);
    }
  });
});
