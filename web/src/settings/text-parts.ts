// A chosen file's text travels to the core in parts, so that no message outgrows the socket's
// limit even when every character has to be written as an escape.

// UTF-16 units per part.
export const PART_UNITS = 128 * 1024;

// Splits text into parts that never cut a surrogate pair in two.
export function textParts(text: string, size = PART_UNITS): string[] {
  const parts: string[] = [];
  let start = 0;
  while (start < text.length) {
    let end = Math.min(start + size, text.length);
    const last = text.charCodeAt(end - 1);
    // A part too small for the pair takes it whole rather than none of it.
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end += end - 1 > start ? -1 : 1;
    parts.push(text.slice(start, end));
    start = end;
  }
  return parts.length ? parts : [""];
}
