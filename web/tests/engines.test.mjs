// Every package the views lock must accept the Node.js that Debian 12 ships: the project's
// machines may carry a newer Node.js, on which an upgrade that drops 18 would pass unnoticed
// until a user's install refuses it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

// The oldest Node.js of Debian 12's point releases and security updates.
const debianNode = "18.19.0";

// A version as [major, minor, patch, prerelease identifiers]; a missing part (or x, X, *) is
// null, which a range reads as "any".
function parseVersion(text) {
  const match = /^v?(\d+|[xX*])(?:\.(\d+|[xX*]))?(?:\.(\d+|[xX*]))?(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/.exec(text);
  if (!match) throw new Error(`not a version: "${text}"`);
  const part = (p) => (p === undefined || /^[xX*]$/.test(p) ? null : Number(p));
  const numbers = [part(match[1]), part(match[2]), part(match[3])];
  // "1.x.3" has no meaning; once a part is open, the rest is too.
  for (let i = 1; i < 3; i++) if (numbers[i - 1] === null) numbers[i] = null;
  return { numbers, pre: match[4] ? match[4].split(".") : [] };
}

function comparePre(a, b) {
  // A release sorts after its prereleases; identifiers compare numerically when both are numbers.
  if (!a.length || !b.length) return b.length - a.length;
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    if (a[i] === undefined) return -1;
    if (b[i] === undefined) return 1;
    const an = /^\d+$/.test(a[i]);
    const bn = /^\d+$/.test(b[i]);
    if (an && bn && Number(a[i]) !== Number(b[i])) return Number(a[i]) - Number(b[i]);
    if (an !== bn) return an ? -1 : 1;
    if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

function compare(a, b) {
  for (let i = 0; i < 3; i++) if (a.numbers[i] !== b.numbers[i]) return a.numbers[i] - b.numbers[i];
  return comparePre(a.pre, b.pre);
}

const version = (major, minor, patch, pre = []) => ({ numbers: [major, minor, patch], pre });

// One comparator or shorthand ("^1.2", "~1.2.3", "1.x", ">=1.2.3") as [lower, upper] bounds,
// each { version, inclusive } or null for unbounded.
function bounds(text) {
  const match = /^(\^|~>?|<=|>=|<|>|=)?\s*(.+)$/.exec(text);
  const op = match[1] ?? "=";
  const { numbers, pre } = parseVersion(match[2]);
  const [major, minor, patch] = numbers;
  const low = version(major ?? 0, minor ?? 0, patch ?? 0, pre);
  const at = (v, inclusive) => ({ version: v, inclusive });
  // The first version past every one the partial text names: "1.2" ends before 1.3.0-0.
  const pastPartial = () =>
    major === null ? null : minor === null ? version(major + 1, 0, 0, ["0"]) : version(major, minor + 1, 0, ["0"]);
  const isPartial = patch === null;
  switch (op) {
    case "=":
      return isPartial ? [at(low, true), major === null ? null : at(pastPartial(), false)] : [at(low, true), at(low, true)];
    case ">=":
      return [at(low, true), null];
    case ">":
      return isPartial ? (major === null ? [null, at(low, false)] : [at(pastPartial(), true), null]) : [at(low, false), null];
    case "<":
      return [null, at(version(major ?? 0, minor ?? 0, patch ?? 0, isPartial ? ["0"] : pre), false)];
    case "<=":
      return isPartial ? [null, major === null ? null : at(pastPartial(), false)] : [null, at(low, true)];
    case "~":
    case "~>":
      return [at(low, true), major === null ? null : at(minor === null ? version(major + 1, 0, 0, ["0"]) : version(major, minor + 1, 0, ["0"]), false)];
    case "^": {
      // Up to the next change of the first non-zero part that the text names.
      let upper;
      if (major === null) upper = null;
      else if (major > 0 || minor === null) upper = version(major + 1, 0, 0, ["0"]);
      else if (minor > 0 || patch === null) upper = version(0, minor + 1, 0, ["0"]);
      else upper = version(0, 0, patch + 1, ["0"]);
      return [at(low, true), upper && at(upper, false)];
    }
  }
}

function within(v, [lower, upper]) {
  if (lower && (lower.inclusive ? compare(v, lower.version) < 0 : compare(v, lower.version) <= 0)) return false;
  if (upper && (upper.inclusive ? compare(v, upper.version) > 0 : compare(v, upper.version) >= 0)) return false;
  return true;
}

// npm's range grammar: alternatives joined by "||", each a hyphen range "a - b" or comparators
// joined by spaces, all of which must hold. A release version is tested, so the rule about
// prereleases only matching their own major.minor.patch does not arise.
function satisfies(versionText, range) {
  const v = parseVersion(versionText);
  if (v.numbers.includes(null)) throw new Error(`not a full version: "${versionText}"`);
  return range.split("||").some((alternative) => {
    const text = alternative.trim();
    const hyphen = /^(\S+)\s+-\s+(\S+)$/.exec(text);
    if (hyphen) return within(v, [bounds(`>=${hyphen[1]}`)[0], bounds(`<=${hyphen[2]}`)[1]]);
    if (text === "") return true;
    // ">= 1.2" and ">=1.2" mean the same: join an operator to its version before splitting.
    const comparators = text.replace(/(\^|~>?|<=|>=|<|>|=)\s+/g, "$1").split(/\s+/);
    return comparators.every((comparator) => within(v, bounds(comparator)));
  });
}

test("the range check reads npm's range forms", () => {
  const cases = [
    [">=18", true],
    [">=20", false],
    [">=16.20.0", true],
    [">= 18.19", true],
    [">18.18", true],
    [">18.19", false],
    [">18.19.0", false],
    ["<18.19", false],
    ["<=18.19", true],
    ["<=18", true],
    ["<19.0.0-0", true],
    ["18", true],
    ["18.x", true],
    ["18.19.x", true],
    ["18.20.x", false],
    ["=18.19.0", true],
    ["v18.19.0", true],
    ["*", true],
    ["x", true],
    ["", true],
    ["^18.19.0", true],
    ["^18.19.1", false],
    ["^18.20.0", false],
    ["^18", true],
    ["^0.18", false],
    ["~18.19.0", true],
    ["~18.18.2", false],
    ["~18", true],
    ["16 - 18", true],
    ["18.20 - 22", false],
    ["14 - 18.18", false],
    ["^16.13.0 || ^18.12.0 || >=20", true],
    ["^20.17.0 || >=22.9.0", false],
    [">=14 <18.19", false],
    [">=14 <18.20", true],
    [">=18.19.0-0", true],
    [">=18.19.0-rc.1 <18.19.0", false],
  ];
  for (const [range, expected] of cases) assert.equal(satisfies(debianNode, range), expected, `"${range}"`);
  assert.throws(() => satisfies(debianNode, ">=eighteen"), /not a version/);
});

test("every locked package accepts Debian 12's Node.js", () => {
  const lock = JSON.parse(readFileSync(new URL("../package-lock.json", import.meta.url), "utf8"));
  const entries = Object.entries(lock.packages ?? {});
  assert.ok(entries.length > 1, "the lockfile lists no packages");
  const refused = entries
    .filter(([, entry]) => typeof entry.engines?.node === "string" && !satisfies(debianNode, entry.engines.node))
    .map(([path, entry]) => `${path || "(the views)"} ${entry.version}: node ${entry.engines.node}`);
  assert.deepEqual(refused, []);
});
