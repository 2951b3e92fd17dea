#pragma once
// The game's side of the localization: the rich-text tags its texts are written with, and the
// lookup through which the puzzle model names the rule variants.
#include <initializer_list>
#include <string>

class kvLoc;

namespace GameTexts {

// Registers the colour tags and icon glyphs of the game's texts; must run before the
// localization loads, since tags are replaced while the tables are read.
void AddLocReplacements(kvLoc& loc);

// Routes the model's text keys to the running localization (kvLoc::Get); with none, the key
// itself is shown.
void InstallTextLookup();

// Fills the text's "%d" placeholders in order with `values` ("%%" gives "%"). Texts come from a
// data file, so nothing else in them is read as a format: other "%" sequences, and "%d" beyond
// the values given, stay as written.
std::string FormatInts(const std::string& text, std::initializer_list<int> values);

}  // namespace GameTexts
