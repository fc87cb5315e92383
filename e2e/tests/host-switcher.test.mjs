// The host URL switcher's checks in a browser through console-bridge: the web
// view's own URL parser is more lenient with host names than the standard.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { consoleForFile } from '../lib/dashboard-fixture.mjs';
import { REGISTER_ROUTE } from '../../ui/services/routes.js';

const con = consoleForFile();

async function openSwitcher() {
  const page = await con.open(REGISTER_ROUTE);
  await page.getByRole('button', { name: 'Change Host Url' }).click();
  return page;
}

/** What the switcher shows for `text`: its error line, or '' without one, and "Change Url" enabled. */
async function verdict(page, text) {
  await page.getByLabel('Agent service URL').fill(text);
  const error = page.locator('.error-text');
  return {
    error: (await error.count()) === 0 ? '' : await error.innerText(),
    canChange: await page.getByRole('button', { name: 'Change Url' }).isEnabled(),
  };
}

describe('host names the standard refuses', () => {
  const refused = ['http://a%20b', 'http://x\u00A0y', 'http://exa\u3000mple', 'http://xn--a'];

  test('the browser parses them, the switcher refuses them, nothing is stored', async () => {
    const page = await openSwitcher();
    const parsed = await page.evaluate((texts) => texts.filter((t) => URL.canParse(t)), refused);
    assert.deepEqual(parsed, refused, "the browser's URL alone would take them");
    for (const text of refused) {
      assert.deepEqual(
        await verdict(page, text),
        { error: 'Invalid URL format', canChange: false },
        text,
      );
    }
    assert.equal(await page.evaluate(() => localStorage.getItem('baseUrl')), con.sim.baseUrl);
  });

  test('valid hosts stay accepted', async () => {
    const page = await openSwitcher();
    for (const text of [
      'http://xn--mnchen-3ya.example:9000',
      'http://münchen.example:9000',
      'http://[::1]:9000',
      'http://192.168.1.20:9000',
      'HTTP://LOCALHOST:9000',
    ]) {
      assert.deepEqual(await verdict(page, text), { error: '', canChange: true }, text);
    }
  });
});
