// Vendor and product ids as USB tools print them: four hex digits.
export function formatUsbId(id: number): string {
  return "0x" + (id & 0xffff).toString(16).toUpperCase().padStart(4, "0");
}
