// Two phones matched through tafl-server's WebSocket port; each sees the other's move.
export async function onlineMatch() {
  throw new Error('not written yet');
}
