// One Tab stop for a palette, a list or a row of buttons: the focus moves inside with the
// arrows, Home and End, and to the next item whose text starts with what is typed. The
// items keep their own elements; only their tabindex changes (0 on the current one, -1 on the
// others), again whenever the items below the container change.
import { useLayoutEffect, useState } from "preact/hooks";

export interface RovingOptions {
  // The focusable items, in the order the arrows go through them.
  items: string;
  // For lists whose rows hold several items: Up and Down move to the same column of the row
  // above or below, Left and Right go through the items in order.
  rows?: string;
}

// Letters typed within this time make one word to find; a pause starts a new one.
const TYPE_AHEAD_MS = 700;

const usable = (item: HTMLElement) => !item.closest("[inert]") && !(item as HTMLButtonElement).disabled;

// The item that takes the Tab stop when the remembered one is gone: the one drawn as chosen.
const CHOSEN = '[aria-selected="true"], [aria-pressed="true"], [aria-checked="true"], .selected, .highlighted';

function itemText(item: HTMLElement): string {
  return (item.getAttribute("aria-label") ?? item.textContent ?? "").trim().toLocaleLowerCase();
}

// Returns the ref for the container: a callback, so that a container drawn only later (once its
// state has come) is taken up when it appears.
export function useRovingFocus<T extends HTMLElement>({ items, rows }: RovingOptions): (element: T | null) => void {
  const [container, setContainer] = useState<T | null>(null);
  // Before the first paint, so that no Tab meets the items before they are one stop.
  useLayoutEffect(() => {
    if (!container) return;
    let current: HTMLElement | null = null;
    let typed = "";
    let typedAt = 0;

    const list = () => [...container.querySelectorAll<HTMLElement>(items)].filter(usable);
    const apply = () => {
      const all = list();
      if (!current || !all.includes(current)) current = all.find((item) => item.matches(CHOSEN)) ?? all[0] ?? null;
      for (const item of all) {
        const wanted = item === current ? "0" : "-1";
        if (item.getAttribute("tabindex") !== wanted) item.setAttribute("tabindex", wanted);
      }
    };
    const moveTo = (item: HTMLElement | undefined) => {
      if (!item) return;
      current = item;
      apply();
      item.focus();
      item.scrollIntoView?.({ block: "nearest" });
    };

    // Up and Down in a list of rows: the same column (or the last one) of the neighbouring row.
    const rowStep = (item: HTMLElement, step: number, all: HTMLElement[]) => {
      const row = rows ? item.closest(rows) : null;
      if (!row) return all[all.indexOf(item) + step];
      const rowList = [...container.querySelectorAll<HTMLElement>(rows!)];
      const column = all.filter((other) => row.contains(other)).indexOf(item);
      for (let at = rowList.indexOf(row as HTMLElement) + step; at >= 0 && at < rowList.length; at += step) {
        const cells = all.filter((other) => rowList[at].contains(other));
        if (cells.length) return cells[Math.min(column, cells.length - 1)];
      }
      return undefined;
    };

    const findTyped = (item: HTMLElement, key: string, all: HTMLElement[]) => {
      const now = performance.now();
      typed = now - typedAt < TYPE_AHEAD_MS ? typed + key.toLocaleLowerCase() : key.toLocaleLowerCase();
      typedAt = now;
      // A longer word may still match the current item; a first letter goes on to the next one.
      const start = all.indexOf(item) + (typed.length > 1 ? 0 : 1);
      const ordered = [...all.slice(start), ...all.slice(0, start)];
      return ordered.find((other) => itemText(other).startsWith(typed));
    };

    const onKeyDown = (event: KeyboardEvent) => {
      const item = (event.target as HTMLElement).closest<HTMLElement>(items);
      // An item that took the key for itself (a macro event's arrows turn it) keeps it.
      if (!item || !container.contains(item) || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      const all = list();
      let next: HTMLElement | undefined;
      if (event.key === "Home") next = all[0];
      else if (event.key === "End") next = all[all.length - 1];
      else if (event.key === "ArrowDown") next = rowStep(item, 1, all);
      else if (event.key === "ArrowUp") next = rowStep(item, -1, all);
      else if (event.key === "ArrowRight") next = all[all.indexOf(item) + 1];
      else if (event.key === "ArrowLeft") next = all[all.indexOf(item) - 1];
      else if (event.key.length === 1 && event.key !== " ") next = findTyped(item, event.key, all);
      else return;
      event.preventDefault();
      moveTo(next);
    };
    const onFocusIn = (event: FocusEvent) => {
      const item = (event.target as HTMLElement).closest<HTMLElement>(items);
      if (item && item !== current && list().includes(item)) {
        current = item;
        apply();
      }
    };

    apply();
    const watch = new MutationObserver(apply);
    watch.observe(container, { childList: true, subtree: true, attributes: true, attributeFilter: ["inert", "disabled", "class", "hidden"] });
    container.addEventListener("keydown", onKeyDown);
    container.addEventListener("focusin", onFocusIn);
    return () => {
      watch.disconnect();
      container.removeEventListener("keydown", onKeyDown);
      container.removeEventListener("focusin", onFocusIn);
    };
  }, [container, items, rows]);
  return setContainer;
}
