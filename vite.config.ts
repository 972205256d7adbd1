import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { copyRuntimeAssets } from "./web/build/runtimeAssets";

// The interface is served from the host's private origin, so every asset path is root-relative
// and nothing is fetched from the network at run time.
export default defineConfig({
  root: "web",
  base: "/",
  publicDir: "public",
  plugins: [react(), copyRuntimeAssets()],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsDir: "assets",
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
  },
  worker: { format: "es" },
});
