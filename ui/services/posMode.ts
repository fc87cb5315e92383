// What the stored record's POS configuration decides on the dashboard: the POS
// API mode (which exports and history entries exist), the NCR InStore POS
// type, and the texts of the connectivity test.
import type { ConnectivityAnswer, DashboardInfo, PosConfig } from './agent';
import { isJsonObject } from './exactJson';

const NCR_IN_STORE_NUMBER = 6;
const NCR_IN_STORE_NAME = 'ncrinstore';

/** The record's `configuration.posConfig`; an empty object where it is missing or not an object. */
export function posConfigOf(record: DashboardInfo | null | undefined): PosConfig {
  const posConfig = record?.configuration?.posConfig;
  return isJsonObject(posConfig) ? posConfig : {};
}

/**
 * POS API mode is on unless `inStoreOrdering` is present and reads "true" in
 * any letter case (the Boolean true included); null reads as empty text.
 */
export function isPosApiMode(record: DashboardInfo | null | undefined): boolean {
  const posConfig = posConfigOf(record);
  if (!Object.hasOwn(posConfig, 'inStoreOrdering')) return true;
  const value = posConfig.inStoreOrdering;
  return String(value ?? '').toLowerCase() !== 'true';
}

/** NCR InStore is the number 6 (not the text "6") or the name "NcrInStore" in any letter case. */
export function isNcrInStore(record: DashboardInfo | null | undefined): boolean {
  const configuration = record?.configuration;
  if (!isJsonObject(configuration) || !Object.hasOwn(configuration, 'posType')) return false;
  const posType = configuration.posType;
  if (posType === NCR_IN_STORE_NUMBER) return true;
  return String(posType).toLowerCase() === NCR_IN_STORE_NAME;
}

export interface ConnectivityTexts {
  success: string;
  failure: string;
}

const POS_API_TEXTS: ConnectivityTexts = {
  success: 'POS API connectivity check is successful.',
  failure: 'POS API connectivity check was unsuccessful.',
};
const TRANSACTION_SERVICES_TEXTS: ConnectivityTexts = {
  success: 'Transaction Services connectivity check is successful.',
  failure: 'Transaction Services connectivity check was unsuccessful.',
};
// Outside NCR InStore the check cannot tell whether the employee ID is valid;
// the two notes differ on purpose.
const EMPLOYEE_ID_TEXTS: ConnectivityTexts = {
  success: `${TRANSACTION_SERVICES_TEXTS.success}\n(Note: This is not testing for valid employee ID)`,
  failure: `${TRANSACTION_SERVICES_TEXTS.failure}\nNote: This is not testing for valid employee ID.`,
};

export function connectivityTexts(posApiMode: boolean, ncrInStore: boolean): ConnectivityTexts {
  if (posApiMode) return POS_API_TEXTS;
  return ncrInStore ? TRANSACTION_SERVICES_TEXTS : EMPLOYEE_ID_TEXTS;
}

/** The answer's `message` as text; anything but a text, number or flag counts as empty. */
function connectivityMessage(message: unknown): string {
  if (typeof message === 'string') return message;
  if (typeof message === 'number' || typeof message === 'boolean') return String(message);
  return '';
}

export interface ConnectivityNotice {
  healthy: boolean;
  text: string;
}

/**
 * What to show for a connectivity answer: its trimmed `message` when that
 * holds anything, else the success or failure text of the record's mode.
 * `healthy` alone decides between success and error.
 */
export function connectivityNotice(
  answer: Partial<ConnectivityAnswer> | null | undefined,
  record: DashboardInfo | null | undefined,
): ConnectivityNotice {
  const healthy = answer?.healthy === true;
  const message = connectivityMessage(answer?.message).trim();
  if (message !== '') return { healthy, text: message };
  const texts = connectivityTexts(isPosApiMode(record), isNcrInStore(record));
  return { healthy, text: healthy ? texts.success : texts.failure };
}
