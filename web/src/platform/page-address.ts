// What a page reads from its own address.

export function queryParam(name: string): string | null {
  return new URLSearchParams(location.search).get(name);
}

// Pictures are found relative to the page: one level up when the page is served under
// "/detail/".
export function assetBasePath(): string {
  const path = location.pathname;
  return path.endsWith("/detail") || path.endsWith("/detail/") || path.includes("/detail/") ? ".." : ".";
}

// The device page of a product, opened in the same window so that going back is one step
// back in history.
export function detailPageHref(productName: string): string {
  return `/detail/?productName=${encodeURIComponent(productName)}`;
}
