// Every screen is drawn in the page; the shells are prerendered and empty.
export const prerender = true;
export const ssr = false;
