/*
 * Normalises paths for the virtual file layer. It maps both separator kinds to one '/', keeps the
 * root that rootLength finds, and resolves "." and ".." over a stack of segments, keeping
 * directory-ness through a final '/'. It also provides the case-insensitive byte comparison that
 * all mount and name matching relies on.
 */
#include "util/RKVfsPath.h"

#include <cctype>
#include <vector>

namespace {
bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Length of the root that ".." can never climb above: "/", "C:/" or "C:".
size_t rootLength(const std::string& path) {
  // "C:/x" gives 3, "C:x" gives 2, "/x" gives 1 and "x" gives 0.
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && path[2] == '/' ? 3 : 2;
  if (!path.empty() && path[0] == '/') return 1;
  return 0;
}
}  // namespace

std::string rk_vfs_normalize_separators(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (isSeparator(c)) {
      // A run of mixed separators, such as a backslash followed by a slash, collapses into one
      // '/'.
      if (out.empty() || out.back() != '/') out.push_back('/');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string rk_vfs_normalize_path(const std::string& path) {
  std::string clean = rk_vfs_normalize_separators(path);
  size_t root = rootLength(clean);
  std::string out = clean.substr(0, root);
  bool trailingSlash = clean.size() > root && clean.back() == '/';

  std::vector<std::string> segments;
  size_t start = root;
  while (start < clean.size()) {
    size_t end = clean.find('/', start);
    if (end == std::string::npos) end = clean.size();
    std::string segment = clean.substr(start, end - start);
    if (segment == "..") {
      // A ".." with an empty stack is dropped, so "/../a" becomes "/a" and never climbs above the
      // root.
      if (!segments.empty()) segments.pop_back();
    } else if (segment != "." && !segment.empty()) {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) out.push_back('/');
    out += segments[i];
  }
  // A directory path keeps its final separator; a dropped last segment
  // ("a/." or "a/..") leaves a directory path too.
  bool lastWasDots = false;
  if (clean.size() > root) {
    size_t lastStart = clean.find_last_of('/', clean.size() - 1);
    std::string last = clean.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
    lastWasDots = last == "." || last == "..";
  }
  // "a/b/.." gives "a/". "/." leaves no segments, so it stays "/" without a doubled slash.
  if ((trailingSlash || lastWasDots) && !segments.empty()) out.push_back('/');
  return out;
}

bool rk_vfs_is_absolute(const char* path) {
  if (!path || !*path) return false;
  // path[1] is in bounds here because path[0] is not the terminator.
  return isSeparator(path[0]) || path[1] == ':';
}

bool rk_vfs_equal_nocase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    // A terminator found equal in both strings ends the comparison early as a match, so shorter
    // equal strings pass for any larger n.
    if (a[i] == 0) return true;
  }
  return true;
}
