// The error records the simulated Agent answers with: { code, message }, and
// the HTTP status each goes with (from the shared fixture).
import fixture from './fixture.js';

export const apiErrors = fixture.errors;

export function errorBody({ code, message }) {
  return { code, message };
}
