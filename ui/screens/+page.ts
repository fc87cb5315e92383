// The start screen is drawn into its page shell when the interface is built,
// so the window shows it before any script has run; the router then takes the
// drawn screen over instead of drawing it again (see hooks.server.ts).
export const ssr = true;
