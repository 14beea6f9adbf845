// Every write a page can start, against a simulated mouse that stays plugged in but answers
// nothing (`silent on`): the wire log shows the frame went out, the page says in an error
// notice what did not reach the mouse, and the view goes back to what the mouse holds.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { animationsEnded, chooseLanguage, closeAll, eventually, openDevicePage, openHome, screenshot, settingsWrites, settled, startProgramAndBrowser } from "./harness.mjs";

let server;
let browser;
let page;

before(async () => {
  ({ server, browser, page } = await startProgramAndBrowser());
  // Through the receiver, where the report rate is written too.
  server.control("mode receiver");
  await openHome(page, server);
  await chooseLanguage(page, "English");
  await openDevicePage(page);
});

after(() => closeAll(browser, server));

const commandOf = (line) => line.slice(0, 4);
const callout = (position) => page.locator(`.callout[data-position="${position}"] .callout-box`);
const calloutLabel = (position) => page.locator(`.callout[data-position="${position}"] .callout-label`).textContent();
const paletteRow = (name) => page.locator(".sub-tab-panel .palette-row", { hasText: name });
const sleepLabel = () => page.locator(".perf-sleep-minutes").textContent();
const checkedRadio = (section) => page.locator(`section[aria-labelledby=${section}] input[type=radio]:checked`).evaluate((input) => input.closest("label").textContent.trim());
const dpiValues = () => page.locator(".dpi-value input").evaluateAll((inputs) => inputs.map((input) => Number(input.value)));
const selectedStage = () => page.locator(".dpi-value").evaluateAll((boxes) => boxes.findIndex((box) => box.classList.contains("selected")));
const macroDialog = () => page.locator("dialog.macro-dialog[open]");
const profileNames = () => page.locator(".profile-row .profile-name-text").allTextContents();

async function showTab(tab) {
  await page.locator(`#tab-${tab}`).click();
  await animationsEnded(page);
}

async function selectButton(position) {
  if ((await callout(position).getAttribute("aria-pressed")) !== "true") await callout(position).click();
  await eventually(async () => (await callout(position).getAttribute("aria-pressed")) === "true", `button ${position} selected`);
  await page.locator(".function-panel").waitFor();
}

async function assignSystemRow(position, name) {
  await showTab("mousekey");
  await selectButton(position);
  await page.locator("#keys-subtab-systemKey").click();
  await paletteRow(name).click();
}

async function closeNotices() {
  for (;;) {
    const close = page.locator(".notice .notice-close");
    if ((await close.count()) === 0) break;
    await close.first().click();
  }
  await eventually(async () => (await page.locator(".notice").count()) === 0, "the notices to go");
}

// Runs `action` while the mouse answers, and waits until the core is idle again.
async function answered(action) {
  await action();
  await settled(page, server);
  await closeNotices();
}

async function openMacroPanel() {
  await showTab("mousekey");
  await selectButton(1);
  await page.getByRole("tab", { name: "Macro", exact: true }).click();
  await page.locator("button.macro-new").waitFor();
}

async function saveNewMacro(name) {
  await openMacroPanel();
  await page.locator("button.macro-new").click();
  const naming = macroDialog().locator(".macro-naming-input");
  await naming.fill(name);
  await naming.press("Enter");
  await macroDialog().locator(".macro-mode-card").first().click();
  const record = macroDialog().locator("button.macro-record");
  await record.click();
  await eventually(async () => (await record.getAttribute("aria-pressed")) === "true", "recording");
  await page.keyboard.press("b");
  await eventually(async () => (await macroDialog().locator(".macro-cell").count()) >= 2, "the recorded events");
  await record.click();
  await eventually(async () => (await record.getAttribute("aria-pressed")) === "false", "recording to stop");
  await macroDialog().locator("button.macro-save").click();
}

async function leaveMacroDialog() {
  await eventually(async () => (await page.locator(".macro-upload").count()) === 0, "the upload to end", 15000);
  await macroDialog().locator("button.macro-exit").click();
  await eventually(async () => (await macroDialog().count()) === 0, "the dialog to close");
}

async function exportedProfile() {
  const downloading = page.waitForEvent("download");
  await page.mouse.move(775, 700);
  await page.locator(".profile-row").first().locator(".profile-more-button").hover();
  await page.locator(".profile-row").first().getByRole("menuitem", { name: "Export" }).click();
  const stream = await (await downloading).createReadStream();
  const chunks = [];
  for await (const chunk of stream) chunks.push(chunk);
  return JSON.parse(Buffer.concat(chunks).toString("utf8"));
}

async function switchTo(name) {
  await page.locator(".profile-row", { hasText: name }).locator(".profile-name").click();
}

// Each write: `setUp` runs while the mouse still answers, `act` while it is silent; `frames`
// are the commands that must have gone out, `what` the notice's naming of the write, and
// `held` what the view must show afterwards (the mouse's value, not the one asked for).
const cases = [
  {
    name: "DPI stage choice",
    setUp: () => showTab("mousedpi"),
    act: () => page.locator(".dpi-stage input[type=radio]").nth(4).check(),
    frames: ["f00f"],
    what: "The DPI stage choice",
    held: async (before) => (await selectedStage()) === before.stage,
    before: async () => ({ stage: await selectedStage() }),
  },
  {
    name: "DPI stage value",
    setUp: () => showTab("mousedpi"),
    act: async () => {
      const field = page.locator(".dpi-value.selected input");
      await field.fill("4321");
      await field.press("Enter");
    },
    frames: ["f00f"],
    what: "The DPI stages",
    before: async () => ({ values: await dpiValues() }),
    held: async (before) => String(await dpiValues()) === String(before.values),
  },
  {
    name: "DPI restore defaults",
    setUp: async () => {
      await showTab("mousedpi");
      await answered(async () => {
        const field = page.locator(".dpi-value.selected input");
        await field.fill("2345");
        await field.press("Enter");
      });
    },
    act: () => page.locator(".dpi-restore").click(),
    frames: ["f00f"],
    what: "The DPI stages",
    before: async () => ({ values: await dpiValues() }),
    held: async (before) => (await dpiValues()).includes(2345) && String(await dpiValues()) === String(before.values),
  },
  {
    name: "report rate",
    setUp: () => showTab("mouseconfig"),
    act: () => page.locator("section[aria-labelledby=perf-rate-title]").getByRole("radio", { name: "125", exact: true }).check(),
    frames: ["f00f"],
    what: "The report rate",
    before: async () => ({ rate: await checkedRadio("perf-rate-title") }),
    held: async (before) => before.rate !== "125" && (await checkedRadio("perf-rate-title")) === before.rate,
  },
  {
    name: "sleep time",
    setUp: () => showTab("mouseconfig"),
    act: () => page.locator(".perf-sleep-slider input[type=range]").fill("37"),
    frames: ["f00f"],
    what: "The sleep time",
    before: async () => ({ sleep: await sleepLabel() }),
    held: async (before) => (await sleepLabel()) === before.sleep,
  },
  {
    name: "wheel direction",
    setUp: () => showTab("mouseconfig"),
    act: () => page.getByRole("radio", { name: "Reverse", exact: true }).check(),
    frames: ["f00f"],
    what: "The wheel direction",
    held: () => page.getByRole("radio", { name: "Forward", exact: true }).isChecked(),
  },
  {
    name: "wake-up method",
    setUp: () => showTab("mouseconfig"),
    act: () => page.getByRole("radio", { name: "Click wake-up", exact: true }).check(),
    frames: ["f00f"],
    what: "The wake-up method",
    held: () => page.getByRole("radio", { name: "Wake by moving or pressing a button", exact: true }).isChecked(),
  },
  {
    // The program's own setting: it never goes to the mouse, so it is no failure either.
    name: "low-battery notifications (kept by the program)",
    setUp: () => showTab("mousesetting"),
    act: () => page.locator("input.notice-switch").uncheck(),
    frames: [],
    what: null,
    held: async () => !(await page.locator("input.notice-switch").isChecked()),
  },
  {
    name: "a system function on a button",
    setUp: () => showTab("mousekey"),
    act: () => assignSystemRow(2, "Scroll wheel up"),
    frames: ["f009"],
    what: "The button setting “Scroll wheel up”",
    held: async () => (await calloutLabel(2)) === "Middle button",
  },
  {
    name: "a keyboard key on a button",
    setUp: () => showTab("mousekey"),
    act: async () => {
      await selectButton(3);
      await page.locator("#keys-subtab-keyboardKey").click();
      await paletteRow("F5").first().click();
    },
    frames: ["f009"],
    what: "The button setting “F5”",
    held: async () => (await calloutLabel(3)) === "Backward",
  },
  {
    name: "an instruction on a button",
    setUp: () => showTab("mousekey"),
    act: async () => {
      await selectButton(4);
      await page.locator("#keys-subtab-order").click();
      await paletteRow("Ctrl + Z").first().click();
    },
    frames: ["f009"],
    what: "The button setting",
    held: async () => (await calloutLabel(4)) === "Forward",
  },
  {
    name: "restoring one button",
    setUp: () => answered(() => assignSystemRow(2, "Scroll wheel up")),
    act: async () => {
      await callout(2).hover();
      await page.locator(".callout[data-position='2'] .restore-menu").getByRole("button", { name: "Restore defaults" }).click();
    },
    frames: ["f009"],
    what: "Restoring the button's default",
    held: async () => (await calloutLabel(2)) === "Scroll wheel up",
  },
  {
    name: "restoring all buttons",
    setUp: () => showTab("mousekey"),
    act: async () => {
      await page.locator(".reset-all-button").click();
      await page.locator("dialog.keys-reset-dialog[open]").getByRole("button", { name: "Reset" }).click();
    },
    frames: ["f009"],
    what: "Restoring all buttons' defaults",
    held: async () => (await calloutLabel(2)) === "Scroll wheel up",
  },
  {
    name: "the factory reset",
    setUp: async () => {
      await showTab("mouseconfig");
      await answered(() => page.locator(".perf-sleep-slider input[type=range]").fill("23"));
      await showTab("mousesetting");
    },
    act: async () => {
      await page.locator(".factory-button").click();
      await page.locator("dialog.confirm-dialog[open]").getByRole("button", { name: "Restore" }).click();
    },
    frames: ["f00f", "f009"],
    what: "The factory reset",
    held: async () => {
      if ((await page.locator(".notice-success").count()) > 0) return false;  // no "Mouse reset"
      // The confirmation stays open after a failed reset, for another try or a cancel.
      await screenshot(page, "silent-writes-en_US-factory-reset");
      await page.locator("dialog.confirm-dialog[open]").getByRole("button", { name: "Cancel" }).click();
      await showTab("mouseconfig");
      return (await sleepLabel()) === "23 minutes";
    },
  },
  {
    name: "switching to a created profile",
    setUp: async () => {
      await answered(async () => {
        await page.locator(".profile-create").click();
        await page.locator("dialog.create-dialog[open] input").fill("Game");
        await page.locator("dialog.create-dialog[open]").getByRole("button", { name: "Confirm" }).click();
      });
      await eventually(async () => (await profileNames()).includes("Game"), "the created profile");
    },
    act: () => switchTo("Game"),
    frames: ["f009", "f00f"],
    what: "The profile “Game”",
    held: async () => (await page.locator(".profile-row", { hasText: "Game" }).getAttribute("aria-current")) === "true",
  },
  {
    name: "importing a profile and switching to it",
    setUp: async () => {
      await switchTo("Onboard configuration");
      await settled(page, server);
      await closeNotices();
      const file = await exportedProfile();
      file.profileData.name = "Imported";
      file.profileData.defaultConfig.sleep_light = 42;
      await answered(() => page.locator(".profile-import input[type=file]").setInputFiles({ name: "Imported.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(file)) }));
      await eventually(async () => (await profileNames()).includes("Imported"), "the imported profile");
      await showTab("mouseconfig");
    },
    act: () => switchTo("Imported"),
    frames: ["f009", "f00f"],
    what: "The profile “Imported”",
    before: async () => ({ sleep: await sleepLabel() }),
    held: async (before) => before.sleep !== "42 minutes" && (await sleepLabel()) === before.sleep,
  },
  {
    name: "saving a macro (the library's upload)",
    setUp: () => openMacroPanel(),
    act: () => saveNewMacro("Quiet"),
    frames: ["f00d", "f010"],
    notice: "The macros were not uploaded: the mouse did not answer. Save again to retry.",
    held: async () => {
      await leaveMacroDialog();
      return (await page.locator(".macro-row-name").allTextContents()).includes("Quiet");
    },
  },
  {
    name: "assigning a macro",
    setUp: () => openMacroPanel(),
    act: () => page.locator(".macro-row-name", { hasText: "Quiet" }).click(),
    frames: ["f009"],
    what: "The button setting “Quiet”",
    held: async () => (await calloutLabel(1)) !== "Quiet",
  },
  {
    name: "deleting a macro",
    setUp: async () => {
      await openMacroPanel();
      await answered(() => page.locator(".macro-row-name", { hasText: "Quiet" }).click());
      await eventually(async () => (await calloutLabel(1)) === "Quiet", "the macro on the right button");
    },
    act: () => page.locator(".macro-row", { hasText: "Quiet" }).locator(".macro-row-delete").click(),
    frames: ["f009", "f00d"],
    what: "The button settings without the deleted macro",
    held: async () => (await calloutLabel(1)) === "Quiet",
  },
];

// The notice at the default window size and at 1280x720.
async function shootBothSizes(lang) {
  await screenshot(page, `silent-writes-${lang}-notice`);
  await page.setViewportSize({ width: 1280, height: 720 });
  await animationsEnded(page);
  await screenshot(page, `silent-writes-${lang}-notice-1280x720`);
  await page.setViewportSize({ width: 1550, height: 810 });
}

describe("a mouse that answers nothing", () => {
  for (const c of cases) {
    test(c.name, async () => {
      server.control("silent off");
      await c.setUp();
      await settled(page, server);
      await closeNotices();
      const before = c.before ? await c.before() : {};
      server.control("silent on");
      await server.sync();
      const from = server.wire().length;
      await c.act();
      if (c.what || c.notice) {
        const error = c.what
          ? page.locator(".notice-error", { hasText: "Not applied on the mouse" }).filter({ hasText: c.what })
          : page.locator(".notice-error", { hasText: c.notice });
        await error.first().waitFor({ timeout: 15000 });
        if (c.what) assert.match(await error.first().locator(".notice-description").textContent(), /did not reach the mouse\. .*the mouse does not have it yet\./);
      }
      await settled(page, server);
      const sent = server.wire().slice(from).map(commandOf);
      for (const frame of c.frames) assert.ok(sent.includes(frame), `${frame} was sent: ${sent.join(" ")}`);
      if (c.frames.length === 0) {
        assert.deepEqual(sent, [], "nothing goes to the mouse");
        assert.equal(await page.locator(".notice-error").count(), 0);
      }
      await eventually(() => c.held(before), "the view to show what the mouse holds");
      await closeNotices();
      server.control("silent off");
    });
  }

  test("the notice in both languages", async () => {
    server.control("silent off");
    await showTab("mouseconfig");
    await settled(page, server);
    server.control("silent on");
    await page.getByRole("radio", { name: "Reverse", exact: true }).check();
    await page.locator(".notice-error").waitFor({ timeout: 15000 });
    await shootBothSizes("en_US");
    await closeNotices();
    server.control("silent off");
    await page.locator(".back-group").click();
    await page.locator(".device-card").first().waitFor();
    await chooseLanguage(page, "简体中文");
    await openDevicePage(page);
    await showTab("mouseconfig");
    await settled(page, server);
    server.control("silent on");
    await page.getByRole("radio", { name: "反向", exact: true }).check();
    const notice = page.locator(".notice-error");
    await notice.waitFor({ timeout: 15000 });
    assert.equal(await notice.locator(".notice-title").textContent(), "未应用到鼠标");
    assert.match(await notice.locator(".notice-description").textContent(), /^滚轮方向未能送达鼠标。/);
    await shootBothSizes("zh_CN");
    server.control("silent off");
  });

  test("the pages ran without script errors", () => {
    assert.deepEqual(browser.errors, []);
  });
});
