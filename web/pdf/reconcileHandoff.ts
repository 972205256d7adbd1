import type { AppContext } from "../store/appContext";
import type { Reference } from "../store/types";

/** The catalogue reconciliation that imported and re-read entries are handed to. */
export type ReconcileReferences = (ctx: AppContext, entries: Reference[], label: string) => Promise<void>;
