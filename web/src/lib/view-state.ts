// The page's copies of the core's view models. An area's state arrives whole from
// "<area>.state", then only its changed fields from "<area>.changed", merged into the copy.
import { signal, type Signal } from "@preact/signals";
import { rpc } from "./rpc-client";
import type { MethodName, RpcMethods } from "./rpc-types";

type StateMethod = Extract<MethodName, `${string}.state`>;
export type Area = StateMethod extends `${infer A}.state` ? A : never;
export type AreaState<A extends Area> = `${A}.state` extends MethodName ? RpcMethods[`${A}.state`]["result"] : never;

const copies = new Map<string, Signal<unknown>>();

// Merges a partial state into a copy: fields named replace the copy's, others stay.
export function mergeState<T extends object>(copy: T | null, changes: Partial<T>): T | null {
  return copy === null ? null : { ...copy, ...changes };
}

// Starts an area's copy from a snapshot that came another way (the device page's frame
// arrives with `frame.open`'s answer); its changes are merged from then on.
export function seedViewState<A extends Area>(area: A, snapshot: AreaState<A>): void {
  const copy = copies.get(area) as Signal<AreaState<A> | null> | undefined;
  if (copy) copy.value = snapshot;
  else copies.set(area, follow(area, snapshot) as Signal<unknown>);
}

type Merge = (copy: object | null, changes: object) => object | null;
const merges = new Map<string, Merge>();

// An area whose changes are not all whole fields merges them its own way (set before the
// area's copy is first read).
export function mergeViewStateWith<A extends Area>(area: A, merge: (copy: AreaState<A> | null, changes: object) => AreaState<A> | null): void {
  merges.set(area, merge as Merge);
}

function follow<A extends Area>(area: A, initial: AreaState<A> | null): Signal<AreaState<A> | null> {
  const created = signal<AreaState<A> | null>(initial);
  // Area names are only known as text here; the typed client is reached through plain names.
  const client = rpc();
  const on = client.on.bind(client) as (event: string, listener: (data: unknown) => void) => () => void;
  on(`${area}.changed`, (changes) => {
    const merge = merges.get(area) ?? mergeState;
    created.value = merge(created.value as object | null, changes as object) as AreaState<A> | null;
  });
  return created;
}

// The area's state, null until its snapshot has arrived. One copy per area and page, however
// many views read it.
export function viewState<A extends Area>(area: A): Signal<AreaState<A> | null> {
  let copy = copies.get(area) as Signal<AreaState<A> | null> | undefined;
  if (copy) return copy;
  const created = follow(area, null);
  copies.set(area, created as Signal<unknown>);
  const client = rpc();
  const call = client.call.bind(client) as (method: string, params: object) => Promise<unknown>;
  call(`${area}.state`, {}).then(
    (snapshot) => (created.value = snapshot as AreaState<A>),
    (error: unknown) => console.error(`${area}: the state could not be read`, error),
  );
  return created;
}

// For components: reading `.value` while rendering redraws them on every change.
export function useViewState<A extends Area>(area: A): AreaState<A> | null {
  return viewState(area).value;
}
