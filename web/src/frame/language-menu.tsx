// The home screen's language switch: a button naming the current language and a list of the
// languages the core speaks, each named in its own language.
import { useEffect, useRef, useState } from "preact/hooks";
import { changeLanguage, lang, languages, t } from "../lib/i18n";

export function LanguageMenu() {
  const [open, setOpen] = useState(false);
  // The list is built on first opening and kept.
  const [built, setBuilt] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const current = lang.value;
  const choices = languages.value;
  const currentName = choices.find((choice) => choice.code === current)?.name ?? current;

  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) button.current?.focus();
  };
  const choose = (code: string) => {
    close(true);
    if (code !== current) changeLanguage(code).catch((error: unknown) => console.error("i18n: the language could not change", error));
  };

  useEffect(() => {
    if (!open) return;
    root.current?.querySelector<HTMLElement>('[aria-checked="true"]')?.focus();
    const outside = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) close(false);
    };
    document.addEventListener("pointerdown", outside);
    return () => document.removeEventListener("pointerdown", outside);
  }, [open]);

  const onListKey = (event: KeyboardEvent) => {
    const items = Array.from(root.current?.querySelectorAll<HTMLElement>('[role="menuitemradio"]') ?? []);
    const index = items.indexOf(document.activeElement as HTMLElement);
    if (event.key === "Escape") {
      event.preventDefault();
      close(true);
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      items[(index + step + items.length) % items.length]?.focus();
    } else if (event.key === "Tab") {
      close(false);
    }
  };

  return (
    <div class="language-menu" ref={root}>
      <button
        type="button"
        ref={button}
        class="language-button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls="language-list"
        onClick={() => {
          setBuilt(true);
          setOpen(!open);
        }}
        onKeyDown={(event) => {
          // Escape closes the open list also before the focus has moved into it.
          if (event.key === "Escape" && open) {
            event.preventDefault();
            close(true);
          } else if (event.key === "ArrowDown") {
            event.preventDefault();
            setBuilt(true);
            setOpen(true);
          }
        }}
      >
        <span>{currentName}</span>
        <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="1.6">
          <path d="M2.5 4.5 6 8l3.5-3.5" />
        </svg>
      </button>
      {built && (
        <div id="language-list" class="language-list" role="menu" aria-label={t("languageMenu")} hidden={!open} onKeyDown={onListKey}>
          {choices.map(({ code, name, htmlLang }) => (
            <button
              type="button"
              role="menuitemradio"
              aria-checked={code === current}
              lang={htmlLang}
              class="language-item"
              tabIndex={-1}
              onClick={() => choose(code)}
            >
              <span class="radio" aria-hidden="true" />
              {name}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
