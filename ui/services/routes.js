// The addresses of the console's screens. A plain ES module so that the
// browser tests, which run in Node without a build step, name the same routes.

/** The start screen: logs in, then moves on to the dashboard or registration. */
export const START_ROUTE = '/';
/** The start page by its own name, which the window opens: the start screen too. */
export const START_PAGE = '/index.html';
/** Registration with the Login Code. */
export const REGISTER_ROUTE = '/register';
/** The store's sync status and actions. */
export const DASHBOARD_ROUTE = '/dashboard';
/** The Agent's configuration and connection settings. */
export const ADMIN_ROUTE = '/dashboard/admin';
