// Runs in the host's own script world, in the top frame only: the one script that holds the
// host's message channel. It carries the interface's calls to the host, with the address of
// this document, and the answers back, and does nothing in a document of another origin.
(() => {
  if (location.protocol !== "sorvane:" || location.host !== "localhost") return;
  const channel = window.webkit.messageHandlers.sorvane;
  const answer = (id, outcome) =>
    document.dispatchEvent(new CustomEvent("sorvane-answer", { detail: JSON.stringify({ id, ...outcome }) }));
  document.addEventListener("sorvane-call", (event) => {
    if (typeof event.detail !== "string") return;
    const space = event.detail.indexOf(" ");
    const id = Number(event.detail.slice(0, space));
    channel.postMessage({ page: location.href, call: event.detail.slice(space + 1) }).then(
      (value) => answer(id, { ok: true, value }),
      (error) => answer(id, { ok: false, error: typeof error === "string" ? error : (error && error.message) || String(error) }),
    );
  });
})();
