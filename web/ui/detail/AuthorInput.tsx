import { useState } from "react";
import type { Author } from "../../store/types";
import { authorText } from "../shared/referenceText";
import { authorsFromText } from "./authorsFromText";

interface AuthorInputProps {
  authors: Author[];
  setAuthors: (authors: Author[]) => void;
  className?: string;
}

interface Draft {
  text: string;
  stored: Author[];
}

/**
 * The author line as typed is kept while the field has focus, so a separator typed at the end is
 * not swallowed; once the stored list changes from elsewhere, the field shows that list again.
 */
export function AuthorInput({ authors, setAuthors, className }: AuthorInputProps) {
  const [draft, setDraft] = useState<Draft | null>(null);
  const shown = draft && draft.stored === authors ? draft.text : authorText(authors);
  return (
    <input
      className={className}
      value={shown}
      onChange={(event) => {
        const stored = authorsFromText(event.target.value);
        setDraft({ text: event.target.value, stored });
        setAuthors(stored);
      }}
      onBlur={() => setDraft(null)}
    />
  );
}
