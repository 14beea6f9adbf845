#include "shell/cli_completion.h"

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

void collect(const CLI::App& app, const std::string& path, const std::vector<std::string>& inherited,
             std::vector<Level>& levels) {
  std::vector<std::string> words;
  for (const auto* sub : app.get_subcommands({})) words.push_back(sub->get_name());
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

}  // namespace

std::string bashCompletion(const CLI::App& app) {
  std::vector<Level> levels;
  // The top level's options fall through: they are taken after any subcommand.
  collect(app, "", optionNames(app), levels);
  std::map<std::string, std::string> values;
  collectValues(app, values);
  std::set<std::string> filePaths;
  collectFilePositionals(app, "", filePaths);

  std::ostringstream out;
  out << "# bash completion for kt508wx, written by `kt508wx --bash-completion`\n"
      << "_kt508wx() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} path= i\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case \"$path/${COMP_WORDS[i]}\" in\n";
  std::vector<std::string> paths;
  for (const auto& level : levels)
    if (!level.path.empty()) paths.push_back(level.path);
  out << "      ";
  for (std::size_t i = 0; i < paths.size(); ++i) out << (i ? "|" : "") << paths[i];
  out << ") path=\"$path/${COMP_WORDS[i]}\" ;;\n"
      << "    esac\n"
      << "  done\n"
      << "  case \"$prev\" in\n";
  for (const auto& [option, completion] : values)
    out << "    " << option << ") COMPREPLY=($(compgen " << completion << " -- \"$cur\")); return ;;\n";
  out << "  esac\n"
      << "  local words\n"
      << "  case \"$path\" in\n";
  for (const auto& level : levels)
    out << "    \"" << level.path << "\") words='" << joined(level.words) << "' ;;\n";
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
