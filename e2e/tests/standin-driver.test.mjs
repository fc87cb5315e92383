// The stand-in driver on its own: a small client plays the test
// WebView2Loader.dll's side of the wire, and a second DevTools client looks
// at the browser the page is shown in.
import assert from 'node:assert/strict';
import http from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium as playwright } from 'playwright-core';
import { requiredPermission } from '../../standin/driver/address-space.mjs';
import { jsonLines } from '../../standin/driver/wire.mjs';
import { startDebuggableChromium, startStandinDriver } from '../lib/standin.mjs';

const CONTEXT_ALL = 0;
const ORIGIN = 'http://tovanel.localhost';
// COREWEBVIEW2_PERMISSION_STATE and _KIND
const [PERMISSION_DEFAULT, PERMISSION_ALLOW, PERMISSION_DENY] = [0, 1, 2];
const LOOPBACK_NETWORK = 14;

/**
 * A client speaking the loader's side: call(op, fields) resolves with the
 * answer, send(op, fields) sends without one, next(event, match?) waits for
 * an event, and `serve` answers filtered requests from a table of pages.
 */
async function fakeLoader(address, pages = {}) {
  const [host, port] = address.split(':');
  const socket = connect(Number(port), host);
  await new Promise((resolve, reject) => socket.once('connect', resolve).once('error', reject));
  let nextId = 1;
  const answers = new Map();
  const seen = [];
  const waiters = [];
  const client = {
    seen,
    /** How navigations are decided: (uri) => cancel. */
    cancelNavigation: () => false,
    /** How permissions are decided: (event) => { state, savesInProfile }. */
    decidePermission: () => ({ state: PERMISSION_ALLOW, savesInProfile: false }),
    call(op, fields = {}) {
      const id = nextId++;
      wire.write({ id, op, ...fields });
      return new Promise((resolve) => answers.set(id, resolve));
    },
    send: (op, fields = {}) => wire.write({ op, ...fields }),
    next(event, match = () => true, timeoutMs = 30000) {
      const found = seen.find((e) => e.event === event && match(e) && !e.taken);
      if (found) return Promise.resolve(Object.assign(found, { taken: true }));
      return new Promise((resolve, reject) => {
        const timer = setTimeout(
          () => reject(new Error(`no ${event} event within ${timeoutMs} ms`)),
          timeoutMs,
        );
        waiters.push({
          test: (e) => e.event === event && match(e),
          resolve: (e) => {
            clearTimeout(timer);
            resolve(Object.assign(e, { taken: true }));
          },
        });
      });
    },
    close: () => socket.destroy(),
  };
  const wire = jsonLines(socket, {
    onBadLine: (line) => assert.fail(`the driver sent ${line}`),
    onMessage(m) {
      if (m.id !== undefined) {
        answers.get(m.id)?.(m);
        answers.delete(m.id);
        return;
      }
      seen.push(m);
      if (m.event === 'navigationStarting') {
        client.send('navigationDecision', {
          navigation: m.navigation,
          cancel: client.cancelNavigation(m.uri),
        });
      } else if (m.event === 'permission') {
        client.send('permissionDecision', {
          permission: m.permission,
          ...client.decidePermission(m),
        });
      } else if (m.event === 'request') {
        const body = pages[new URL(m.uri).pathname];
        if (body === undefined) client.send('continue', { request: m.request });
        else {
          client.send('respond', {
            request: m.request,
            status: 200,
            reason: 'OK',
            headers: `Content-Type: ${contentType(m.uri)}\r\nAccess-Control-Allow-Origin: *\r\n`,
            body: Buffer.from(body).toString('base64'),
          });
        }
      }
      const i = waiters.findIndex((w) => w.test(m));
      if (i >= 0) waiters.splice(i, 1)[0].resolve(m);
    },
  });
  return client;
}

const contentType = (uri) =>
  new URL(uri).pathname.endsWith('.js') ? 'text/javascript' : 'text/html; charset=utf-8';

/**
 * Says hello, opens the view and adds the filters (with `sourceKinds`, as
 * AddWebResourceRequestedFilterWithRequestSourceKinds adds them); gives the client.
 */
async function openView(
  address,
  { profile = '/nonexistent', pages, filters = [`${ORIGIN}/*`], sourceKinds },
) {
  const client = await fakeLoader(address, pages);
  const hello = await client.call('hello', { profile, windowsProfile: 'C:\\p', args: '' });
  assert.match(hello.version ?? '', /^\d+\.\d+\.\d+\.\d+$/, JSON.stringify(hello));
  assert.equal((await client.call('createView', { parentVisible: true })).error, undefined);
  for (const uri of filters) {
    const added = await client.call('addFilter', { uri, context: CONTEXT_ALL, sourceKinds });
    assert.equal(added.error, undefined);
  }
  return client;
}

const evaluate = async (client, script) => (await client.call('execute', { script })).result;

/** Waits until the page's script gives `expected` (JSON text). */
async function pageShows(client, script, expected) {
  const end = Date.now() + 30000;
  let last;
  while (Date.now() < end) {
    last = await evaluate(client, script);
    if (last === expected) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.equal(last, expected, script);
}

describe('the stand-in driver in a browser it is lent', () => {
  let chromium;
  let driver;
  let observerBrowser;
  let observer;
  let client;
  let server;
  const serverHits = [];

  before(async () => {
    chromium = await startDebuggableChromium();
    driver = await startStandinDriver(['--cdp', chromium.url]);
    observerBrowser = await playwright.connectOverCDP(chromium.url);
    observer = await observerBrowser.newBrowserCDPSession();
    server = http.createServer((req, res) => {
      serverHits.push(req.url);
      res.setHeader('Access-Control-Allow-Origin', '*');
      res.end('from the network');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const framePage = `<script>chrome.webview.postMessage('from the frame')</script>`;
    client = await openView(driver.address, {
      filters: [`${ORIGIN}/*`, 'http://other.localhost/*'],
      pages: {
        '/index.html': `<title>Start</title><script>chrome.webview.postMessage('hello')</script>`,
        '/frame.html': framePage,
      },
    });
  });

  after(async () => {
    client?.close();
    await observerBrowser?.close();
    await driver?.stop();
    await chromium?.stop();
    server?.close();
  });

  test('a navigation is raised before it leaves, served by the answer, and the page posts with its URL', async () => {
    assert.equal((await client.call('navigate', { uri: `${ORIGIN}/index.html` })).error, undefined);
    const started = await client.next('navigationStarting');
    assert.deepEqual(
      { uri: started.uri, frame: started.frame, redirect: started.redirect },
      { uri: `${ORIGIN}/index.html`, frame: false, redirect: false },
    );
    const request = await client.next('request');
    assert.equal(request.context, 1, 'a document request');
    assert.ok(
      client.seen.indexOf(started) < client.seen.indexOf(request),
      'the navigation came after its request',
    );
    const message = await client.next('message');
    assert.deepEqual(
      { source: message.source, text: message.text, json: message.json, frame: message.frame },
      { source: `${ORIGIN}/index.html`, text: 'hello', json: '"hello"', frame: false },
    );
    await pageShows(client, 'document.title', '"Start"');
    const completed = await client.next('navigationCompleted', (e) => e.success);
    assert.equal(completed.navigation, started.navigation, 'the completion names its start');
  });

  test('execute gives the JSON of the completion value, and "null" for none or a throw', async () => {
    const cases = [
      ['({ a: [1, "two"], b: null })', '{"a":[1,"two"],"b":null}'],
      ['"text"', '"text"'],
      ['undefined', 'null'],
      ['var unused = 1;', 'null'],
      ['throw new Error("no")', 'null'],
      ['NaN', 'null'],
    ];
    for (const [script, json] of cases) assert.equal(await evaluate(client, script), json, script);
  });

  test("a message from a frame of another site carries that frame's URL", async () => {
    await evaluate(
      client,
      `document.body.append(Object.assign(document.createElement('iframe'),
         { src: 'http://other.localhost/frame.html' }))`,
    );
    const message = await client.next('message', (m) => m.text === 'from the frame');
    assert.equal(message.source, 'http://other.localhost/frame.html');
    assert.equal(message.frame, true);
    const started = client.seen.find(
      (e) => e.event === 'navigationStarting' && e.uri === 'http://other.localhost/frame.html',
    );
    assert.equal(started?.frame, true);
  });

  test('a request outside the filters goes to the network unseen', async () => {
    const before = client.seen.filter((e) => e.event === 'request').length;
    const url = `http://127.0.0.1:${server.address().port}/data`;
    await client.call('execute', {
      script: `fetch(${JSON.stringify(url)}).then((r) => r.text(), (e) => String(e)).then((t) => chrome.webview.postMessage(t))`,
    });
    assert.equal(
      (await client.next('message', (m) => m.text === 'from the network')).text,
      'from the network',
    );
    assert.equal(client.seen.filter((e) => e.event === 'request').length, before);
    assert.ok(serverHits.includes('/data'));
  });

  test('a cancelled navigation leaves the page where it was', async () => {
    client.cancelNavigation = (uri) => uri.startsWith('http://elsewhere.localhost');
    try {
      await evaluate(client, `location.href = 'http://elsewhere.localhost/away'`);
      const started = await client.next(
        'navigationStarting',
        (e) => e.uri === 'http://elsewhere.localhost/away',
      );
      assert.equal(started.frame, false);
      const completed = await client.next('navigationCompleted', (e) => !e.success);
      assert.equal(completed.navigation, started.navigation, 'the completion names its start');
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(await evaluate(client, 'location.href'), `"${ORIGIN}/index.html"`);
    } finally {
      client.cancelNavigation = () => false;
    }
  });

  test('window.open waits for the decision; a handled one opens nothing', async () => {
    const pagesBefore = await pageTargets(observer);
    const popup = `http://127.0.0.1:${server.address().port}/p`;
    await evaluate(client, `window.open('${popup}'); 0`);
    const asked = await client.next('newWindow');
    assert.equal(asked.uri, popup);
    client.send('newWindowDecision', { window: asked.window, handled: true, cancel: false });
    const end = Date.now() + 5000;
    while ((await pageTargets(observer)).length > pagesBefore.length && Date.now() < end) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal((await pageTargets(observer)).length, pagesBefore.length);
    assert.ok(!serverHits.some((u) => u === '/p'));
  });

  test('bad requests get an error answer, and the connection lives on', async () => {
    const cases = [
      ['frobnicate', {}, /unknown op "frobnicate"/],
      ['addFilter', { uri: 5, context: 0 }, /uri must be text/],
      ['addFilter', { uri: 'x', context: 'all' }, /context must be/],
      ['addFilter', { uri: 'x', context: 0, sourceKinds: 0 }, /sourceKinds must be/],
      ['addFilter', { uri: 'x', context: 0, sourceKinds: 2 ** 32 }, /sourceKinds must be/],
      ['navigate', { uri: 'not a uri' }, /Invalid URL/],
      ['createView', {}, /already has its web view/],
      ['hello', { profile: '/p' }, /already said/],
    ];
    for (const [op, fields, error] of cases) {
      assert.match((await client.call(op, fields)).error ?? '', error, op);
    }
    assert.equal(await evaluate(client, '1 + 1'), '2');
  });

  test("a crash of the page's process is reported as a render-process failure", async () => {
    const page = observerBrowser
      .contexts()
      .flatMap((c) => c.pages())
      .find((p) => p.url() === `${ORIGIN}/index.html`);
    const session = await page.context().newCDPSession(page);
    session.send('Page.crash').catch(() => {});
    assert.equal((await client.next('processFailed')).kind, 1);
  });

  test('close closes the page and leaves the lent browser running', async () => {
    const before = await pageTargets(observer);
    assert.equal((await client.call('close')).error, undefined);
    assert.equal((await pageTargets(observer)).length, before.length - 1);
    assert.ok((await observer.send('Browser.getVersion')).product);
  });
});

// COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS
const [SOURCE_DOCUMENT, SOURCE_SHARED_WORKER, SOURCE_ALL] = [1, 2, 0xffffffff];

describe('requests of workers and of frames of other sites under the stand-in driver', () => {
  let driver;
  let server;
  let other; // a second loopback origin the filters cover: the network answers there too
  let frameServer; // a loopback site of its own, so its frame runs in a process of its own

  // Each source fetches `${other}/<name>` and posts "<name>: <what it read>".
  const fetchAndPost = (name, post) =>
    `fetch(${JSON.stringify(`${other}/${name}`)}).then((r) => r.text(), (e) => String(e))` +
    `.then((t) => ${post}(${JSON.stringify(`${name}: `)} + t))`;
  const workerUrl = (body) => `URL.createObjectURL(new Blob([${JSON.stringify(body)}]))`;
  const sources = () => ({
    page: fetchAndPost('page', 'chrome.webview.postMessage'),
    // Up to three workers, until one reads the program's answer: now and then
    // a new worker runs before the driver intercepts its requests (PROTOCOL.md).
    shared: `(async () => {
      let read;
      for (let i = 0; i < 3 && read !== 'shared: from the program'; i++) {
        const w = new SharedWorker(${workerUrl(
          `onconnect = (c) => ${fetchAndPost('shared', 'c.ports[0].postMessage')}`,
        )});
        read = await new Promise((resolve) => (w.port.onmessage = (e) => resolve(e.data)));
      }
      chrome.webview.postMessage(read);
    })()`,
    worker: `new Worker(${workerUrl(fetchAndPost('worker', 'postMessage'))}).onmessage = (e) => chrome.webview.postMessage(e.data)`,
    frame: `document.body.append(Object.assign(document.createElement('iframe'), { src: ${JSON.stringify(
      `http://127.0.0.2:${frameServer.address().port}/frame.html`,
    )} }))`,
  });

  before(async () => {
    server = http.createServer((_req, res) => {
      res.setHeader('Access-Control-Allow-Origin', '*');
      res.end('from the network');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    other = `http://127.0.0.1:${server.address().port}`;
    frameServer = http.createServer((_req, res) => {
      res.setHeader('Content-Type', 'text/html');
      res.end(`<script>${fetchAndPost('frame', 'chrome.webview.postMessage')}</script>`);
    });
    await new Promise((r) => frameServer.listen(0, '127.0.0.2', r));
    driver = await startStandinDriver();
  });

  after(async () => {
    await driver?.stop();
    server?.close();
    frameServer?.close();
  });

  /** Runs every source in a view whose filter of `other` has `sourceKinds`; gives what each read and the requests raised. */
  async function run(sourceKinds) {
    const pages = { '/index.html': '<title>Console</title>' };
    for (const name of ['page', 'worker', 'shared', 'frame'])
      pages[`/${name}`] = 'from the program';
    // The page itself comes through a filter of its own.
    const client = await openView(driver.address, { pages });
    const added = await client.call('addFilter', { uri: `${other}/*`, context: 0, sourceKinds });
    assert.equal(added.error, undefined);
    try {
      await client.call('navigate', { uri: `${ORIGIN}/index.html` });
      await pageShows(client, 'document.title', '"Console"');
      const read = {};
      for (const [name, script] of Object.entries(sources())) {
        await client.call('execute', { script: `${script}; 0` });
        const { text } = await client.next('message', (m) => m.text?.startsWith(`${name}: `));
        read[name] = text.slice(name.length + 2);
      }
      const raised = client.seen.filter((e) => e.event === 'request' && e.uri.startsWith(other));
      return { read, raised };
    } finally {
      await client.call('close');
      client.close();
    }
  }

  test('the deprecated filter sees the page only; one with source kinds sees the kinds it names', async () => {
    const cases = [
      {
        sourceKinds: undefined,
        read: {
          page: 'from the program',
          worker: 'from the network',
          shared: 'from the network',
          frame: 'from the network',
        },
      },
      {
        sourceKinds: SOURCE_ALL,
        read: {
          page: 'from the program',
          worker: 'from the program',
          shared: 'from the program',
          frame: 'from the program',
        },
      },
      {
        sourceKinds: SOURCE_SHARED_WORKER,
        read: {
          page: 'from the network',
          worker: 'from the network',
          shared: 'from the program',
          frame: 'from the network',
        },
      },
    ];
    for (const c of cases) {
      const { read } = await run(c.sourceKinds);
      assert.deepEqual(read, c.read, `source kinds ${c.sourceKinds}`);
    }
  });

  test('each raised request says its source kind and whether it left the page process', async () => {
    const { raised } = await run(SOURCE_ALL);
    const tags = Object.fromEntries(
      raised.map((e) => [new URL(e.uri).pathname, [e.sourceKind, e.isolated]]),
    );
    assert.deepEqual(tags, {
      '/page': [SOURCE_DOCUMENT, false],
      '/worker': [SOURCE_DOCUMENT, true],
      '/shared': [SOURCE_SHARED_WORKER, true],
      '/frame': [SOURCE_DOCUMENT, true],
    });
  });
});

async function pageTargets(cdp, match = () => true) {
  const { targetInfos } = await cdp.send('Target.getTargets');
  return targetInfos.filter((t) => t.type === 'page' && match(t));
}

describe('the stand-in driver with a browser of its own', () => {
  test('uses the given profile, so local storage outlives a restart', async () => {
    const profile = mkdtempSync(path.join(tmpdir(), 'tovanel-standin-profile-'));
    const driver = await startStandinDriver();
    try {
      const pages = { '/index.html': '<title>Kept</title>' };
      for (const [script, expected] of [
        ['localStorage.setItem("kept", "yes"); localStorage.getItem("kept")', '"yes"'],
        ['localStorage.getItem("kept")', '"yes"'],
      ]) {
        const client = await openView(driver.address, { profile, pages });
        await client.call('navigate', { uri: `${ORIGIN}/index.html` });
        await pageShows(client, 'document.title', '"Kept"');
        assert.equal(await evaluate(client, script), expected);
        await client.call('close');
        client.close();
      }
    } finally {
      await driver.stop();
      rmSync(profile, { recursive: true, force: true });
    }
  });
});

describe('the stand-in driver keeps settings as WebView2 does', () => {
  test('a setting made once a navigation started counts from the next one', async () => {
    const work = mkdtempSync(path.join(tmpdir(), 'tovanel-standin-settings-'));
    const record = path.join(work, 'record');
    const chromium = await startDebuggableChromium();
    const driver = await startStandinDriver(['--cdp', chromium.url, '--record', record]);
    const observerBrowser = await playwright.connectOverCDP(chromium.url);
    let client;
    try {
      client = await openView(driver.address, { pages: { '/index.html': '<title>Menu</title>' } });
      const menusShown = () =>
        readFileSync(record, 'utf8')
          .split('\n')
          .filter((line) => line === '{"shown":"contextMenu"}').length;
      const load = async () => {
        await client.call('navigate', { uri: `${ORIGIN}/index.html?${Date.now()}` });
        await pageShows(client, 'document.readyState', '"complete"');
      };
      const rightClick = async () => {
        const page = observerBrowser
          .contexts()
          .flatMap((c) => c.pages())
          .find((p) => p.url().startsWith(`${ORIGIN}/`));
        await page.mouse.click(20, 20, { button: 'right' });
        await new Promise((r) => setTimeout(r, 500));
        return menusShown();
      };
      // [setting before the step, load again first, menus shown after a right click]
      const steps = [
        [false, true, 0],
        [true, false, 0], // made after the navigation started: not yet
        [undefined, true, 1],
        [undefined, false, 2],
      ];
      for (const [contextMenus, reload, shown] of steps) {
        if (contextMenus !== undefined) client.send('settings', { contextMenus });
        if (reload) await load();
        assert.equal(await rightClick(), shown, JSON.stringify({ contextMenus, reload }));
      }
      // A right click whose default the page prevents shows nothing either.
      await evaluate(client, `addEventListener('contextmenu', (e) => e.preventDefault()); 0`);
      assert.equal(await rightClick(), 2);
    } finally {
      client?.close();
      await observerBrowser.close();
      await driver.stop();
      await chromium.stop();
      rmSync(work, { recursive: true, force: true });
    }
  });
});

describe('Local Network Access under the stand-in driver', () => {
  let agent;
  const agentHits = [];
  let driver;
  const pages = { '/index.html': '<title>Console</title>' };

  before(async () => {
    agent = http.createServer((req, res) => {
      agentHits.push(req.url);
      res.setHeader('Access-Control-Allow-Origin', '*');
      res.end('from the agent');
    });
    await new Promise((r) => agent.listen(0, '127.0.0.1', r));
    driver = await startStandinDriver();
  });

  after(async () => {
    await driver?.stop();
    agent?.close();
  });

  /** One run on `profile`: the page fetches the Agent on loopback; gives what it read and the permission events. */
  async function fetchAgent(profile, decide, path, beforeLoad = async () => {}) {
    const client = await openView(driver.address, { profile, pages });
    client.decidePermission = decide;
    try {
      await beforeLoad(client);
      await client.call('navigate', { uri: `${ORIGIN}/index.html` });
      await pageShows(client, 'document.title', '"Console"');
      const url = `http://127.0.0.1:${agent.address().port}${path}`;
      await client.call('execute', {
        script: `fetch(${JSON.stringify(url)}).then((r) => r.text(), (e) => String(e)).then((t) => chrome.webview.postMessage(t))`,
      });
      const { text } = await client.next('message');
      return { text, asked: client.seen.filter((e) => e.event === 'permission') };
    } finally {
      await client.call('close');
      client.close();
    }
  }

  test("the page's first loopback request asks the program, and Chromium keeps to the answer", async () => {
    const cases = [
      [PERMISSION_ALLOW, 'from the agent'],
      [PERMISSION_DENY, 'TypeError: Failed to fetch'],
      [PERMISSION_DEFAULT, 'TypeError: Failed to fetch'], // a prompt no one answers
    ];
    for (const [state, read] of cases) {
      const profile = mkdtempSync(path.join(tmpdir(), 'tovanel-standin-lna-'));
      try {
        const where = `/state-${state}`;
        const { text, asked } = await fetchAgent(profile, () => ({ state }), where);
        assert.equal(text, read, `state ${state}`);
        assert.deepEqual(
          asked.map((e) => ({ kind: e.kind, uri: e.uri })),
          [{ kind: LOOPBACK_NETWORK, uri: `${ORIGIN}/index.html` }],
          `state ${state}`,
        );
        assert.equal(agentHits.includes(where), state === PERMISSION_ALLOW, `state ${state}`);
      } finally {
        rmSync(profile, { recursive: true, force: true });
      }
    }
  });

  test('an answer is kept in the profile, and asked again at the next start, unless the program says not to keep it', async () => {
    for (const savesInProfile of [true, false]) {
      const profile = mkdtempSync(path.join(tmpdir(), 'tovanel-standin-lna-'));
      try {
        const deny = () => ({ state: PERMISSION_DENY, savesInProfile });
        await fetchAgent(profile, deny, '/first');
        // The next start allows, if it is asked at all.
        const allow = () => ({ state: PERMISSION_ALLOW, savesInProfile });
        const { text, asked } = await fetchAgent(profile, allow, '/second');
        assert.equal(asked.length, savesInProfile ? 0 : 1, `savesInProfile ${savesInProfile}`);
        assert.equal(
          text,
          savesInProfile ? 'TypeError: Failed to fetch' : 'from the agent',
          `savesInProfile ${savesInProfile}`,
        );
      } finally {
        rmSync(profile, { recursive: true, force: true });
      }
    }
  });

  test("SetPermissionState's state is kept in the profile, and the page asks nothing", async () => {
    const profile = mkdtempSync(path.join(tmpdir(), 'tovanel-standin-lna-'));
    try {
      const deny = () => ({ state: PERMISSION_DENY, savesInProfile: false });
      const allowFirst = async (client) => {
        const cases = [
          [{ kind: LOOPBACK_NETWORK, origin: ORIGIN, state: PERMISSION_ALLOW }, undefined],
          [{ kind: 3, origin: ORIGIN, state: PERMISSION_ALLOW }, /kind 3 is not modelled/],
          [{ kind: LOOPBACK_NETWORK, origin: 'nonsense', state: 1 }, /Invalid URL/],
          [{ kind: LOOPBACK_NETWORK, origin: ORIGIN }, /must be numbers/],
        ];
        for (const [fields, error] of cases) {
          const { error: got } = await client.call('setPermission', fields);
          if (error) assert.match(got ?? '', error, JSON.stringify(fields));
          else assert.equal(got, undefined, JSON.stringify(fields));
        }
      };
      for (const [beforeLoad, where] of [
        [allowFirst, '/set'],
        [undefined, '/kept'], // the next start, on the same profile
      ]) {
        const { text, asked } = await fetchAgent(profile, deny, where, beforeLoad);
        assert.equal(text, 'from the agent', where);
        assert.equal(asked.length, 0, where);
      }
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  });

  test('the permission a request needs, by the address spaces of its document and target', () => {
    const cases = [
      ['public', 'http://127.0.0.1:9000/api', LOOPBACK_NETWORK],
      ['public', 'http://localhost:9000/api', LOOPBACK_NETWORK],
      ['public', 'http://[::1]:9000/api', LOOPBACK_NETWORK],
      ['local', 'http://127.0.0.1:9000/api', LOOPBACK_NETWORK],
      ['public', 'http://192.168.1.20:9000/api', 13],
      ['public', 'http://10.0.0.5/', 13],
      ['public', 'http://172.16.0.1/', 13],
      ['public', 'http://172.31.255.1/', 13],
      ['public', 'http://172.32.0.1/', null],
      ['public', 'http://example.test/', null],
      ['local', 'http://192.168.1.20/', null],
      ['loopback', 'http://127.0.0.1:9000/api', null],
      ['public', 'not a url', null],
    ];
    for (const [from, target, kind] of cases) {
      assert.equal(requiredPermission(from, target), kind, `${from} -> ${target}`);
    }
  });
});

describe("the stand-in driver shows the web view's default background", () => {
  let chromium;
  let driver;
  let observerBrowser;
  let client;

  before(async () => {
    chromium = await startDebuggableChromium();
    driver = await startStandinDriver(['--cdp', chromium.url]);
    observerBrowser = await playwright.connectOverCDP(chromium.url);
  });

  after(async () => {
    client?.close();
    await observerBrowser?.close();
    await driver?.stop();
    await chromium?.stop();
  });

  const openPages = () => observerBrowser.contexts().flatMap((c) => c.pages());

  /** The colour at the middle of page `view`, as Chromium paints it. */
  async function shown(view) {
    const shot = (await view.screenshot()).toString('base64');
    // Decoded by the browser: a page of its own reads the picture's pixels.
    const reader = await observerBrowser.contexts()[0].newPage();
    try {
      return await reader.evaluate(async (png) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const [r, g, b] = context.getImageData(image.width >> 1, image.height >> 1, 1, 1).data;
        return [r, g, b];
      }, shot);
    } finally {
      await reader.close();
    }
  }

  test('from createView before any document, and as each later colour says', async () => {
    client = await fakeLoader(driver.address);
    await client.call('hello', { profile: '/nonexistent', windowsProfile: 'C:\\p', args: '' });
    const before = openPages();
    const made = await client.call('createView', {
      parentVisible: true,
      background: { r: 47, g: 47, b: 47, a: 255 },
    });
    assert.equal(made.error, undefined);
    let view;
    const found = Date.now() + 10000;
    while (!view && Date.now() < found) {
      view = openPages().find((p) => !before.includes(p));
      if (!view) await new Promise((r) => setTimeout(r, 50));
    }
    assert.ok(view, "the view's page did not open");
    assert.deepEqual(await shown(view), [47, 47, 47]);
    client.send('background', { r: 200, g: 10, b: 30, a: 255 });
    const end = Date.now() + 10000;
    let colour;
    while (Date.now() < end && String(colour) !== '200,10,30') {
      colour = await shown(view);
    }
    assert.deepEqual(colour, [200, 10, 30]);
  });
});
