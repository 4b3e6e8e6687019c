// Every image name and localization key that the program's sources and resource files use must have a file
// or an English text. The names are gathered from the sources at test time by reading them the way the code
// uses them: literal names, names built from a prefix, a stem and a status suffix, keys passed to the
// localization calls directly, through constants, tables, loop variables, parameters and property lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"

namespace {

namespace fs = std::filesystem;

const char* const kSourceFolders[] = {"KVPPlatform", "KVPView",       "MZRPreferences",   "KVPEngine",
                                      "KVPBaseKit",  "KivoPlayerMac", "CocoaZenbarPlayer"};

const std::regex kImageName("^(ico|icon|btn|bg|img|image|logo)_[A-Za-z0-9_]*$");
const std::regex kStatusSuffix("^_(normal|hover|highlight|selected|disabled|click)$");

bool isIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool containsWord(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t after = at + word.size();
    if ((at == 0 || !isIdentifierChar(text[at - 1])) &&
        (after >= text.size() || !isIdentifierChar(text[after]))) {
      return true;
    }
  }
  return false;
}

// A source file with its comments blanked out (string literals kept).
struct Source {
  fs::path path;
  std::string text;
};

std::string withoutComments(const std::string& in) {
  std::string out = in;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i];
      for (++i; i < out.size() && out[i] != quote; ++i) {
        if (out[i] == '\\') {
          ++i;
        }
      }
    } else if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') {
        out[i++] = ' ';
      }
    } else if (out.compare(i, 2, "/*") == 0) {
      const std::size_t end = out.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
      for (; i < stop; ++i) {
        if (out[i] != '\n') {
          out[i] = ' ';
        }
      }
      --i;
    }
  }
  return out;
}

// The string literals of a piece of code, unescaped, in order. Raw and character literals are not names.
std::vector<std::string> literalsIn(std::string_view code) {
  std::vector<std::string> literals;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '\'') {
      for (++i; i < code.size() && code[i] != '\''; ++i) {
        if (code[i] == '\\') {
          ++i;
        }
      }
      continue;
    }
    if (code[i] != '"') {
      continue;
    }
    std::string value;
    for (++i; i < code.size() && code[i] != '"'; ++i) {
      if (code[i] != '\\' || i + 1 >= code.size()) {
        value += code[i];
        continue;
      }
      const char escaped = code[++i];
      if (escaped == 'n') {
        value += '\n';
      } else if (escaped == 't') {
        value += '\t';
      } else if (escaped == 'u' && i + 4 < code.size()) {
        appendUtf8(value, static_cast<unsigned>(std::stoul(std::string(code.substr(i + 1, 4)), nullptr, 16)));
        i += 4;
      } else {
        value += escaped;
      }
    }
    literals.push_back(std::move(value));
  }
  return literals;
}

// The top-level comma-separated parts of the bracketed text that starts at `open` ('(' or '{').
std::vector<std::string_view> bracketedParts(std::string_view text,
                                             std::size_t open,
                                             std::size_t* end = nullptr) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = open + 1;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') {
          ++i;
        }
      }
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) {
        parts.push_back(text.substr(start, i - start));
        if (end) {
          *end = i;
        }
        return parts;
      }
    } else if (c == ',' && depth == 1) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return std::string(text.substr(first, text.find_last_not_of(" \t\n") - first + 1));
}

// Positions just after each call of the function (a whole word, member or qualified calls included).
std::vector<std::size_t> callsOf(const std::string& text, std::string_view function) {
  std::vector<std::size_t> calls;
  for (std::size_t at = text.find(function); at != std::string::npos; at = text.find(function, at + 1)) {
    const std::size_t after = at + function.size();
    if ((at > 0 && isIdentifierChar(text[at - 1])) || after >= text.size() || text[after] != '(') {
      continue;
    }
    calls.push_back(after);
  }
  return calls;
}

class ResourceNameScanner {
 public:
  explicit ResourceNameScanner(const fs::path& root) : root_(root) {
    for (const char* folder : kSourceFolders) {
      if (!fs::is_directory(root / folder)) {
        continue;
      }
      for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const fs::path& path = entry.path();
        const std::string ext = path.extension().string();
        if ((ext != ".cpp" && ext != ".h") || path.string().find("/tests/") != std::string::npos) {
          continue;
        }
        std::ifstream in(path);
        sources_.push_back({path, withoutComments(std::string(std::istreambuf_iterator<char>(in), {}))});
      }
    }
    for (const auto& entry : fs::directory_iterator(root / "resources")) {
      if (entry.path().extension() == ".plist") {
        if (auto value = pal::PropertyList::readFile(entry.path())) {
          plists_.push_back(*value);
        }
      }
    }
  }

  std::size_t sourceCount() const { return sources_.size(); }

  // Image names with the file that uses them.
  std::map<std::string, std::string> imageNames() const {
    std::map<std::string, std::string> names;
    for (const Source& source : sources_) {
      const std::vector<std::string> literals = literalsIn(source.text);
      std::vector<std::string> suffixes;
      for (const std::string& literal : literals) {
        if (std::regex_match(literal, kStatusSuffix)) {
          suffixes.push_back(literal);
        }
      }
      for (const std::string& literal : literals) {
        if (!std::regex_match(literal, kImageName)) {
          continue;
        }
        const std::string where = relative(source.path);
        if (literal.back() == '_') {
          for (const std::string& stem : stemsNear(source.path.parent_path())) {
            for (const std::string& suffix : suffixes) {
              names.emplace(literal + stem + suffix, where);
            }
          }
        } else if (hasImage(literal) || suffixes.empty()) {
          names.emplace(literal, where);
        } else {
          // A base name: the code appends the status suffixes it names.
          for (const std::string& suffix : suffixes) {
            names.emplace(literal + suffix, where);
          }
        }
      }
    }
    for (const pal::Value& plist : plists_) {
      forEachString(plist, "", [&](const std::string&, const std::string& value) {
        if (std::regex_match(value, kImageName)) {
          names.emplace(value, "resources");
        }
      });
    }
    return names;
  }

  // Localization keys with the file that uses them.
  std::map<std::string, std::string> localizationKeys() const {
    std::map<std::string, std::string> keys;
    for (const Source& source : sources_) {
      for (const char* function : {"localizedString", "localized"}) {
        for (std::size_t call : callsOf(source.text, function)) {
          const auto args = bracketedParts(source.text, call);
          if (args.empty() || isDeclaration(args[0])) {
            continue;
          }
          for (const std::string& key : valuesOf(source, args[0], 0)) {
            // The empty key is the preferences window's title on purpose.
            if (!key.empty()) {
              keys.emplace(key, relative(source.path));
            }
          }
        }
      }
    }
    return keys;
  }

  bool hasImage(const std::string& name) const { return fs::exists(root_ / "resources" / (name + ".png")); }

 private:
  std::string relative(const fs::path& path) const { return fs::relative(path, root_).string(); }

  static bool isDeclaration(std::string_view arg) {
    static const std::regex declaration(R"(^\s*(const\s+)?[\w:]+[\s*&]+\w+\s*$)");
    return std::regex_search(std::string(arg), declaration) && trimmed(arg).find(' ') != std::string::npos;
  }

  std::vector<const Source*> neighbours(const Source& source) const {
    std::vector<const Source*> near;
    for (const Source& other : sources_) {
      if (other.path.parent_path() == source.path.parent_path()) {
        near.push_back(&other);
      }
    }
    return near;
  }

  // The strings an expression can stand for.
  std::vector<std::string> valuesOf(const Source& source, std::string_view expression, int depth) const {
    // Keyed by the place in the file: the same name means different things in different functions.
    const auto key =
        std::make_pair(&source, std::to_string(reinterpret_cast<std::uintptr_t>(expression.data())) + ":" +
                                    std::string(expression));
    if (auto known = resolved_.find(key); known != resolved_.end()) {
      return known->second;
    }
    auto values = resolve(source, expression, depth);
    resolved_.emplace(key, values);
    return values;
  }

  std::vector<std::string> resolve(const Source& source, std::string_view expression, int depth) const {
    std::smatch match;
    const std::string text(expression);
    // A property-list value: config["name"] → every string the resources keep under that key.
    if (std::regex_search(text, match, std::regex(R"re(\[\s*"(\w+)"\s*\])re"))) {
      return plistValuesForKey(match[1]);
    }
    std::vector<std::string> literals = chosenLiterals(expression);
    if (!literals.empty() || depth > 3) {
      return literals;
    }
    // A member: the field of the records the neighbouring files list.
    if (std::regex_search(text, match,
                          std::regex(R"(\w+\s*(?:\.|->)\s*(\w+)\s*(?:\.c_str\(\))?\s*\)?\s*$)"))) {
      return fieldValues(source, match[1]);
    }
    if (std::regex_search(text, match, std::regex(R"((?:^|[\s(:])(\w+)\s*\)?\s*$)"))) {
      // Where the expression stands in its file (it is a view into the file's text).
      const std::size_t at = static_cast<std::size_t>(expression.data() - source.text.data());
      return identifierValues(source, match[1], depth, at < source.text.size() ? at : source.text.size());
    }
    return {};
  }

  // The literals an expression evaluates to: the whole expression, or the branches of a conditional. A
  // literal handed to a call inside it (a format, a separator) is not the expression's value.
  static std::vector<std::string> chosenLiterals(std::string_view expression) {
    std::vector<std::string> chosen;
    // The index of the last non-space character before `at` (npos when none).
    auto previous = [&](std::size_t at) {
      return at == 0 ? std::string_view::npos : expression.find_last_not_of(" \t\n", at - 1);
    };
    for (std::size_t i = 0; i < expression.size(); ++i) {
      if (expression[i] != '"') {
        continue;
      }
      const std::size_t start = i;
      for (++i; i < expression.size() && expression[i] != '"'; ++i) {
        i += expression[i] == '\\' ? 1 : 0;
      }
      const std::size_t at = previous(start);
      const char before = at == std::string_view::npos ? '\0' : expression[at];
      const bool scope = before == ':' && at > 0 && expression[at - 1] == ':';
      const auto after = expression.find_first_not_of(" \t\n", i + 1);
      const char next = after == std::string_view::npos ? '\0' : expression[after];
      const bool operand =
          (before == '\0' || before == '?' || (before == ':' && !scope)) && (next == '\0' || next == ':');
      if (operand) {
        auto literal = literalsIn(expression.substr(start, i + 1 - start));
        chosen.insert(chosen.end(), literal.begin(), literal.end());
      }
    }
    return chosen;
  }

  // A constant, a loop variable or a parameter.
  std::vector<std::string> identifierValues(const Source& source,
                                            const std::string& name,
                                            int depth,
                                            std::size_t at) const {
    std::vector<std::string> values;
    // A parameter of the function the expression stands in: the nearest declaration before it.
    std::optional<ParameterUse> enclosing;
    for (const ParameterUse& use : parameterUses(source, name)) {
      if (use.offset < at && (!enclosing || use.offset > enclosing->offset)) {
        enclosing = use;
      }
    }
    // A loop variable bound after that declaration is the nearer meaning.
    const std::regex loopBinding(R"(for\s*\(([^;:()]*?)\s*:\s*(\w+)\s*\))");
    for (auto it = std::sregex_iterator(source.text.begin(), source.text.end(), loopBinding);
         it != std::sregex_iterator(); ++it) {
      const auto offset = static_cast<std::size_t>(it->position());
      if (enclosing && offset > enclosing->offset && offset < at && containsWord((*it)[1].str(), name)) {
        enclosing.reset();
      }
    }
    if (enclosing) {
      if (enclosing->function == "localized" || enclosing->function == "localizedString") {
        return values;  // the wrappers' own calls are read where they are made
      }
      const std::string header = source.path.stem().string() + ".h";
      for (const Source& caller : sources_) {
        // A named lambda is called in its file; a function where its header is known.
        const bool reaches = enclosing->lambda ? &caller == &source
                                               : caller.path.parent_path() == source.path.parent_path() ||
                                                     caller.text.find(header) != std::string::npos;
        if (!reaches) {
          continue;
        }
        for (std::size_t call : callsOf(caller.text, enclosing->function)) {
          const auto args = bracketedParts(caller.text, call);
          if (enclosing->position < args.size() && !isDeclaration(args[enclosing->position])) {
            auto found = valuesOf(caller, args[enclosing->position], depth + 1);
            values.insert(values.end(), found.begin(), found.end());
          }
        }
      }
      return values;
    }
    // A constant of the file or of a header beside it that it includes.
    for (const Source* file : neighbours(source)) {
      if (file == &source || source.text.find(file->path.filename().string()) != std::string::npos) {
        auto found = constantValues(*file, name);
        values.insert(values.end(), found.begin(), found.end());
      }
    }
    if (!values.empty()) {
      return values;
    }
    // for (const char* key : kTable) or for (const auto& [a, key] : table)
    std::smatch match;
    const std::regex loop(R"(for\s*\(([^;:()]*?)\s*:\s*(\w+)\s*\))");
    for (auto it = std::sregex_iterator(source.text.begin(), source.text.end(), loop);
         it != std::sregex_iterator(); ++it) {
      const std::string binding = (*it)[1];
      const std::string table = (*it)[2];
      if (!std::regex_search(binding, std::regex("\\b" + name + "\\b"))) {
        continue;
      }
      const auto open = binding.find('[');
      if (open == std::string::npos) {
        for (const Source* file : neighbours(source)) {
          auto found = constantValues(*file, table);
          values.insert(values.end(), found.begin(), found.end());
        }
        continue;
      }
      const auto parts = bracketedParts(binding, open);
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (trimmed(parts[i]) == name) {
          auto found = rowValues(source, table, i);
          values.insert(values.end(), found.begin(), found.end());
        }
      }
    }
    if (!values.empty()) {
      return values;
    }
    return values;
  }

  struct ParameterUse {
    std::string function;
    std::size_t position;
    bool lambda;
    std::size_t offset;  // where the parameter is declared
  };

  // The functions (and named lambdas) of the file that declare a parameter so named, with its position.
  static std::vector<ParameterUse> parameterUses(const Source& source, const std::string& name) {
    std::vector<ParameterUse> uses;
    const std::string& text = source.text;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const std::size_t after = at + name.size();
      if ((at > 0 && isIdentifierChar(text[at - 1])) ||
          (after < text.size() && isIdentifierChar(text[after]))) {
        continue;
      }
      const std::size_t next = text.find_first_not_of(" \t\n", after);
      if (next == std::string::npos || (text[next] != ',' && text[next] != ')')) {
        continue;
      }
      // Back to the parameter list's opening parenthesis, through earlier parameters only.
      std::size_t open = at;
      while (open > 0 && std::string_view("(){};").find(text[open - 1]) == std::string_view::npos) {
        --open;
      }
      if (open == 0 || text[open - 1] != '(') {
        continue;
      }
      const std::string before = text.substr(open, at - open);
      const std::size_t comma = before.rfind(',');
      // A declaration names the parameter's type before it (a call passing the name on does not); only
      // text parameters carry keys.
      const std::string type =
          trimmed(std::string_view(before).substr(comma == std::string::npos ? 0 : comma + 1));
      if (type.find("char") == std::string::npos && type.find("string") == std::string::npos) {
        continue;
      }
      const auto position = static_cast<std::size_t>(std::count(before.begin(), before.end(), ','));
      std::size_t end = text.find_last_not_of(" \t\n", open - 2);
      if (end == std::string::npos) {
        continue;
      }
      bool lambda = false;
      if (text[end] == ']') {
        // auto name = [captures](parameters)
        const std::size_t bracket = text.rfind('[', end);
        const std::size_t equals =
            bracket == std::string::npos ? bracket : text.find_last_not_of(" \t\n", bracket - 1);
        if (equals == std::string::npos || text[equals] != '=') {
          continue;
        }
        end = text.find_last_not_of(" \t\n", equals - 1);
        lambda = true;
      }
      std::size_t begin = end + 1;
      while (begin > 0 && isIdentifierChar(text[begin - 1])) {
        --begin;
      }
      if (begin <= end) {
        uses.push_back({text.substr(begin, end + 1 - begin), position, lambda, at});
      }
    }
    return uses;
  }

  // The literals a constant named so is initialised with in the file.
  static std::vector<std::string> constantValues(const Source& file, const std::string& name) {
    std::vector<std::string> values;
    const std::string& text = file.text;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const std::size_t after = at + name.size();
      if ((at > 0 && isIdentifierChar(text[at - 1])) ||
          (after < text.size() && isIdentifierChar(text[after]))) {
        continue;
      }
      // A declaration: a text type before the name, then an optional array bound and "=" or "{".
      const std::size_t lineStart = text.rfind('\n', at) + 1;
      const std::string lead = text.substr(lineStart, at - lineStart);
      if (lead.find("const") == std::string::npos) {
        continue;
      }
      std::size_t next = text.find_first_not_of(" \t", after);
      if (next != std::string::npos && text[next] == '[') {
        next = text.find_first_not_of(" \t", text.find(']', next) + 1);
      }
      if (next == std::string::npos || (text[next] != '=' && text[next] != '{')) {
        continue;
      }
      const std::size_t end = text.find(';', next);
      const std::string_view initializer = std::string_view(text).substr(next, end - next);
      // Only literal texts (one, or a list of them) make a constant of keys.
      std::string rest;
      for (std::size_t i = 0; i < initializer.size(); ++i) {
        if (initializer[i] == '"') {
          for (++i; i < initializer.size() && initializer[i] != '"'; ++i) {
            i += initializer[i] == '\\' ? 1 : 0;
          }
        } else if (std::string_view("{},= \t\n").find(initializer[i]) == std::string_view::npos) {
          rest += initializer[i];
        }
      }
      if (!rest.empty()) {
        continue;
      }
      auto found = literalsIn(initializer);
      values.insert(values.end(), found.begin(), found.end());
    }
    return values;
  }

  // The element at `index` of each row of the table named so in the file.
  static std::vector<std::string> rowValues(const Source& file, const std::string& table, std::size_t index) {
    std::vector<std::string> values;
    const std::regex declaration("\\b" + table + R"(\s*(?:\[\s*\w*\s*\])?\s*=?\s*\{)");
    std::smatch match;
    if (!std::regex_search(file.text, match, declaration)) {
      return values;
    }
    const std::size_t open = static_cast<std::size_t>(match.position() + match.length()) - 1;
    for (std::string_view row : bracketedParts(file.text, open)) {
      const auto brace = row.find('{');
      if (brace == std::string_view::npos) {
        continue;
      }
      const auto parts = bracketedParts(row, brace);
      if (index < parts.size()) {
        auto found = literalsIn(parts[index]);
        values.insert(values.end(), found.begin(), found.end());
      }
    }
    return values;
  }

  // The field's values: the records of a type that declares it, as brace lists in the neighbouring files
  // (and the files beside the header that declares the type).
  std::vector<std::string> fieldValues(const Source& source, const std::string& field) const {
    std::vector<std::string> values;
    std::vector<const Source*> places = neighbours(source);
    for (const Source& header : sources_) {
      if (source.text.find(header.path.filename().string()) != std::string::npos) {
        auto more = neighbours(header);
        places.insert(places.end(), more.begin(), more.end());
      }
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const Source* file : places) {
      for (const Record& record : records(*file)) {
        const std::vector<Member>& members = record.members;
        const auto at = std::find_if(members.begin(), members.end(),
                                     [&](const Member& member) { return member.name == field; });
        if (at == members.end()) {
          continue;
        }
        const auto index = static_cast<std::size_t>(at - members.begin());
        // The record's rows: in its own folder, or where its name is written.
        for (const Source& rows : sources_) {
          if (rows.path.parent_path() == file->path.parent_path() || containsWord(rows.text, record.name)) {
            auto found = literalRows(rows, members, index);
            values.insert(values.end(), found.begin(), found.end());
          }
        }
      }
    }
    return values;
  }

  // The member names of the file's plain records (structs of data members only, the kind built from brace
  // lists), found once and kept.
  struct Member {
    std::string name;
    bool isText;  // a character pointer or string: the kind of member a literal initialises
  };

  struct Record {
    std::string name;
    std::vector<Member> members;
  };

  static const std::vector<Record>& records(const Source& file) {
    static std::map<const Source*, std::vector<Record>> cache;
    auto [entry, added] = cache.try_emplace(&file);
    if (!added) {
      return entry->second;
    }
    const std::string& text = file.text;
    for (std::size_t at = text.find("struct "); at != std::string::npos; at = text.find("struct ", at + 1)) {
      const std::size_t open = text.find_first_of("{;(", at);
      if (open == std::string::npos || text[open] != '{') {
        continue;
      }
      std::size_t close = 0;
      bracketedParts(text, open, &close);
      const std::string body = text.substr(open + 1, close - open - 1);
      if (body.find('(') != std::string::npos) {
        continue;
      }
      std::vector<Member> members;
      std::size_t from = 0;
      for (std::size_t semicolon = body.find(';'); semicolon != std::string::npos;
           semicolon = body.find(';', from)) {
        std::string declaration = body.substr(from, semicolon - from);
        from = semicolon + 1;
        declaration = declaration.substr(0, declaration.find_first_of("{="));
        const std::size_t last = declaration.find_last_not_of(" \t\n");
        if (last == std::string::npos || !isIdentifierChar(declaration[last])) {
          continue;
        }
        std::size_t first = last;
        while (first > 0 && isIdentifierChar(declaration[first - 1])) {
          --first;
        }
        const std::string type = declaration.substr(0, first);
        const bool isText = type.find('<') == std::string::npos && (type.find("char") != std::string::npos ||
                                                                    type.find("string") != std::string::npos);
        members.push_back({declaration.substr(first, last + 1 - first), isText});
      }
      if (!members.empty()) {
        const std::string header = trimmed(std::string_view(text).substr(at + 7, open - at - 7));
        entry->second.push_back({header.substr(0, header.find_first_of(" :")), std::move(members)});
      }
    }
    return entry->second;
  }

  // Element `index` of every brace list that fits the record: as many elements as it has members, a
  // literal at `index`, and no literal where the record has a member that is not text.
  static std::vector<std::string> literalRows(const Source& file,
                                              const std::vector<Member>& members,
                                              std::size_t index) {
    std::vector<std::string> values;
    auto isLiteral = [](std::string_view part) {
      const std::string element = trimmed(part);
      return element.size() >= 2 && element.front() == '"' && element.back() == '"';
    };
    for (const std::vector<std::string_view>& parts : braceGroups(file)) {
      if (parts.size() != members.size() || !isLiteral(parts[index])) {
        continue;
      }
      bool fits = true;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        fits = fits && (members[i].isText || !isLiteral(parts[i]));
      }
      if (fits) {
        auto found = literalsIn(parts[index]);
        values.insert(values.end(), found.begin(), found.end());
      }
    }
    return values;
  }

  // The top-level parts of every brace list of the file, found in one pass and kept.
  static const std::vector<std::vector<std::string_view>>& braceGroups(const Source& file) {
    static std::map<const Source*, std::vector<std::vector<std::string_view>>> cache;
    auto [entry, added] = cache.try_emplace(&file);
    if (!added) {
      return entry->second;
    }
    struct Open {
      char bracket;
      std::size_t partStart;
      std::vector<std::string_view> parts;
    };
    std::vector<Open> stack;
    const std::string_view text = file.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"' || c == '\'') {
        for (++i; i < text.size() && text[i] != c; ++i) {
          if (text[i] == '\\') {
            ++i;
          }
        }
      } else if (c == '{' || c == '(' || c == '[') {
        stack.push_back({c, i + 1, {}});
      } else if ((c == '}' || c == ')' || c == ']') && !stack.empty()) {
        Open open = std::move(stack.back());
        stack.pop_back();
        if (open.bracket == '{') {
          open.parts.push_back(text.substr(open.partStart, i - open.partStart));
          entry->second.push_back(std::move(open.parts));
        }
      } else if (c == ',' && !stack.empty() && stack.back().bracket == '{') {
        stack.back().parts.push_back(text.substr(stack.back().partStart, i - stack.back().partStart));
        stack.back().partStart = i + 1;
      }
    }
    return entry->second;
  }

  // Control-bar style stems: first arguments of applyLook, the stems of element looks, and `stem = ...`.
  std::set<std::string> stemsNear(const fs::path& folder) const {
    std::set<std::string> stems;
    for (const Source& file : sources_) {
      if (file.path.parent_path() != folder) {
        continue;
      }
      for (std::size_t call : callsOf(file.text, "applyLook")) {
        const auto args = bracketedParts(file.text, call);
        if (!args.empty()) {
          for (const std::string& stem : literalsIn(args[0])) {
            stems.insert(stem);
          }
        }
      }
      const std::regex look(R"re(Element\s*\([^;{]*\{\s*"([^"]+)")re");
      for (auto it = std::sregex_iterator(file.text.begin(), file.text.end(), look);
           it != std::sregex_iterator(); ++it) {
        stems.insert((*it)[1]);
      }
      const std::regex assigned(R"(\bstem\s*=\s*([^;]*);)");
      for (auto it = std::sregex_iterator(file.text.begin(), file.text.end(), assigned);
           it != std::sregex_iterator(); ++it) {
        for (const std::string& stem : literalsIn((*it)[1].str())) {
          stems.insert(stem);
        }
      }
    }
    return stems;
  }

  std::vector<std::string> plistValuesForKey(const std::string& key) const {
    std::vector<std::string> values;
    for (const pal::Value& plist : plists_) {
      forEachString(plist, "", [&](const std::string& at, const std::string& value) {
        if (at == key) {
          values.push_back(value);
        }
      });
    }
    return values;
  }

  static void forEachString(const pal::Value& value,
                            const std::string& key,
                            const std::function<void(const std::string&, const std::string&)>& visit) {
    if (value.isString()) {
      visit(key, value.stringValue());
    } else if (const pal::Array* array = value.asArray()) {
      for (const pal::Value& element : *array) {
        forEachString(element, key, visit);
      }
    } else if (const pal::Dictionary* dictionary = value.asDictionary()) {
      for (const auto& [name, element] : *dictionary) {
        forEachString(element, name, visit);
      }
    }
  }

  fs::path root_;
  std::vector<Source> sources_;
  mutable std::map<std::pair<const Source*, std::string>, std::vector<std::string>> resolved_;
  std::vector<pal::Value> plists_;
};

// The texts of every table of the English localization.
std::set<std::string> englishKeys(const fs::path& root) {
  std::set<std::string> keys;
  for (const auto& entry : fs::directory_iterator(root / "resources/en.lproj")) {
    if (auto table = pal::PropertyList::readFile(entry.path()); table && table->asDictionary()) {
      for (const auto& [key, text] : *table->asDictionary()) {
        keys.insert(key);
      }
    }
  }
  return keys;
}

TEST(ResourceNames, EveryImageNameTheSourcesUseHasAFile) {
  const fs::path root = pal::Bundle::mainBundleRoot();
  const ResourceNameScanner scanner(root);
  ASSERT_GT(scanner.sourceCount(), 100u) << root;
  const auto names = scanner.imageNames();
  // The scan itself must see the names built at run time, or a gap there would pass unnoticed.
  for (const char* built : {"ico_toolplayer_Pause_hover", "ico_toolplayer_volume_off_normal",
                            "ico_toolplayer_skip_next_highlight", "ico_Popout_cancel_hover", "bg_about"}) {
    EXPECT_TRUE(names.count(built)) << built;
  }
  for (const auto& [name, where] : names) {
    EXPECT_TRUE(scanner.hasImage(name)) << "no resources/" << name << ".png for the image used in " << where;
  }
}

TEST(ResourceNames, EveryLocalizationKeyTheSourcesUseHasAnEnglishText) {
  const fs::path root = pal::Bundle::mainBundleRoot();
  const ResourceNameScanner scanner(root);
  const auto keys = scanner.localizationKeys();
  // Keys reached through tables, parameters, loops and property lists are part of the scan.
  for (const char* reached : {"File Open", "Next Media", "Unmute", "Preferences System", "show in finder",
                              "Media Video Bit rate", "no available audiotrack"}) {
    EXPECT_TRUE(keys.count(reached)) << reached;
  }
  const std::set<std::string> english = englishKeys(root);
  for (const auto& [key, where] : keys) {
    EXPECT_TRUE(english.count(key)) << "no English text for the key \"" << key << "\" used in " << where;
  }
}

// The property-list reader keeps one text of a key written twice (the last), so a table's repeated key
// shows one of two texts without a word: every key of every English table is written once.
TEST(ResourceNames, EveryEnglishTableWritesEachKeyOnce) {
  const fs::path root = pal::Bundle::mainBundleRoot();
  const std::regex keyElement("<key>([^<]*)</key>");
  std::size_t tables = 0;
  for (const auto& entry : fs::directory_iterator(root / "resources/en.lproj")) {
    std::ifstream in(entry.path());
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::map<std::string, int> written;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), keyElement); it != std::sregex_iterator();
         ++it) {
      ++written[(*it)[1].str()];
    }
    for (const auto& [key, count] : written) {
      EXPECT_EQ(count, 1) << "the key \"" << key << "\" is written " << count << " times in " << entry.path();
    }
    // The scan must see the keys the reader sees, or a repeat it missed would pass.
    const auto table = pal::PropertyList::readFile(entry.path());
    ASSERT_TRUE(table && table->asDictionary()) << entry.path();
    EXPECT_EQ(written.size(), table->asDictionary()->size()) << entry.path();
    ++tables;
  }
  EXPECT_GE(tables, 2u);
}

}  // namespace
