/*
 * Turns text with inline colour tags into plain text for the engine's layout plus a map from
 * letter index to colour, and paints that map onto the laid-out letters. setString keeps the raw
 * text, lets ConvertColors strip the tags and fill letterColors and _closings, then hands the
 * plain text to the base label or, if the letters are unchanged, repaints them through
 * updateColor. Because the maps are refilled before either step, a repaint finds indices that
 * belong to the current text. The two scaling methods refresh the layout first and then choose a
 * scale from the measured width or line count.
 */
#include "framework/ui/kvLabel.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvLoc.h"

namespace {

const char* const TAG = "kvLabel";
const std::u16string OPEN_TAG = u"<color=#";
const std::u16string CLOSE_TAG = u"</color>";
// "<color=#rrggbb>" and "<color=#rrggbbaa>".
constexpr size_t SHORT_TAG_LENGTH = 15;
// Eight units of OPEN_TAG, eight digits and the '>'; the short form has six digits, hence 15.
constexpr size_t LONG_TAG_LENGTH = 17;
constexpr float SHRINK_STEP = 0.95f;

// Invalid bytes become U+FFFD; false when there were any.
bool Utf8ToUtf16(const std::string& text, std::u16string& out) {
    std::vector<uint32_t> codes;
    bool ok = engine::DecodeUtf8(text, codes);
    out.clear();
    out.reserve(codes.size());
    // A code above 0xffff takes two units: 0x1f600 less 0x10000 is 0xf600, whose upper bits 0x3d
    // give 0xd83d and whose lower ten bits 0x200 give 0xde00. Letter indices count both units.
    for (uint32_t c : codes) {
        if (c > 0xffff) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (c & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return ok;
}

// Unpaired surrogates become U+FFFD; false when there were any.
bool Utf16ToUtf8(const std::u16string& text, std::string& out) {
    bool ok = true;
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end falls through to the unpaired case. A matched pair consumes its second unit
        // through ++i.
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
            c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00u);
        } else if (c >= 0xd800 && c <= 0xdfff) {
            ok = false;
            c = 0xfffd;
        }
        // The length follows the size of the code: one byte below 0x80, two below 0x800, three
        // below 0x10000, else four. U+00E9 becomes 0xc3 0xa9: its top bits go into the lead byte,
        // its low six into the continuation byte.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return ok;
}

// Byte `index` (0 red .. 3 alpha) of the digits starting at `digits`. A tag cut short by the end
// of the text reads its missing digits as 0 rather than past the end.
uint8_t HexByte(const std::u16string& text, size_t digits, int index) {
    // Preset to "00" with a terminator, so a digit beyond the end of the text keeps its '0'. For a
    // tag at index 0 the digits start at 8, and index 2 (blue) reads units 12 and 13.
    char16_t pair[3] = {u'0', u'0', 0};
    for (size_t k = 0; k < 2; ++k) {
        size_t at = digits + 2 * size_t(index) + k;
        if (at < text.size()) {
            pair[k] = text[at];
        }
    }
    return kvGenerics::Hex2CharsToChar(pair);
}

// Scales each channel by alpha with integer division: red 200 at alpha 128 gives 25600 / 255 =
// 100. Applying it twice would darken the colour again, so callers pass a colour that has not been
// multiplied yet.
engine::Color4B Premultiplied(engine::Color4B color) {
    color.r = uint8_t(color.r * color.a / 255);
    color.g = uint8_t(color.g * color.a / 255);
    color.b = uint8_t(color.b * color.a / 255);
    return color;
}

}  // namespace

kvLabel* kvLabel::create(const std::string& text, engine::ETextHAlignment hAlignment, float maxLineWidth,
                         const engine::Vec2& imageOffset) {
    if (kvLoc::Get == nullptr || kvLoc::Get->GetFontFiles().empty()) {
        KV_LOG(TAG, "no font to create a label with");
        return nullptr;
    }
    return createWithBMFont(kvLoc::Get->GetFontFiles().front(), text, hAlignment, maxLineWidth, imageOffset);
}

kvLabel* kvLabel::createWithBMFont(const std::string& fontFile, const std::string& text,
                                   engine::ETextHAlignment hAlignment, float maxLineWidth,
                                   const engine::Vec2& imageOffset) {
    kvLabel* label = new kvLabel();
    // Until Autorelease below, this function holds the only reference, so a failed font load must
    // release the label here.
    if (!label->SetBMFontFilePath(fontFile, imageOffset)) {
        label->Release();
        return nullptr;
    }
    label->Autorelease();
    // Alignment and wrap width are set before the text, so that they are already in place when
    // setString brings the letters in.
    label->SetAlignment(hAlignment, engine::ETextVAlignment::TOP);
    label->SetMaxLineWidth(maxLineWidth);
    label->setString(text);
    return label;
}

void kvLabel::setString(const std::string& text) {
    rawText = text;
    // Fills the colour maps before the base label sees the text, since a colour refresh during its
    // update reads them.
    std::string plain = ConvertColors(text, letterColors, GetColor(), &_closings);
    // Two texts that differ only in their tags give the same plain string, for example
    // "<color=#ff0000>a</color>" and "a". Without letters there is nothing to repaint, so that
    // case goes on to the base call.
    if (plain == GetString() && HasLetters()) {
        // Same letters, possibly new colours: the engine skips the layout, so repaint here.
        updateColor();
        return;
    }
    // The qualified call is needed: a plain SetString would reach this class's override, which
    // calls setString again without end.
    Label::SetString(plain);
}

void kvLabel::setColor(const engine::Color3B& color) {
    // Must come before setString, which reads GetColor() as the colour stored for closing tags.
    SetColor(color);
    setString(rawText);
}

std::string kvLabel::ConvertColors(const std::string& text, LetterColors& letterColors,
                                   const engine::Color3B& defaultColor, std::set<uint32_t>* closings) {
    std::u16string work;
    if (!Utf8ToUtf16(text, work)) {
        KV_LOG(TAG, "couldn't convert to utf16?");
    }
    letterColors.clear();
    if (closings != nullptr) {
        closings->clear();
    }
    // Alpha 0 marks "use the label's opacity"; updateColor replaces it when painting.
    const engine::Color4B closing(defaultColor, 0);
    // Searches from the start on each pass because the text shrinks as tags are removed. Each pass
    // erases the opening tag it found, so the loop ends even when closing tags are missing. As
    // long as tags are not nested, everything before p is already stripped, so p is the letter's
    // final index.
    for (size_t p = work.find(OPEN_TAG); p != std::u16string::npos; p = work.find(OPEN_TAG)) {
        const size_t digits = p + OPEN_TAG.size();
        engine::Color4B color;
        size_t length;
        // The '>' six digits in decides for the short form, after a bound check that keeps the
        // read inside the text. Anything else is taken as the long form with an alpha byte.
        if (digits + 6 < work.size() && work[digits + 6] == u'>') {
            color = engine::Color4B(HexByte(work, digits, 0), HexByte(work, digits, 1), HexByte(work, digits, 2), 0);
            length = SHORT_TAG_LENGTH;
        } else {
            color = engine::Color4B(HexByte(work, digits, 0), HexByte(work, digits, 1), HexByte(work, digits, 2),
                                    HexByte(work, digits, 3));
            length = LONG_TAG_LENGTH;
        }
        // Assignment replaces an entry already at this index.
        // "<color=#ff0000>a</color><color=#00ff00>b</color>" becomes "ab" with red at 0, green at
        // 1 in place of the first closing entry, and a closing entry at 2.
        letterColors[uint32_t(p)] = color;
        if (closings != nullptr) {
            closings->erase(uint32_t(p));  // an opening tag right after a closing one wins
        }
        // The closing tag is searched only after this erase, so that q counts letters without the
        // opening tag. An erase length running past the end of the text is cut off there.
        work.erase(p, length);
        size_t q = work.find(CLOSE_TAG);
        if (q == std::u16string::npos) {
            // The rest of the text keeps the tag's colour.
            KV_LOG(TAG, "mismatch <color></color> in %s", text.c_str());
            continue;
        }
        letterColors[uint32_t(q)] = closing;
        if (closings != nullptr) {
            closings->insert(uint32_t(q));
        }
        work.erase(q, CLOSE_TAG.size());
    }
    // Leftover closing tags are only logged; they stay in the text and are drawn as letters.
    if (work.find(CLOSE_TAG) != std::u16string::npos) {
        KV_LOG(TAG, "<color></color> mismatch in %s", text.c_str());
    }
    std::string result;
    if (!Utf16ToUtf8(work, result)) {
        KV_LOG(TAG, "couldn't convert back to utf8?");
    }
    return result;
}

// Walks the letters in order with one running colour, which changes only where letterColors has an
// entry and otherwise carries over to the next letter. It starts as the label's displayed colour,
// which therefore covers the letters before the first tag.
void kvLabel::updateColor() {
    if (!HasLetters()) {
        return;
    }
    const uint8_t opacity = GetDisplayedOpacity();
    const bool premultiply = IsOpacityModifyRGB();
    engine::Color4B running(GetDisplayedColor(), opacity);
    if (premultiply) {
        running = Premultiplied(running);
    }
    auto apply = [&](uint32_t index) {
        auto found = letterColors.find(index);
        if (found == letterColors.end()) {
            return;
        }
        running = found->second;
        if (_closings.count(index) > 0) {
            running = engine::Color4B(GetDisplayedColor(), 0);
        }
        // Short tags and closing entries arrive here with alpha 0 and take the label's opacity. A
        // tag with its own non-zero alpha keeps it, whatever the label's opacity is.
        if (running.a == 0) {
            running.a = opacity;
        }
        // Comes after the alpha is settled, since the multiplication uses it. The entry in the map
        // stays unmultiplied, so repeated repaints start from the same colour.
        if (premultiply) {
            running = Premultiplied(running);
        }
    };
    const std::vector<LetterInfo>& letters = GetLettersInfo();
    for (size_t i = 0; i < letters.size(); ++i) {
        const uint32_t index = uint32_t(letters[i].utf16Index);
        apply(index);
        if (letters[i].code > 0xffff) {
            apply(index + 1);  // the second code unit of the pair is a letter index too
        }
        SetLetterQuadColor(int(i), running);
    }
}

void kvLabel::ScaleToFit(float width, float minScale, float maxScale) {
    const bool hasMin = minScale != -1;
    const bool hasMax = maxScale != -1;
    if (hasMin && hasMax) {
        KV_LOG(TAG, "too much constraint, what's the point in calling this funciton?");
    }
    // Brings the layout up to date, so that the width measured next belongs to the current text.
    UpdateContent();
    const float contentWidth = GetContentSize().width;
    float scale;
    if (contentWidth > 0) {
        // Content 400 wide for a width of 200 gives 0.5; with minScale 0.6 the bound below raises
        // it to 0.6, and the label then ends up wider than asked.
        scale = width / contentWidth;
    } else if (hasMax) {
        scale = maxScale;  // nothing to fit: any scale would do, the bound is the sensible one
    } else {
        return;  // an empty text would ask for an infinite scale
    }
    if (hasMax) {
        scale = std::min(scale, maxScale);
    } else if (hasMin) {
        scale = std::max(scale, minScale);
    }
    SetScale(scale);
}

void kvLabel::ScaleToFitMultiline(float width, float startScale, int maxLines) {
    // Line feeds in the text are lines that no shrinking removes.
    int fixedLines = 0;
    if (!GetString().empty()) {
        fixedLines = 1;
        for (char c : GetString()) {
            fixedLines += c == '\n' ? 1 : 0;
        }
    }
    // Each round sets the scale, wraps again and counts lines, since a smaller scale fits more
    // text on a line.
    float scale = startScale;
    while (true) {
        SetScale(scale);
        // The wrap width is in unscaled units, so it is divided by the scale: for a width of 300
        // at scale 0.95 the text wraps at about 315.8, which is 300 on screen. A scale of 0 or
        // less turns to 0 here instead of dividing.
        SetMaxLineWidth(scale > 0 ? width / scale : 0);
        UpdateContent();
        const int lines = GetStringNumLines();
        if (lines <= maxLines) {
            return;
        }
        // Stops the loop when only the text's own line feeds are left or the scale cannot shrink
        // usefully. The last scale and wrap width tried stay set.
        if (lines <= fixedLines || scale <= 0) {
            KV_LOG(TAG, "can't fit %s in %d lines", rawText.c_str(), maxLines);
            return;
        }
        scale *= SHRINK_STEP;
    }
}
