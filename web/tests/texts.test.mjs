// Every text the views show in zh_CN is in Chinese: the walk stops at every page, tab,
// sub-tab and dialog, and at each the visible texts (and the title, aria-label, placeholder
// and alt of visible elements) may hold no Latin-letter word other than those listed below.
import assert from "node:assert/strict";
import { test } from "node:test";
import { visitEveryPlace } from "./view-walk.mjs";

// Words that stay Latin in Chinese too.
const ALLOWED_WORDS = [
  "KT508WX", // the mouse's model name
  "DPI", // the unit's name, kept by both packs
  "ms", // milliseconds, written after delays
  "Hz", // the report rate's unit
  "USB", // the port's name, as Chinese writes it too
  "Chrome", // browser and system names in the packs' own Chinese texts
  "Edge",
  "Windows",
  "Xbox",
];
// Hexadecimal numbers, such as the chooser's USB ids.
const HEX = /^0x[0-9A-F]+$/i;
// Texts fixed in the views as they are, in every language: the pictures' alternative texts of
// the header, the Others tab and the connection badge, the profile rows' switching mark and
// the lead-in of the DPI tab's tip.
const ALLOWED_TEXTS = ["logo", "back", "Mouse", "USB connection mode", "loading...", "Tips："];
// Where key labels stand, which are the keys' own names: the keyboard palette's rows (each a
// key), the command palette's key combinations and the macro editor's key boxes. Text marked as
// another language (the language menu names English in English) is not Chinese to begin with.
const KEY_LABELS = [".palette.filtered .palette-row-name", ".command-row .palette-row-name", ".macro-key-box", '[lang]:not([lang^="zh"])'];

// Runs in the page: the Latin words of what a user sees or hears there, with where they are.
function latinWords({ allowedWords, allowedTexts, keyLabels, hex }) {
  const found = [];
  const shown = (element) => element.checkVisibility({ checkVisibilityCSS: true });
  const where = (element) => {
    const classes = element.className && typeof element.className === "string" ? `.${element.className.trim().split(/\s+/).join(".")}` : "";
    return `${element.tagName.toLowerCase()}${classes}`;
  };
  const check = (text, element, what) => {
    const value = text.trim();
    if (!value || allowedTexts.includes(value)) return;
    for (const token of value.match(/[A-Za-z0-9][A-Za-z0-9.]*/g) ?? []) {
      if (!/[A-Za-z]{2}/.test(token) || allowedWords.includes(token) || new RegExp(hex, "i").test(token)) continue;
      found.push(`${what} of ${where(element)}: "${value}"`);
      return;
    }
  };
  const inKeyLabel = (element) => keyLabels.some((selector) => element.closest(selector));
  const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = texts.nextNode(); node; node = texts.nextNode()) {
    const element = node.parentElement;
    if (!element || !shown(element) || inKeyLabel(element) || element.closest("script, style")) continue;
    check(node.textContent ?? "", element, "text");
  }
  for (const element of document.body.querySelectorAll("[title], [aria-label], [placeholder], [alt]")) {
    if (!shown(element) || inKeyLabel(element)) continue;
    for (const name of ["title", "aria-label", "placeholder", "alt"]) {
      const value = element.getAttribute(name);
      if (value) check(value, element, name);
    }
  }
  return found;
}

test("every place shows its texts in Chinese", async () => {
  const latin = [];
  await visitEveryPlace("zh_CN", async (page, place) => {
    const words = await page.evaluate(latinWords, { allowedWords: ALLOWED_WORDS, allowedTexts: ALLOWED_TEXTS, keyLabels: KEY_LABELS, hex: HEX.source });
    for (const word of words) latin.push(`${place}: ${word}`);
  });
  assert.equal(latin.length, 0, `Latin words:\n${[...new Set(latin)].join("\n")}`);
});
