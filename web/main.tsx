import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The base stylesheet comes first so that the screens' own sheets, imported with them, refine it.
import "./ui/styles.css";
import { App } from "./ui/App";
import { RenderErrorBoundary } from "./ui/frame/RenderErrorBoundary";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <RenderErrorBoundary>
      <App />
    </RenderErrorBoundary>
  </StrictMode>,
);
