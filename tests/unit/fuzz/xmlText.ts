import { fc } from "./fcSetup";
import { catalogueText } from "./text";

/** An element of a generated answer: a name as written, attributes and children. */
export interface XmlNode {
  name: string;
  attributes?: Record<string, string>;
  children: Array<XmlNode | XmlLeaf>;
}

/** Text below an element, written escaped or as CDATA. */
export interface XmlLeaf {
  text: string;
  cdata: boolean;
}

// The generated texts hold no CR: XML parsers fold it into LF, which would make the read text
// differ from the written one for a reason that has nothing to do with the readers.
export const xmlValue = (maxLength = 40) => catalogueText(maxLength).filter((text) => !text.includes("\r"));

export const leaf = (maxLength = 40): fc.Arbitrary<XmlLeaf> =>
  fc.record({ text: xmlValue(maxLength), cdata: fc.boolean() });

/** HTML as catalogues put it in a description: markup in CDATA, or escaped. */
export const htmlLeaf: fc.Arbitrary<XmlLeaf> = fc
  .tuple(fc.array(fc.tuple(fc.constantFrom("p", "b", "br", "span"), xmlValue(30)), { maxLength: 3 }), fc.boolean())
  .map(([parts, cdata]) => ({
    text: parts.map(([tag, text]) => (tag === "br" ? `${text}<br/>` : `<${tag}>${text}</${tag}>`)).join(""),
    cdata,
  }));

function escapeText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function escapeAttribute(text: string): string {
  return escapeText(text).replace(/"/g, "&quot;").replace(/\n/g, "&#10;").replace(/\t/g, "&#9;");
}

function writeLeaf({ text, cdata }: XmlLeaf): string {
  // "]]>" cannot stand inside one CDATA section; split it across two.
  return cdata ? `<![CDATA[${text.replace(/]]>/g, "]]]]><![CDATA[>")}]]>` : escapeText(text);
}

export function writeXml(node: XmlNode): string {
  const attributes = Object.entries(node.attributes ?? {})
    .map(([key, value]) => ` ${key}="${escapeAttribute(value)}"`)
    .join("");
  const inner = node.children.map((child) => ("name" in child ? writeXml(child) : writeLeaf(child))).join("");
  return `<${node.name}${attributes}>${inner}</${node.name}>`;
}

/** The text an element of this leaf reads as, trimmed as the readers trim it. */
export function readText(leafs: readonly XmlLeaf[]): string {
  return leafs.map((item) => item.text).join("").trim();
}

const prefixes = ["", "a", "jst", "prism", "x-1", "atom"];
const namespaceUris = ["http://www.w3.org/2005/Atom", "urn:example:jstage", "http://prismstandard.org/namespaces/basic/2.0/", "urn:x"];

/** A local name under a random prefix (or none), declared on the element itself. */
export const namedElement = (localName: string, children: Array<XmlNode | XmlLeaf>): fc.Arbitrary<XmlNode> =>
  fc.tuple(fc.constantFrom(...prefixes), fc.constantFrom(...namespaceUris)).map(([prefix, uri]) =>
    prefix === ""
      ? { name: localName, children }
      : { name: `${prefix}:${localName}`, attributes: { [`xmlns:${prefix}`]: uri }, children },
  );

/** Random damage to a text: cuts, stray markup characters, doubled runs. */
export function mutated(text: string): fc.Arbitrary<string> {
  const edit = fc.tuple(
    fc.nat({ max: Math.max(0, text.length) }),
    fc.nat({ max: 8 }),
    fc.constantFrom("", "<", ">", "&", "</", "<!", "]]>", "\"", "&#0;", "&bogus;", "<x", "\u0001", "\ud800"),
  );
  return fc.array(edit, { minLength: 1, maxLength: 4 }).map((edits) =>
    edits.reduce((current, [at, drop, insert]) => {
      const position = Math.min(at, current.length);
      return current.slice(0, position) + insert + current.slice(position + drop);
    }, text),
  );
}
