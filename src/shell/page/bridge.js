// Placed on the page before any interface script runs: the one way the interface reaches the host.
(() => {
  if (location.protocol !== "sorvane:" || location.host !== "localhost") return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.sorvane;
  if (!channel) return;
  const invoke = (command, args = {}) =>
    channel.postMessage(JSON.stringify({ command, args })).catch((error) => {
      throw typeof error === "string" ? error : (error && error.message) || String(error);
    });
  Object.defineProperty(window, "__SORVANE_BRIDGE__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
