// Links meant for a new window that point at the web, mail or telephone go to the desktop's
// default handler instead of navigating the interface away.
(() => {
  const bridge = window.__SORVANE_BRIDGE__;
  if (!bridge) return;
  const opensOutside = (href) =>
    href.startsWith("http://") || href.startsWith("https://") || href.startsWith("mailto:") || href.startsWith("tel:");
  const onClick = (event) => {
    let element = event.target instanceof Element ? event.target : null;
    while (element && element.localName !== "a") element = element.parentElement;
    if (!element) return;
    const href = element.getAttribute("href") || "";
    if (href === "" || !opensOutside(href) || element.getAttribute("target") !== "_blank") return;
    bridge.invoke("plugin:shell|open", { path: href }).catch(() => {});
    event.preventDefault();
  };
  const install = () => document.body && document.body.addEventListener("click", onClick);
  if (document.readyState === "interactive" || document.readyState === "complete") install();
  else document.addEventListener("DOMContentLoaded", install);
})();
