/*
 * Reads the two embedded JSON documents into groups of key rows and keeps the parsed tables for
 * the life of the process. Both documents go through the same section parser, which checks the
 * shape as it goes, so one bad row rejects the whole document. Errors surface as KeyTableError,
 * with a path that grows from section to group to row. `systemFunctionList` builds a translated
 * copy on top of the shared tables.
 */
#include "keys/key_tables.h"

#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "embedded/embedded_files.h"

namespace kt::keys {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw KeyTableError(where + ": " + what); }

// Takes an integer or a text that is a number to its last character: "16" gives 16, while "16a",
// "" and 1.5 fail. A text too large for int fails as well.
int number(const json& row, const char* field, const std::string& where) {
  const auto it = row.find(field);
  if (it == row.end()) fail(where, std::string("no ") + field);
  if (it->is_number_integer()) return it->get<int>();
  if (it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) return value;
  }
  fail(where, std::string(field) + " is not a number");
}

// `required` decides only what a missing field means: an error, or an empty text. A field that is
// present but not a string, null included, fails either way.
std::string text(const json& object, const char* field, const std::string& where, bool required) {
  const auto it = object.find(field);
  if (it == object.end()) {
    if (required) fail(where, std::string("no ") + field);
    return {};
  }
  if (!it->is_string()) fail(where, std::string(field) + " is not a text");
  return it->get<std::string>();
}

std::vector<KeyGroup> parseSection(const json& document, const char* section) {
  const std::string where(section);
  const auto it = document.find(section);
  if (it == document.end() || !it->is_object()) fail(where, "missing section");
  const auto list = it->find("list");
  if (list == it->end() || !list->is_array()) fail(where, "no list");
  std::vector<KeyGroup> groups;
  for (const auto& g : *list) {
    if (!g.is_object()) fail(where, "a group is not an object");
    KeyGroup group;
    group.name = text(g, "name", where, true);
    group.lang = text(g, "lang", where, false);
    // The name is read first so that later errors can carry it, as in "Other/<group>/<row>: no
    // type".
    const std::string groupWhere = where + "/" + group.name;
    const auto rows = g.find("keycodes");
    if (rows == g.end() || !rows->is_array()) fail(groupWhere, "no keycodes");
    for (const auto& r : *rows) {
      if (!r.is_object()) fail(groupWhere, "a row is not an object");
      KeyRow row;
      row.name = text(r, "name", groupWhere, true);
      const std::string rowWhere = groupWhere + "/" + row.name;
      row.type = number(r, "type", rowWhere);
      row.code1 = number(r, "code1", rowWhere);
      row.code2 = number(r, "code2", rowWhere);
      row.code3 = number(r, "code3", rowWhere);
      row.desc = text(r, "desc", rowWhere, false);
      row.lang = text(r, "lang", rowWhere, false);
      group.keycodes.push_back(std::move(row));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

json parseDocument(std::string_view document, const char* file) {
  // With exceptions off, a syntax error yields a discarded value, which is not an object, so it
  // fails on the next line as a KeyTableError rather than as the library's own exception.
  json parsed = json::parse(document, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) fail(file, "not a JSON object");
  return parsed;
}

std::string embeddedDocument(const char* path) {
  std::optional<std::string> document;
  try {
    document = embedded::readFile(path);
  } catch (const embedded::EmbeddedFileError& e) { fail(path, e.what()); }
  if (!document) fail(path, "not in the embedded file table");
  return *document;
}

}  // namespace

NewKeyInfos parseNewKeyInfos(std::string_view document) {
  const json parsed = parseDocument(document, "newKeyInfos.json");
  // The order follows the fields of NewKeyInfos, since the braces fill them by position.
  return {parseSection(parsed, "systemKey"), parseSection(parsed, "Keyboard"), parseSection(parsed, "Other")};
}

std::vector<KeyGroup> parseKeysJson(std::string_view document) {
  return parseSection(parseDocument(document, "keys.json"), "system");
}

const NewKeyInfos& newKeyInfos() {
  // Parsed on the first call. If that throws, the static stays uninitialized and the next call
  // parses again.
  static const NewKeyInfos tables = parseNewKeyInfos(embeddedDocument("/newKeyInfos.json"));
  return tables;
}

const std::vector<KeyGroup>& keysJsonGroups() {
  static const std::vector<KeyGroup> groups = parseKeysJson(embeddedDocument("/keys.json"));
  return groups;
}

std::vector<KeyRow> systemFunctionList(const Translate& translate) {
  std::vector<KeyRow> list;
  for (const auto& group : keysJsonGroups()) {
    // The row is copied on purpose: the groups are shared, and the translated name must not reach
    // them. Each call translates anew, so the list follows the language it is given.
    for (KeyRow row : group.keycodes) {
      if (!row.lang.empty()) row.name = translate(row.lang);
      list.push_back(std::move(row));
    }
  }
  return list;
}

}  // namespace kt::keys
