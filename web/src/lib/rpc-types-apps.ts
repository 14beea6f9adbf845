// The applications the profiles follow (area "apps"), and the page's open dialogs, which a
// switch that follows the window in front waits for.
import type { AppRulesState } from "./view-states";
export type { AppRulesState } from "./view-states";

type PositionApp = { position: number; app: string };

export interface AppsMethods {
  "apps.state": { params: Record<string, never>; result: AppRulesState };
  // A name the rules refuse comes back with the reason, in the page's language.
  "apps.add": { params: PositionApp; result: { error: string | null } };
  "apps.remove": { params: PositionApp; result: null };
  "apps.dialogOpen": { params: { open: boolean }; result: null };
}

export interface AppsEvents {
  "apps.changed": Partial<AppRulesState>;
}
