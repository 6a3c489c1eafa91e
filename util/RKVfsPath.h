#pragma once

#include <string>

// Path rules of the virtual file layer. A path is absolute when it starts with
// a separator or a drive ("C:"); '\\' counts as '/'.

// Every run of '/' and '\\' becomes one '/'.
std::string rk_vfs_normalize_separators(const std::string& path);
// Separators, then "." and ".." segments resolved; ".." at a root is dropped.
std::string rk_vfs_normalize_path(const std::string& path);
bool rk_vfs_is_absolute(const char* path);
// Case-insensitive (ASCII) comparison of the first n bytes.
bool rk_vfs_equal_nocase(const char* a, const char* b, size_t n);
