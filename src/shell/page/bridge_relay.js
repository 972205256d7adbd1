// Runs in the host's own script world, in the top frame only: the one script that holds the
// host's message channel. It carries the interface's calls to the host, with the address of
// this document, and the answers back, and does nothing in a document of another origin.
// A call is "<id> <JSON text>", or comes in parts marked "[", "+" and "]" after the id.
// An answer is "<id> v<answer text of the value>" or "<id> e<error message>": the host's text is
// passed on as it came, never parsed and written again here.
(() => {
  if (location.protocol !== "sorvane:" || location.host !== "localhost") return;
  const channel = window.webkit.messageHandlers.sorvane;
  const answer = (id, kind, text) =>
    document.dispatchEvent(new CustomEvent("sorvane-answer", { detail: `${id} ${kind}${text}` }));
  document.addEventListener("sorvane-call", (event) => {
    if (typeof event.detail !== "string") return;
    const space = event.detail.indexOf(" ");
    const id = Number(event.detail.slice(0, space));
    const call = event.detail.slice(space + 1);
    // Only the part that ends a call sent in parts is answered; the host just keeps the others.
    if (call[0] === "[" || call[0] === "+") {
      channel.postMessage({ page: location.href, part: call }).catch(() => {});
      return;
    }
    channel.postMessage({ page: location.href, call }).then(
      (json) => (typeof json === "string" ? answer(id, "v", json) : answer(id, "e", "the host sent an unreadable answer")),
      (error) => answer(id, "e", typeof error === "string" ? error : (error && error.message) || String(error)),
    );
  });
  // Asked by the host before it closes the window: an interface still storing its last change
  // claims the event and answers once that is stored, with `false` when the user chose to keep the
  // window open; with none listening it closes at once. `interactive` is false when the close comes
  // from the system (a signal), when nobody is there to answer a question.
  window.sorvaneBeforeClose = (interactive) =>
    new Promise((closable) => {
      document.addEventListener("sorvane-closable", (event) => closable(event.detail !== false), { once: true });
      const closing = new CustomEvent("sorvane-closing", { cancelable: true, detail: { interactive: interactive === true } });
      if (document.dispatchEvent(closing)) closable(true);
    });
})();
