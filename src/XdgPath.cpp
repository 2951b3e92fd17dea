/*
 * Joins environment values into a path as text, without creating or checking any folder.
 */
#include "src/XdgPath.h"

#include <cstdlib>

std::string XdgPath(const char* variable, const char* homeFallback, const char* name) {
    const char* base = std::getenv(variable);
    const char* home = std::getenv("HOME");
    // An empty value also falls through to HOME.
    if (base && base[0] == '/') return std::string(base) + "/spanwise/" + name;
    if (home && *home) return std::string(home) + "/" + homeFallback + "/spanwise/" + name;
    return "";
}
