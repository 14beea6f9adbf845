#include "shell/cli_completion.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace kt::shell {

namespace {

// The words once each, in their first order.
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  std::set<std::string> seen;
  for (const auto& w : words)
    if (seen.insert(w).second) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The long names of an app's own options that a user types (not the hidden ones).
std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const auto* option : app.get_options()) {
    if (option->get_group().empty() || option->nonpositional() == false) continue;
    for (const auto& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

struct Level {
  std::string path;  // "/macro/upload"
  std::vector<std::string> words;
};

// The values a positional argument's own description names: "NAME=" of each "NAME=VALUE" form
// (perf set), and the button words of BUTTON ("right, middle, back, forward, 1-4, ...").
std::vector<std::string> positionalWords(const CLI::App& app) {
  std::vector<std::string> words;
  for (const auto* option : app.get_options()) {
    if (option->nonpositional()) continue;
    const auto text = option->get_option_text();
    std::istringstream description(option->get_description());
    for (std::string word; description >> word;) {
      if (text == "NAME=VALUE..." && word.find('=') != std::string::npos)
        words.push_back(word.substr(0, word.find('=') + 1));
      if (text == "BUTTON" && word.ends_with(",") && word.size() > 2 &&
          std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= 'a' && c <= 'z'; }))
        words.push_back(word.substr(0, word.size() - 1));
    }
  }
  return words;
}

void collect(const CLI::App& app, const std::string& path, const std::vector<std::string>& inherited,
             std::vector<Level>& levels) {
  std::vector<std::string> words;
  for (const auto* sub : app.get_subcommands({})) words.push_back(sub->get_name());
  for (const auto& word : positionalWords(app)) words.push_back(word);
  for (const auto& name : optionNames(app)) words.push_back(name);
  for (const auto& name : inherited) words.push_back(name);
  levels.push_back({path, words});
  for (const auto* sub : app.get_subcommands({})) collect(*sub, path + "/" + sub->get_name(), inherited, levels);
}

// What follows an option that takes a value: its choices, or a file or folder name.
void collectValues(const CLI::App& app, std::map<std::string, std::string>& values) {
  for (const auto* option : app.get_options()) {
    // Flags take no value; hidden options (no group) are not offered.
    if (!option->nonpositional() || option->get_expected_min() == 0 || option->get_group().empty()) continue;
    const auto text = option->get_option_text();
    std::string completion;
    if (text == "FILE") completion = "-f";
    else if (text == "DIR") completion = "-d";
    else if (text.find('|') != std::string::npos && text.find(' ') == std::string::npos) {
      std::string choices = text;
      for (auto& c : choices)
        if (c == '|') c = ' ';
      completion = "-W '" + choices + "'";
    } else {
      completion = "-W ''";  // a value of the user's own (a number, a name)
    }
    for (const auto& name : option->get_lnames()) values["--" + name] = completion;
  }
  for (const auto* sub : app.get_subcommands({})) collectValues(*sub, values);
}

// Levels whose positional arguments are files.
void collectFilePositionals(const CLI::App& app, const std::string& path, std::set<std::string>& paths) {
  for (const auto* option : app.get_options())
    if (!option->nonpositional() && option->get_option_text() == "FILE") paths.insert(path);
  for (const auto* sub : app.get_subcommands({})) collectFilePositionals(*sub, path + "/" + sub->get_name(), paths);
}

// Where completion asks the program for names: "path:N" for the Nth positional argument of a
// level (from 0), "--option" for an option's value. A FUNCTION is a bind function; a NAME
// (or the value of an option) described as a profile's is a stored profile.
void collectNamed(const CLI::App& app, const std::string& path, std::map<std::string, std::string>& named) {
  int position = 0;
  for (const auto* option : app.get_options()) {
    const auto text = option->get_option_text();
    const bool profile = text == "NAME" && option->get_description().find("profile") != std::string::npos;
    const char* kind = text == "FUNCTION" ? "functions" : profile ? "profiles" : nullptr;
    if (option->nonpositional()) {
      if (kind && !option->get_group().empty())
        for (const auto& name : option->get_lnames()) named["--" + name] = kind;
      continue;
    }
    if (kind) named[path + ":" + std::to_string(position)] = kind;
    ++position;
  }
  for (const auto* sub : app.get_subcommands({})) collectNamed(*sub, path + "/" + sub->get_name(), named);
}

// The edit distance of two short words (letters inserted, removed, changed or swapped).
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

bool takesValue(const CLI::App& top, const CLI::App& level, const std::string& word) {
  const auto name = word.substr(0, word.find('='));
  if (word.find('=') != std::string::npos) return false;
  for (const auto* app : {&level, &top})
    if (const auto* option = app->get_option_no_throw(name)) return option->get_expected_min() > 0;
  return false;
}

}  // namespace

std::optional<std::string> nearestCommand(const CLI::App& app, const std::vector<std::string>& words) {
  const CLI::App* level = &app;
  std::string path = "kt508wx";
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto& word = words[i];
    if (word.starts_with("-")) {
      if (takesValue(app, *level, word)) ++i;
      continue;
    }
    const auto subs = level->get_subcommands({});
    if (subs.empty()) return std::nullopt;
    const auto named =
        std::find_if(subs.begin(), subs.end(), [&](const CLI::App* sub) { return sub->get_name() == word; });
    if (named != subs.end()) {
      level = *named;
      path += " " + word;
      continue;
    }
    // Close: a few letters off, fewer than half of the word; or the start of exactly one.
    const CLI::App* best = nullptr;
    std::size_t bestDistance = std::max<std::size_t>(1, std::min<std::size_t>(2, word.size() / 2)) + 1;
    std::size_t prefixed = 0;
    const CLI::App* prefix = nullptr;
    for (const auto* sub : subs) {
      const auto distance = editDistance(word, sub->get_name());
      if (distance < bestDistance) bestDistance = distance, best = sub;
      if (sub->get_name().starts_with(word)) ++prefixed, prefix = sub;
    }
    if (!best && prefixed == 1) best = prefix;
    if (!best) return std::nullopt;
    return path + " " + best->get_name();
  }
  return std::nullopt;
}

std::string bashCompletion(const CLI::App& app) {
  std::vector<Level> levels;
  // The top level's options fall through: they are taken after any subcommand.
  collect(app, "", optionNames(app), levels);
  std::map<std::string, std::string> values;
  collectValues(app, values);
  std::set<std::string> filePaths;
  collectFilePositionals(app, "", filePaths);
  std::map<std::string, std::string> named;
  collectNamed(app, "", named);
  std::string valued;
  for (const auto& [option, completion] : values) valued += " " + option;

  std::ostringstream out;
  out << "# bash completion for kt508wx, written by `kt508wx --bash-completion`\n"
      << "_kt508wx() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} path= i n=0\n"
      << "  local valued='" << valued << " '\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case \"$path/${COMP_WORDS[i]}\" in\n";
  std::vector<std::string> paths;
  for (const auto& level : levels)
    if (!level.path.empty()) paths.push_back(level.path);
  out << "      ";
  for (std::size_t i = 0; i < paths.size(); ++i) out << (i ? "|" : "") << paths[i];
  // n counts the positional arguments typed at the level: words that are neither options
  // nor an option's value.
  out << ") path=\"$path/${COMP_WORDS[i]}\" n=0; continue ;;\n"
      << "    esac\n"
      << "    [[ ${COMP_WORDS[i]} == -* || $valued == *\" ${COMP_WORDS[i-1]} \"* ]] || ((n++))\n"
      << "  done\n";
  // Names the program reads from its store and palettes, asked with the data folder, language
  // and layout the line gives; each offered quoted, as the shell must take it.
  out << "  local names=\n"
      << "  case \"$prev\" in\n";
  for (const auto& [where, kind] : named)
    if (where.starts_with("--")) out << "    " << where << ") names=" << kind << " ;;\n";
  out << "    *) case \"$path:$n\" in\n";
  for (const auto& [where, kind] : named)
    if (!where.starts_with("--")) out << "      \"" << where << "\") [[ $cur != -* ]] && names=" << kind << " ;;\n";
  out << "    esac ;;\n"
      << "  esac\n"
      << "  if [[ -n $names ]]; then\n"
      << "    local asked=() name\n"
      << "    for ((i = 1; i < COMP_CWORD - 1; i++)); do\n"
      << "      case ${COMP_WORDS[i]} in --data-dir|--lang|--layout) asked+=(\"${COMP_WORDS[i]}\" "
         "\"${COMP_WORDS[i+1]}\") ;; esac\n"
      << "    done\n"
      << "    COMPREPLY=()\n"
      << "    while IFS= read -r name; do\n"
      << "      [[ $name == \"$cur\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$name\")\")\n"
      << "    done < <(\"${COMP_WORDS[0]}\" --complete-names \"$names\" \"${asked[@]}\" 2>/dev/null)\n"
      << "    return\n"
      << "  fi\n"
      << "  case \"$prev\" in\n";
  for (const auto& [option, completion] : values)
    out << "    " << option << ") COMPREPLY=($(compgen " << completion << " -- \"$cur\")); return ;;\n";
  out << "  esac\n"
      << "  local words\n"
      << "  case \"$path\" in\n";
  for (const auto& level : levels) out << "    \"" << level.path << "\") words='" << joined(level.words) << "' ;;\n";
  out << "  esac\n";
  if (!filePaths.empty()) {
    out << "  case \"$path\" in\n    ";
    bool first = true;
    for (const auto& p : filePaths) {
      out << (first ? "" : "|") << p;
      first = false;
    }
    out << ") [[ $cur != -* ]] && { COMPREPLY=($(compgen -f -- \"$cur\")); return; } ;;\n  esac\n";
  }
  out << "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      << "}\n"
      << "complete -F _kt508wx kt508wx\n";
  return out.str();
}

}  // namespace kt::shell
