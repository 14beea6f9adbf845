// The page's texts: the core resolves the active language's pack (with its fallback language's)
// and sends every text; `t` looks keys up here and fills placeholders. A language change in
// any page relabels this one at once.
import { computed, signal } from "@preact/signals";
import { rpc } from "./rpc-client";
import type { LanguageState } from "./rpc-types";

const state = signal<LanguageState | null>(null);

// The active language code; "" until the core has answered.
export const lang = computed(() => state.value?.lang ?? "");
// The languages of the menu; none until the core has answered.
export const languages = computed(() => state.value?.languages ?? []);
export const textsReady = computed(() => state.value !== null);

const PLACEHOLDER = /\{\{\s*([\w.]+)\s*\}\}/g;

// Fills "{{name}}" from `values`; a placeholder without a value stays as written. The result
// is drawn as text, never as markup, so values need no escaping here.
export function fillPlaceholders(text: string, values?: Record<string, string | number>): string {
  if (!values) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => (Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole));
}

// The text for `key`, or the key itself when no pack has it.
export function t(key: string, values?: Record<string, string | number>): string {
  const texts = state.value?.texts;
  const text = texts && Object.prototype.hasOwnProperty.call(texts, key) ? texts[key] : key;
  return fillPlaceholders(text, values);
}

function apply(next: LanguageState): void {
  state.value = next;
  document.documentElement.lang = next.htmlLang;
}

let started = false;

export function startTexts(): void {
  if (started) return;
  started = true;
  const client = rpc();
  client.on("i18n.changed", apply);
  client.call("i18n.state", {}).then(apply, (error: unknown) => {
    console.error("i18n: the texts could not be read", error);
    // The page still draws, showing keys where texts are missing.
    if (!state.value) apply({ lang: "", htmlLang: document.documentElement.lang, languages: [], texts: {} });
  });
}

export function changeLanguage(code: string): Promise<unknown> {
  return rpc().call("i18n.changeLanguage", { code });
}
