// The one notification of the toast, hidden 5 seconds after the latest one.
import { jsonText } from './exactJson';
import { lazy } from './lazy';
import { createStore, type ReadableStore } from './store';

export const NOTIFICATION_HIDE_MS = 5000;

export interface NotificationState {
  title: 'Error' | 'Success';
  /** Normally text; error objects are shown as "Error: " and their text. */
  message: unknown;
  isSuccess: boolean;
}

/** The text the toast shows for a message: text unchanged, an error object as "Error: " and its text. */
export function messageText(message: unknown): string {
  if (typeof message === 'string') return message;
  if (message instanceof Error) return `Error: ${message.message}`;
  if (message === null || message === undefined) return '';
  if (typeof message === 'object') {
    try {
      return jsonText(message);
    } catch {
      return String(message);
    }
  }
  return String(message);
}

export interface NotificationService {
  readonly notification: ReadableStore<NotificationState | null>;
  readonly showNotification: ReadableStore<boolean>;
  setError(message: unknown): void;
  setSuccess(message: unknown): void;
  close(): void;
}

export function createNotificationService(): NotificationService {
  const notification = createStore<NotificationState | null>(null);
  const showNotification = createStore(false);
  let pendingHide: ReturnType<typeof setTimeout> | undefined;

  const cancelHide = () => {
    if (pendingHide !== undefined) clearTimeout(pendingHide);
    pendingHide = undefined;
  };
  const close = () => {
    showNotification.set(false);
    cancelHide();
  };
  const show = (state: NotificationState) => {
    showNotification.set(true);
    notification.set(state);
    cancelHide();
    pendingHide = setTimeout(close, NOTIFICATION_HIDE_MS);
  };

  return {
    notification: notification.readable,
    showNotification: showNotification.readable,
    setError: (message) => show({ title: 'Error', message, isSuccess: false }),
    setSuccess: (message) => show({ title: 'Success', message, isSuccess: true }),
    close,
  };
}

export const notificationService: NotificationService = lazy(() => createNotificationService());
