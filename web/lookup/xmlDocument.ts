// Browsers signal a not-well-formed XML body with a parsererror element instead of throwing;
// WebKit and Chromium put it in the XHTML namespace, Gecko (and jsdom) in their own.
const parserErrorNamespaces = ["http://www.w3.org/1999/xhtml", "http://www.mozilla.org/newlayout/xml/parsererror.xml"];

/** The parsed document, or undefined when the text is not well-formed XML. */
export function parseXmlDocument(text: string): Document | undefined {
  const document = new DOMParser().parseFromString(text, "application/xml");
  const failed = parserErrorNamespaces.some(
    (namespace) => document.getElementsByTagNameNS(namespace, "parsererror").length > 0,
  );
  return failed ? undefined : document;
}

/** All text below the element, trimmed at both ends. */
export function elementText(element: Element): string {
  return (element.textContent ?? "").trim();
}
