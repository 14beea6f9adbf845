export function NotFoundPage() {
  return (
    <main class="page not-found">
      <h1>Page not found</h1>
      <p>
        <a href="/">Back to the device list</a>
      </p>
    </main>
  );
}
