// The place of the profile panel in the device page's left column. The profiles' work
// replaces this file's body with: export { ProfilePanel as SidePanelSlot } from "../settings/profile-panel";
export function SidePanelSlot() {
  return <div class="profile-panel-slot" />;
}
