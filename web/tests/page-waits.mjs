// Waits that run inside a page, shared by the Playwright harness and the WebDriver client.

// Resolves once every animation of the page that ends has ended, those started by what ended
// included (the device page's entrances start on the next display frame). Endless ones (a
// spinner) do not count. Runs in the page: it may use nothing from outside.
export async function untilAnimationsEnd() {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  for (;;) {
    await frame();
    await frame();
    const running = document
      .getAnimations()
      .filter((a) => a.playState === "running" && Number.isFinite(a.effect?.getComputedTiming().endTime));
    if (running.length === 0) return true;
    await Promise.all(running.map((a) => a.finished.catch(() => undefined)));
  }
}
