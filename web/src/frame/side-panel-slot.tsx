// The place of the profile panel in the device page's left column.
export { ProfilePanel as SidePanelSlot } from "../settings/profile-panel";
