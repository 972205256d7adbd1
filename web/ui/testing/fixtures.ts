import { copyDefaultTemplates } from "../../citation/templates";
import { createReference } from "../../store/reference";
import type { Author, Reference } from "../../store/types";

export function entry(fields: Partial<Reference>): Reference {
  return { ...createReference(), ...fields };
}

export function author(name: string): Author {
  return { familyName: name.replace(/\s+/g, ""), givenName: "", displayName: name };
}

export const templates = copyDefaultTemplates;
