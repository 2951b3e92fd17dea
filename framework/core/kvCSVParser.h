#pragma once
// Reader of comma-separated text files (level files, the localization table, spline lists).
// A subclass receives every parsed line through ReadLine.
#include <string>
#include <vector>

class kvCSVParser {
public:
    virtual ~kvCSVParser() = default;
    // Called once per line, numbered from 0. A line holds at least one field.
    virtual void ReadLine(int lineIndex, std::vector<std::string>& fields) = 0;

    // Loads a plain file through the search paths and parses it. A missing file is logged and
    // parsed as an empty text.
    void Load(const std::string& path);

protected:
    // Double quotes toggle quoting anywhere in a field ("" inside quotes is one quote); carriage
    // returns are dropped. A field is cut at its first NUL byte; fields of any length are kept whole.
    // A text whose quotes are still open at its end loses its last line; that is logged with the
    // line the quote opened on (numbered from 1), as an error.
    void _Load(const std::string& text);

private:
    std::string _source;  // the file being parsed, for log lines
};
