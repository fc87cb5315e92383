// The start page shell carries the start screen, drawn when the interface is
// built, so that the window shows it before any script runs; the router then
// hydrates that drawing rather than drawing the screen a second time.
//
// The host answers every address that names no file with this same page (the
// 404 page, a reload of an unknown address). There the drawn start screen must
// never show, not even for one frame. So the page's head, before anything of
// the body is drawn, marks the document when its address is not the start
// route, which hides the drawn screen; and the router's start call, when it
// runs, drops the drawing and starts afresh on the address (no hydration),
// which then draws the route's own screen or the 404 page.
import { START_PAGE, START_ROUTE } from './routes.js';

/** The container the page's screens are drawn in (app.html). */
export const CONSOLE_CONTAINER_ID = 'console';
/** The class on <html> while a drawn start screen stands on another address. */
export const NOT_START_CLASS = 'not-start-route';
/** The global function the start call asks whether to hydrate. */
export const HYDRATE_GUARD = 'hydratesStartScreen';

// SvelteKit's start call in a page it drew: the third argument is what to
// hydrate. Without it, the router draws the current address from scratch.
const START_CALL = 'kit.start(app, element, {';

/** The script and style the start page's head gets. */
export function startShellHead(): string {
  const paths = JSON.stringify([START_ROUTE, START_PAGE]);
  return (
    `<style>html.${NOT_START_CLASS} #${CONSOLE_CONTAINER_ID} > * { display: none; }</style>` +
    `<script>` +
    `if (!${paths}.includes(location.pathname)) document.documentElement.classList.add('${NOT_START_CLASS}');` +
    `function ${HYDRATE_GUARD}(element) {` +
    `const root = document.documentElement;` +
    `if (!root.classList.contains('${NOT_START_CLASS}')) return true;` +
    `element.replaceChildren();` +
    `root.classList.remove('${NOT_START_CLASS}');` +
    `return false;` +
    `}` +
    `</script>`
  );
}

/**
 * Adds the guard to the start page as SvelteKit wrote it. Fails when the page
 * does not have the shape the guard relies on, so that a changed framework
 * breaks the build rather than the 404 page.
 */
export function guardStartShell(html: string): string {
  const starts = html.split(START_CALL).length - 1;
  if (starts !== 1)
    throw new Error(`start page: expected one hydrating start call, found ${starts}`);
  if (!html.includes(`id="${CONSOLE_CONTAINER_ID}"`)) {
    throw new Error(`start page: no container with the id "${CONSOLE_CONTAINER_ID}"`);
  }
  if (!html.includes('</head>')) throw new Error('start page: no </head>');
  return html
    .replace('</head>', `${startShellHead()}</head>`)
    .replace(START_CALL, `kit.start(app, element, ${HYDRATE_GUARD}(element) && {`);
}
