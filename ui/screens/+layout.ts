// The page shells are prerendered. Every screen is drawn in the page, except
// the start screen, which its shell carries as well (+page.ts).
export const prerender = true;
export const ssr = false;
