// axe-core at every place of the walk (every page, tab, sub-tab and dialog), in both languages:
// no serious or critical violation, except the contrast of colours the views take as given.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";
import { visitEveryPlace } from "./view-walk.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// Contrast is not ours to change where the colours are given: each entry names the elements
// (as axe reports them) and the colours, and says where they come from.
const CONTRAST_GIVEN = [
  // The DPI stages' fields are drawn in their stage's colour, which the model file gives.
  { target: /^input\[aria-label="DPI \d: \d+"\]$/, colours: null },
  // The accent #FF5019 of the fixed look: white on it (the primary buttons, the dialogs'
  // submitting ones among them, "Add new device", the factory reset, the record button, the
  // macro dialog's Exit) and it
  // as text (the selected tab and sub-tab, the
  // profile in use, "Create macro").
  {
    target: /button-primary|button\[type="submit"\]|add-device|factory-button|macro-record|macro-exit|keys-subtab-|#tab-|profile-name-text|macro-new/,
    colours: /#ff5019/,
  },
  // The exit question's "Exit directly": #0066FF text on the dialog, as the macro dialogs give it.
  { target: /macro-direct-exit/, colours: /#0066ff/ },
  // The reset-all dialog's red "Reset" button, white on #EA5E56.
  { target: /keys-dialog-reset/, colours: /#ea5e56/ },
];

// Runs in the page: axe's serious and critical violations, one line per element.
async function violations() {
  const result = await window.axe.run(document, { resultTypes: ["violations"] });
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .flatMap((v) => v.nodes.map((node) => ({ rule: v.id, target: node.target.join(" "), summary: node.failureSummary ?? "" })));
}

const given = (violation) =>
  violation.rule === "color-contrast" &&
  CONTRAST_GIVEN.some(({ target, colours }) => target.test(violation.target) && (!colours || colours.test(violation.summary)));

for (const language of ["zh_CN", "en_US"]) {
  test(`no serious or critical violation at any place (${language})`, async () => {
    const found = [];
    await visitEveryPlace(language, async (page, place) => {
      // Evaluated by the driver, which the page's content security policy does not cover.
      if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
      for (const violation of await page.evaluate(violations))
        if (!given(violation)) found.push(`${place}: ${violation.rule} at ${violation.target}: ${violation.summary.split("\n").slice(0, 2).join(" ")}`);
    });
    assert.equal(found.length, 0, `violations:\n${[...new Set(found)].join("\n")}`);
  });
}
