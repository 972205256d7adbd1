import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The base stylesheet comes first so that the screens' own sheets, imported with them, refine it.
import "./ui/styles.css";
import { prepareStartupCheck } from "./store/appState";
import { App } from "./ui/App";
import { RenderErrorBoundary } from "./ui/frame/RenderErrorBoundary";
import { afterFirstScreen } from "./ui/root/afterFirstScreen";
import { loadFacesInTurn } from "./ui/root/loadFacesInTurn";

// A few milliseconds before the first render, so that the database check goes out during it.
void prepareStartupCheck().then(() =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <RenderErrorBoundary>
        <App />
      </RenderErrorBoundary>
    </StrictMode>,
  ),
);

// Text shows in the fallback face until the faces arrive, as with any web font; decoding them
// first would hold the first screen back by about a quarter of a second.
afterFirstScreen(() => void loadFacesInTurn());
