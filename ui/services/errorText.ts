// The text of a failure, whatever was thrown or rejected: an error's own
// message, and any other value (the host's reply texts) in its text form.
export function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
