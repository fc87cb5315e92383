import type { Handle } from '@sveltejs/kit';
import { START_ROUTE } from '$services/routes';
import { guardStartShell } from '$services/startShell';

// Runs only while the interface is built, when the page shells are written:
// the start route's shell, which carries the drawn start screen and answers
// every unknown address, gets the guard that keeps that screen off them.
export const handle: Handle = ({ event, resolve }) =>
  resolve(event, {
    transformPageChunk:
      event.route.id === START_ROUTE ? ({ html }) => guardStartShell(html) : undefined,
  });
