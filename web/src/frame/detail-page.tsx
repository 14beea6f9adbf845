// The device page (placeholder): names the product it was opened for.
import { queryParam } from "../platform/page-address";

export function DetailPage() {
  const productName = queryParam("productName");
  return (
    <main class="page detail">
      <header class="page-header">
        <button type="button" class="back" onClick={() => history.back()}>
          ← Back
        </button>
        <h1 class="product-name">{productName || "No device chosen"}</h1>
      </header>
    </main>
  );
}
