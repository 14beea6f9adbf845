// The page's one connection to the core. Answers come back as promises, events reach
// subscribers, and the connection's state is a signal the views can draw.
import { signal, type ReadonlySignal } from "@preact/signals";
import type { EventName, MethodName, RpcEvents, RpcMethods } from "./rpc-types";

export class RpcError extends Error {
  constructor(
    readonly code: number,
    message: string,
  ) {
    super(message);
    this.name = "RpcError";
  }
}

// The socket closed before an answer came (code of our own, outside the core's range).
export const CONNECTION_LOST = -1;

export type ConnectionState = "connecting" | "open" | "closed";

interface Waiting {
  resolve: (result: unknown) => void;
  reject: (error: RpcError) => void;
}

interface Incoming {
  id?: number | string | null;
  result?: unknown;
  error?: { code: number; message: string };
  event?: string;
  data?: unknown;
}

// The socket lives beside the page on the same origin; the cookie set with the page admits it.
export function defaultSocketUrl(): string {
  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  return `${scheme}//${location.host}/rpc`;
}

export class RpcClient {
  private readonly state = signal<ConnectionState>("connecting");
  private readonly socket: WebSocket;
  private readonly waiting = new Map<number, Waiting>();
  private readonly listeners = new Map<string, Set<(data: unknown) => void>>();
  private readonly unsent: string[] = [];
  private nextId = 1;

  constructor(url: string = defaultSocketUrl()) {
    this.socket = new WebSocket(url);
    this.socket.addEventListener("open", () => {
      this.state.value = "open";
      for (const text of this.unsent.splice(0)) this.socket.send(text);
    });
    this.socket.addEventListener("message", (event) => this.receive(event.data));
    this.socket.addEventListener("close", () => this.closed());
  }

  get connection(): ReadonlySignal<ConnectionState> {
    return this.state;
  }

  call<M extends MethodName>(method: M, params: RpcMethods[M]["params"]): Promise<RpcMethods[M]["result"]> {
    if (this.state.peek() === "closed") {
      return Promise.reject(new RpcError(CONNECTION_LOST, "the connection to the core is closed"));
    }
    const id = this.nextId++;
    const text = JSON.stringify({ id, method, params });
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve: resolve as (result: unknown) => void, reject });
      if (this.state.peek() === "open") this.socket.send(text);
      else this.unsent.push(text);
    });
  }

  // Returns the function that ends the subscription.
  on<E extends EventName>(event: E, listener: (data: RpcEvents[E]) => void): () => void {
    let set = this.listeners.get(event);
    if (!set) {
      set = new Set();
      this.listeners.set(event, set);
    }
    const entry = listener as (data: unknown) => void;
    set.add(entry);
    return () => set!.delete(entry);
  }

  // A signal that follows an event's latest data: state the core owns, mirrored here.
  mirror<E extends EventName>(event: E, initial: RpcEvents[E] | null = null): ReadonlySignal<RpcEvents[E] | null> {
    const value = signal<RpcEvents[E] | null>(initial);
    this.on(event, (data) => (value.value = data));
    return value;
  }

  close(): void {
    this.socket.close();
  }

  private receive(raw: unknown): void {
    if (typeof raw !== "string") return;
    let message: Incoming;
    try {
      message = JSON.parse(raw) as Incoming;
    } catch {
      console.error("rpc: the core sent a message that is not JSON");
      return;
    }
    if (typeof message.event === "string") {
      for (const listener of this.listeners.get(message.event) ?? []) {
        try {
          listener(message.data);
        } catch (error) {
          console.error(`rpc: a listener of "${message.event}" failed`, error);
        }
      }
      return;
    }
    const waiting = typeof message.id === "number" ? this.waiting.get(message.id) : undefined;
    if (!waiting) {
      if (message.error) console.error(`rpc: ${message.error.message}`);
      return;
    }
    this.waiting.delete(message.id as number);
    if (message.error) waiting.reject(new RpcError(message.error.code, message.error.message));
    else waiting.resolve(message.result ?? null);
  }

  private closed(): void {
    this.state.value = "closed";
    const lost = new RpcError(CONNECTION_LOST, "the connection to the core is closed");
    for (const waiting of this.waiting.values()) waiting.reject(lost);
    this.waiting.clear();
    this.unsent.length = 0;
  }
}

let shared: RpcClient | null = null;

// One connection per page, opened on first use: the core keeps one session per socket.
export function rpc(): RpcClient {
  shared ??= new RpcClient();
  return shared;
}
