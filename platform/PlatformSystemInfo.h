#pragma once

#include <string>

// Facts about the machine for the environment record.

// The operating system's name and release, e.g. "Linux 6.1.0-18-amd64".
std::string platform_os_version();
// Twelve upper-case hexadecimal digits naming this machine: the node field of
// a time-based UUID, which carries a network adapter's address.
std::string platform_node_id();
// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents when it
// exists, else the home folder.
std::string platform_documents_folder();
