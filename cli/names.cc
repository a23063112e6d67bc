#include "cli/names.h"

#include <algorithm>
#include <stdexcept>

namespace torvisk::cli {

namespace {

// The items of "a,b,c"; an empty list has one empty item.
std::vector<std::string> items(const std::string& list) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    out.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return out;
    at = comma + 1;
  }
}

std::string braced(const std::vector<std::string>& names) {
  std::string out = "{";
  for (std::size_t k = 0; k < names.size(); ++k) out += (k ? "," : "") + names[k];
  return out + "}";
}

// Levenshtein distance by one row of the table.
std::size_t edits(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> face_names() {
  return {mech::kFaceNames.begin(), mech::kFaceNames.end()};
}

// "top, middle or bottom".
std::string spoken(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k)
    out += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
  return out;
}

}  // namespace

std::string closest(std::string_view word, const std::vector<std::string>& names) {
  constexpr std::size_t kNear = 3;
  std::string best;
  std::size_t best_edits = kNear + 1;
  for (const std::string& name : names) {
    const std::size_t d = edits(word, name);
    if (d < best_edits) best = name, best_edits = d;
  }
  return best;
}

std::string did_you_mean(std::string_view word, const std::vector<std::string>& names) {
  const std::string near = closest(word, names);
  return near.empty() ? "" : "; did you mean " + near + "?";
}

std::vector<std::string> criterion_keys() {
  std::vector<std::string> keys;
  for (const mech::CriterionName& n : mech::kCriterionNames) keys.emplace_back(n.key);
  return keys;
}

CLI::Validator criterion_check() {
  const std::vector<std::string> keys = criterion_keys();
  return CLI::Validator(
      [keys](std::string& key) -> std::string {
        if (mech::criterion_named(key)) return "";
        return key + " not in " + braced(keys) + did_you_mean(key, keys);
      },
      braced(keys));
}

CLI::Validator faces_check() {
  return CLI::Validator(
      [](std::string& list) -> std::string {
        const std::vector<std::string> names = face_names();
        if (list.empty()) return "name at least one face: " + spoken(names);
        std::array<bool, 3> seen{};
        for (const std::string& face : items(list)) {
          const std::optional<mech::Face> f = mech::face_named(face);
          if (!f) return "unknown face '" + face + "': " + spoken(names) + did_you_mean(face, names);
          if (seen[static_cast<int>(*f)]) return "face '" + face + "' named twice";
          seen[static_cast<int>(*f)] = true;
        }
        return "";
      },
      "");
}

std::array<bool, 3> faces_in(const std::string& list) {
  std::array<bool, 3> in{};
  for (const std::string& face : items(list))
    if (const std::optional<mech::Face> f = mech::face_named(face)) in[static_cast<int>(*f)] = true;
  return in;
}

mech::Criterion criterion_of(const std::string& key) {
  if (const std::optional<mech::Criterion> c = mech::criterion_named(key)) return *c;
  throw std::invalid_argument("unknown criterion '" + key + "'");
}

}  // namespace torvisk::cli
