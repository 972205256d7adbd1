import { useState } from "react";
import { copyDefaultTemplates } from "../../citation/templates";
import type { LookupHit, Reference } from "../../store/types";
import { ReferenceDetail, type ReferenceDetailProps } from "../detail/ReferenceDetail";

type Operations = Pick<ReferenceDetailProps, "back" | "copy" | "databaseSearch" | "lookup" | "openPdf" | "runOcr" | "adoptAll">;

/** The detail screen over one entry held in real state; `update` merges like the root's. */
export function DetailHarness({
  initial,
  hits,
  operations,
  onEntry,
}: {
  initial: Reference;
  hits: LookupHit[];
  operations: Operations;
  onEntry?: (reference: Reference) => void;
}) {
  const [reference, setReference] = useState(initial);
  onEntry?.(reference);
  return (
    <ReferenceDetail
      {...operations}
      refItem={reference}
      update={(patch) => setReference((current) => ({ ...current, ...patch, updatedAt: "edited" }))}
      externalHits={hits}
      templates={copyDefaultTemplates()}
    />
  );
}
