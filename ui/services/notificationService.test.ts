import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createNotificationService, messageText } from './notificationService';

describe('notificationService', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('turns an error into a success at 3 s and hides 5 s after the latest, at 8 s', () => {
    const service = createNotificationService();
    expect(service.showNotification.get()).toBe(false);
    service.setError('boom');
    expect(service.showNotification.get()).toBe(true);
    expect(service.notification.get()).toEqual({
      title: 'Error',
      message: 'boom',
      isSuccess: false,
    });

    vi.advanceTimersByTime(3000);
    service.setSuccess('done');
    expect(service.notification.get()).toEqual({
      title: 'Success',
      message: 'done',
      isSuccess: true,
    });

    vi.advanceTimersByTime(4999);
    expect(service.showNotification.get()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(service.showNotification.get()).toBe(false);
    // Hiding keeps the record; only the flag changes.
    expect(service.notification.get()?.message).toBe('done');
  });

  it('sets the flag before the record, so a view sees both once the record arrives', () => {
    const service = createNotificationService();
    const events: string[] = [];
    service.showNotification.subscribe((v) => events.push(`show ${v}`));
    service.notification.subscribe((v) => events.push(`record ${v?.title ?? 'none'}`));
    events.length = 0;
    service.setError('x');
    expect(events).toEqual(['show true', 'record Error']);
  });

  it('close hides at once and leaves nothing pending', () => {
    const service = createNotificationService();
    service.setError('x');
    service.close();
    expect(service.showNotification.get()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('holds at most one pending hide', () => {
    const service = createNotificationService();
    service.setError('a');
    service.setError('b');
    service.setSuccess('c');
    expect(vi.getTimerCount()).toBe(1);
  });
});

describe('messageText', () => {
  it.each([
    ['text', 'Network Error: refused', 'Network Error: refused'],
    [
      'an error object',
      new Error('Failed to parse response: x'),
      'Error: Failed to parse response: x',
    ],
    ['nothing', undefined, ''],
    ['a record', { a: 1 }, '{"a":1}'],
    ['a number', 42, '42'],
  ])('%s', (_, message, text) => {
    expect(messageText(message)).toBe(text);
  });
});
