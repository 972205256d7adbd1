// Compresses and inflates archive entries off the page's thread.
import { runJobHere, type EntryJob } from "./entryJob";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ id: number; job: EntryJob }>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = async ({ data: { id, job } }) => {
  try {
    scope.postMessage({ id, result: await runJobHere(job) });
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
};
