#pragma once
// Builds every art file of the resource folder in memory: the sprite sheets "1_%d.plist" and
// "1_%d.png" (base and "hd/", with "instant_%d.plist" and "instant_%d.png", the same pages, for
// the instant application), the tiling textures, the maker's logo and the title images.
#include <map>
#include <string>
#include <vector>

#include "tools/artbuilder/Art.h"

namespace artbuilder {

// Relative path under the resource folder → file bytes.
using FileSet = std::map<std::string, std::vector<uint8_t>>;

// Pages of the sheets are at most this wide and high, a size every phone's GPU takes.
constexpr int SHEET_MAX_SIDE = 2048;

bool BuildArt(FileSet& files, std::string& error);
bool WriteFiles(const FileSet& files, const std::string& root, std::string& error);
// A picture of every image: frames plain and, for the tinted ones, under two pack colours;
// tiling textures repeated 3 × 2; islands with a number on them.
bool ContactSheet(std::vector<uint8_t>& png, std::string& error);

}  // namespace artbuilder
