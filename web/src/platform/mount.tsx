// Mounts a page's root component once the document is ready.
import { render, type ComponentType } from "preact";

export function mountPage(Page: ComponentType): void {
  const start = () => {
    const root = document.getElementById("app");
    if (root) render(<Page />, root);
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
  else start();
}
