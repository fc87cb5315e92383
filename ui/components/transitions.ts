// The fade-in of a screen entered from another screen. The router mounts the
// first screen of a page load without intro transitions, so a screen opened
// directly at its address shows at once; use it as `in:screenFade|global` so
// that it also runs when the screen's route frame is created with it.
import type { TransitionConfig } from 'svelte/transition';

export const SCREEN_FADE_MS = 200;

export function screenFade(_node: Element): TransitionConfig {
  return { duration: SCREEN_FADE_MS, easing: (t) => t, css: (t) => `opacity: ${t}` };
}
