// Mounts a page's root component once the document is ready, with what every page has: the
// core's texts, its notices and its console lines. Nothing is drawn before the texts have
// arrived, so no key ever shows in place of its text.
import { render, type ComponentType } from "preact";
import { startTexts, textsReady } from "../lib/i18n";
import { startNotices } from "../lib/notices";
import { startPageConsole } from "../lib/page-console";
import { ConnectionNotice } from "../frame/connection-notice";
import { NoticeHost } from "../frame/notice-host";

export function mountPage(Page: ComponentType): void {
  // A page restored from the browser's back-forward cache shows what it held when it was
  // left, and its socket to the core is gone; it is loaded afresh instead.
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) location.reload();
  });
  startPageConsole();
  startNotices();
  startTexts();
  const Root = () => (
    <>
      {textsReady.value && <Page />}
      <ConnectionNotice />
      <NoticeHost />
    </>
  );
  const start = () => {
    const root = document.getElementById("app");
    if (root) render(<Root />, root);
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start, { once: true });
  else start();
}
