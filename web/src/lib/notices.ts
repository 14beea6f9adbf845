// Pop-up notices the core sends (event "notice"), each shown for its duration or until closed.
import { signal } from "@preact/signals";
import { rpc } from "./rpc-client";
import type { Notice } from "./rpc-types";

export interface ShownNotice extends Notice {
  id: number;
}

export const notices = signal<ShownNotice[]>([]);
let nextId = 1;

export function closeNotice(id: number): void {
  notices.value = notices.value.filter((notice) => notice.id !== id);
}

export function showNotice(notice: Notice): void {
  const id = nextId++;
  notices.value = [...notices.value, { ...notice, id }];
  if (notice.duration > 0) setTimeout(() => closeNotice(id), notice.duration);
}

let started = false;

export function startNotices(): void {
  if (started) return;
  started = true;
  rpc().on("notice", showNotice);
}
