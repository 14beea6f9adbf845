// A value the core answers with, as a signal that is pending until the first answer comes.
import { signal, type ReadonlySignal } from "@preact/signals";
import { RpcError } from "./rpc-client";

export type Remote<T> =
  | { status: "pending" }
  | { status: "ready"; value: T }
  | { status: "failed"; error: RpcError };

export interface RemoteValue<T> {
  readonly state: ReadonlySignal<Remote<T>>;
  // Asks again; the last value stays shown until the new answer arrives.
  reload(): void;
}

export function remoteValue<T>(load: () => Promise<T>): RemoteValue<T> {
  const state = signal<Remote<T>>({ status: "pending" });
  let generation = 0;
  const reload = () => {
    // Only the latest request may set the state: answers to older ones are stale.
    const mine = ++generation;
    load().then(
      (value) => {
        if (mine === generation) state.value = { status: "ready", value };
      },
      (error: unknown) => {
        if (mine !== generation) return;
        const failure = error instanceof RpcError ? error : new RpcError(0, String(error));
        state.value = { status: "failed", error: failure };
      },
    );
  };
  reload();
  return { state, reload };
}
