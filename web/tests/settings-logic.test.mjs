// The settings views' rules that need no browser.
import assert from "node:assert/strict";
import { test } from "node:test";
import { loadModule } from "./load-module.mjs";

const { textParts } = await loadModule("settings/text-parts.ts");

test("an imported file's text is sent in parts that never split a character", () => {
  assert.deepEqual(textParts(""), [""]);
  assert.deepEqual(textParts("abcdef", 4), ["abcd", "ef"]);
  // "a😀b": the pair would straddle the first cut, so the cut moves before it.
  const text = "abc\u{1F600}def";
  const parts = textParts(text, 4);
  assert.equal(parts.join(""), text);
  assert.deepEqual(parts, ["abc", "\u{1F600}de", "f"]);
  assert.deepEqual(textParts("\u{1F600}x", 1), ["\u{1F600}", "x"]);
  for (const part of textParts("\u{1F600}".repeat(1000), 7)) {
    assert.ok(!/[\uD800-\uDBFF]$/.test(part), "no part ends in a high surrogate");
    assert.ok(!/^[\uDC00-\uDFFF]/.test(part), "no part starts with a low surrogate");
  }
});
