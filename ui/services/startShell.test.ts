import { describe, expect, it } from 'vitest';
import { CONSOLE_CONTAINER_ID, guardStartShell, NOT_START_CLASS } from './startShell';

// The start page as SvelteKit writes it, cut down to what the guard touches.
const page = `<html><head><link href="/a.css" rel="stylesheet"></head><body>
<div id="${CONSOLE_CONTAINER_ID}" style="display: contents"><div class="start">Starting...</div>
<script>
  const element = document.currentScript.parentElement;
  Promise.all([]).then(([kit, app]) => {
    kit.start(app, element, {
      node_ids: [0, 3]
    });
  });
</script></div></body></html>`;

const headScript = (html: string) => html.match(/<head>.*<script>(.*?)<\/script><\/head>/s)![1];

// Runs the guarded head script and then the start call's first argument
// check, as the page does, at the address `pathname`.
function runGuard(pathname: string) {
  const classes = new Set<string>();
  const document = {
    documentElement: {
      classList: {
        add: (c: string) => classes.add(c),
        remove: (c: string) => classes.delete(c),
        contains: (c: string) => classes.has(c),
      },
    },
  };
  let cleared = false;
  const element = { replaceChildren: () => (cleared = true) };
  const guard = new Function(
    'location',
    'document',
    `${headScript(guardStartShell(page))}; return hydratesStartScreen;`,
  )({ pathname }, document);
  const hiddenBeforeStart = classes.has(NOT_START_CLASS);
  const hydrates = guard(element);
  return { hiddenBeforeStart, hydrates, cleared, hiddenAfterStart: classes.has(NOT_START_CLASS) };
}

describe('guardStartShell', () => {
  it('hides the drawn start screen from the head, before the body, and gates the hydration on it', () => {
    const guarded = guardStartShell(page);
    const head = guarded.slice(0, guarded.indexOf('</head>'));
    expect(head).toContain(
      `html.${NOT_START_CLASS} #${CONSOLE_CONTAINER_ID} > * { display: none; }`,
    );
    expect(guarded).toContain('kit.start(app, element, hydratesStartScreen(element) && {');
    expect(guarded.indexOf('<div class="start">')).toBeGreaterThan(guarded.indexOf('</head>'));
  });

  it.each([
    ['/', true],
    ['/index.html', true],
    ['/register', false],
    ['/dashboard', false],
    ['/dashboard/admin', false],
    ['/no/such/page', false],
    ['/index.html/x', false],
    ['/dashboard/index.html', false],
  ])('at %s the drawn start screen is hydrated: %s', (pathname, start) => {
    expect(runGuard(pathname)).toEqual({
      hiddenBeforeStart: !start,
      hydrates: start,
      // Elsewhere the drawing goes before the router draws the address afresh.
      cleared: !start,
      hiddenAfterStart: false,
    });
  });

  it.each([
    ['no start call', page.replace('kit.start(app, element, {', 'kit.start(app, element);')],
    [
      'two start calls',
      page.replace('</body>', '<script>kit.start(app, element, {})</script></body>'),
    ],
    ['no container', page.replace(`id="${CONSOLE_CONTAINER_ID}"`, '')],
    ['no head', page.replace('</head>', '')],
  ])('fails the build on a page with %s', (_, html) => {
    expect(() => guardStartShell(html)).toThrow(/^start page: /);
  });
});
