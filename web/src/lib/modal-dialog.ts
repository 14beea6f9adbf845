// A platform <dialog> opened as a modal: the rest of the page turns inert, Escape cancels, and
// the focus goes back where it was when the dialog closes.
import { useEffect, useRef } from "preact/hooks";

// How many of the page's modal dialogs are open, for whoever must know (the device page tells
// the core, whose profile switches that follow the window in front wait for them).
let openDialogs = 0;
let onOpenDialogs: ((open: boolean) => void) | null = null;

export function setOpenDialogsListener(listener: ((open: boolean) => void) | null) {
  onOpenDialogs = listener;
  listener?.(openDialogs > 0);
}

function countDialog(by: 1 | -1) {
  const before = openDialogs > 0;
  openDialogs = Math.max(0, openDialogs + by);
  if (before !== openDialogs > 0) onOpenDialogs?.(openDialogs > 0);
}

export function useModalDialog(open: boolean, onCancel: () => void) {
  const ref = useRef<HTMLDialogElement>(null);
  const returnFocus = useRef<HTMLElement | null>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    if (open && !dialog.open) {
      returnFocus.current = document.activeElement as HTMLElement | null;
      dialog.showModal();
      countDialog(1);
      // The autofocus attribute is honoured by showModal, but only on the first opening in
      // some engines.
      dialog.querySelector<HTMLElement>("[autofocus]")?.focus();
    } else if (!open && dialog.open) {
      dialog.close();
      countDialog(-1);
      returnFocus.current?.focus();
      returnFocus.current = null;
    }
  }, [open]);

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    // Escape: the owner decides (it closes by setting `open` to false).
    const onCancelEvent = (event: Event) => {
      event.preventDefault();
      cancel.current();
    };
    dialog.addEventListener("cancel", onCancelEvent);
    return () => {
      dialog.removeEventListener("cancel", onCancelEvent);
      // A dialog that goes away open no longer holds anything.
      if (dialog.open) countDialog(-1);
    };
  }, []);

  return ref;
}
