// The error records the simulated Agent answers with: { code, message }.
export const apiErrors = {
  notRegistered: {
    status: 401,
    code: 4,
    message:
      'This machine is not registered with the Agent service. Register it with a login code.',
  },
  invalidCode: { status: 400, code: 5, message: 'Invalid login code' },
  expired: { status: 401, code: 16, message: 'The registration of this machine has expired' },
  notFound: { status: 404, code: 2, message: 'No such endpoint' },
  wrongMethod: { status: 405, code: 3, message: 'Method not allowed for this endpoint' },
};

export function errorBody({ code, message }) {
  return { code, message };
}
