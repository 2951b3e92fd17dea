#include "framework/core/kvCSVParser.h"

#include "engine/base/Log.h"
#include "framework/core/kvGenerics.h"

namespace {

// Characters that end a run of ordinary field text outside quotes.
struct SpecialTable {
    bool outside[256] = {};
    SpecialTable() {
        outside[static_cast<unsigned char>('\r')] = true;
        outside[static_cast<unsigned char>('"')] = true;
        outside[static_cast<unsigned char>(',')] = true;
        outside[static_cast<unsigned char>('\n')] = true;
    }
};
const SpecialTable SPECIAL;

}  // namespace

void kvCSVParser::Load(const std::string& path) {
    std::string text;
    if (!kvGenerics::LoadFile(path, text, FILEFORMAT_PLAIN)) {
        KV_LOG("kvCSVParser", "could not load CSV file %s", path.c_str());
        text.clear();
    }
    _source = path;
    _Load(text);
    _source.clear();
}

void kvCSVParser::_Load(const std::string& text) {
    // Fields are assembled in place and the strings are reused from line to line.
    std::vector<std::string> fields(1);
    size_t count = 0;  // finished fields of the current line; fields[count] is being assembled
    bool inQuotes = false;
    int lineIndex = 0;
    int quoteLine = 0;  // text line (from 1) of the quote that opened the current quoted run
    int textLine = 1;

    auto endField = [&]() {
        std::string& f = fields[count];
        size_t nul = f.find('\0');
        if (nul != std::string::npos) f.resize(nul);
        if (++count == fields.size()) fields.emplace_back();
        fields[count].clear();
        inQuotes = false;
    };
    auto endLine = [&]() {
        fields.resize(count);
        ReadLine(lineIndex++, fields);
        count = 0;
        if (fields.empty()) fields.emplace_back();
        fields[0].clear();
    };

    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char c = *p;
        if (c == '\r') {
            ++p;
        } else if (inQuotes) {
            if (c == '"') {
                if (p + 1 < end && p[1] == '"') {
                    fields[count] += '"';
                    p += 2;
                } else {
                    inQuotes = false;
                    ++p;
                }
            } else {
                const char* q = p + 1;
                while (q < end && *q != '"' && *q != '\r') ++q;
                fields[count].append(p, q);
                for (const char* k = p; k < q; ++k) textLine += *k == '\n';
                p = q;
            }
        } else if (c == '"') {
            inQuotes = true;
            quoteLine = textLine;
            ++p;
        } else if (c == ',') {
            endField();
            ++p;
        } else if (c == '\n') {
            endField();
            endLine();
            ++textLine;
            ++p;
        } else {
            const char* q = p + 1;
            while (q < end && !SPECIAL.outside[static_cast<unsigned char>(*q)]) ++q;
            fields[count].append(p, q);
            p = q;
        }
    }
    // The line feed after the last character: no line for an unfinished quote or a final empty line.
    if (inQuotes) {
        // Everything after the quote went into one field: say where, or the tail vanishes unseen.
        engine::LogLevelled(engine::LogLevel::Error, "kvCSVParser", "unterminated quote from line %d of %s",
                            quoteLine, _source.empty() ? "text" : _source.c_str());
        return;
    }
    endField();
    if (count > 1 || !fields[0].empty()) endLine();
}
