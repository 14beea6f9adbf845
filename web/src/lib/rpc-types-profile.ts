// The profile panel (area "profile").
import type { ProfileState } from "./view-states";
export type { ProfileRow, ProfileState } from "./view-states";

export interface ProfileExport {
  fileName: string;
  text: string;
  mediaType: string;
}

type NoParams = Record<string, never>;
// A name the rules refuse comes back with the reason, already in the page's language.
type NameCheck = { error: string | null };

export interface ProfileMethods {
  "profile.state": { params: NoParams; result: ProfileState };
  "profile.switchProfile": { params: { position: number }; result: null };
  // The page's language changed: names shown follow it.
  "profile.checkCreateName": { params: { name: string }; result: NameCheck };
  "profile.createProfile": { params: { name: string }; result: NameCheck };
  "profile.checkRenameName": { params: { position: number; name: string }; result: NameCheck };
  "profile.renameProfile": { params: { position: number; name: string }; result: NameCheck };
  // confirm false: the profile is in use and the core has said so.
  "profile.requestDelete": { params: { position: number }; result: { confirm: boolean } };
  "profile.delProfile": { params: { position: number }; result: null };
  "profile.exportProfile": { params: { position: number }; result: ProfileExport };
  // A chosen file's text in parts (each message stays small); `size` is the file's size in
  // bytes. The first part starts the import afresh; the file is imported when the final part
  // arrives.
  "profile.importProfile": { params: { size: number; text: string; first: boolean; final: boolean }; result: null };
}

export interface ProfileEvents {
  "profile.changed": Partial<ProfileState>;
}
