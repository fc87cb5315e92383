import { expect, it } from 'vitest';
import { createSpinnerService } from './spinnerService';

it('is one flag, not a counter', () => {
  const spinner = createSpinnerService();
  expect(spinner.loading.get()).toBe(false);
  spinner.setLoading();
  spinner.setLoading();
  spinner.setNotLoading();
  expect(spinner.loading.get()).toBe(false);
});
