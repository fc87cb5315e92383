// Where the Agent service writes its logs on the store's Windows machine. A
// plain ES module so that the browser tests name the same folder.

/** The folder the dashboard's "Open Logs" asks the host to show. */
export const LOG_FOLDER = 'C:\\ProgramData\\Silvanode\\logs';
