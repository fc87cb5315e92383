import type { Reroute } from '@sveltejs/kit';
import { START_PAGE, START_ROUTE } from '$services/routes';

// The host opens the console at its start page, index.html, which is the
// start route's page shell: the router draws the start screen for it. Every
// other address keeps its own route (an unknown one gets the 404 page).
export const reroute: Reroute = ({ url }) => {
  if (url.pathname === START_PAGE) return START_ROUTE;
};
