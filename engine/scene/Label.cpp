/*
 * Turns UTF-8 text into positioned glyph quads, grouped by font page, and draws them in one batch
 * per page. Nearly every setter ends in _Layout, which rebuilds everything from scratch: it
 * decodes the text, breaks it into lines, places the letters, builds the quads and lastly calls
 * UpdateColor. The letter list, the quads and the letter sprites share the letter index and are
 * valid only until the next layout. GetLetter moves a letter from the batch to a child sprite, and
 * Draw then skips its quad.
 */
#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/render/BMFont.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Marks that end a phrase in Japanese and Chinese text (and their full-width forms).
bool ClosesPhrase(uint32_t c) {
    switch (c) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF01: case 0xFF1F:
        case 0x300D: case 0x300F: case 0xFF09: case 0x3011: case 0x30FC: case 0x2026: case 0x30FB:
        case '.': case ',': case '!': case '?': case ':': case ';': case ')':
            return true;
        default:
            return false;
    }
}

}  // namespace

// The lead byte gives the number of following bytes and the top bits of the code point; each
// following byte adds six more. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9. After a bad sequence
// only one byte is skipped, so a valid character right behind it is still found, and one broken
// sequence can yield several U+FFFD.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    bool ok = true;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        uint8_t c = uint8_t(text[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xe0) == 0xc0) {
            cp = c & 0x1f;
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            cp = c & 0x0f;
            extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xfffd);
            ok = false;
            ++i;
            continue;
        }
        bool good = i + size_t(extra) < n;
        for (int k = 1; good && k <= extra; ++k) {
            uint8_t cc = uint8_t(text[i + size_t(k)]);
            if ((cc & 0xc0) != 0x80) good = false;
            else cp = (cp << 6) | (cc & 0x3f);
        }
        // Smallest code point for each count of following bytes. It rejects overlong forms: C0 80
        // decodes to 0, below 0x80, and so counts as invalid. Surrogates and values above 0x10FFFF
        // are refused as well.
        static const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!good || cp < minimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ok = false;
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return ok;
}

Label::Label() {
    SetAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Letter sprites follow the label's fades and tints.
    SetCascadeOpacityEnabled(true);
    SetCascadeColorEnabled(true);
}

Label::~Label() = default;

Label* Label::CreateWithBMFont(const std::string& fntFile, const std::string& text, ETextHAlignment hAlignment,
                               float maxLineWidth, const Vec2& imageOffset) {
    Label* label = new Label();
    if (!label->SetBMFontFilePath(fntFile, imageOffset)) {
        label->Release();
        return nullptr;
    }
    label->Autorelease();
    // Alignment and width are set directly, without their setters, to save layouts: SetString
    // below always lays out here, as the label has no letters yet.
    label->_hAlignment = hAlignment;
    label->_maxLineWidth = maxLineWidth > 0 ? maxLineWidth : 0;
    label->SetString(text);
    return label;
}

// The font is replaced only once the new one is loaded, so a failure leaves the label as it was.
bool Label::SetBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    BMFont* font = BMFontCache::Get().GetFont(fntFile);
    if (!font) return false;
    _font.Reset(font);
    _fntFile = fntFile;
    _imageOffset = imageOffset;
    _Layout();
    return true;
}

void Label::SetString(const std::string& text) {
    // An empty text has no letters, so setting it again still runs a layout.
    if (text == _text && !_letters.empty()) return;
    _text = text;
    _Layout();
}

void Label::SetAlignment(ETextHAlignment h, ETextVAlignment v) {
    _vAlignment = v;
    SetHorizontalAlignment(h);
}

void Label::SetHorizontalAlignment(ETextHAlignment h) {
    if (h == _hAlignment) return;
    _hAlignment = h;
    _Layout();
}

void Label::SetMaxLineWidth(float width) {
    width = width > 0 ? width : 0;
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    _Layout();
}

void Label::SetLineHeight(float height) {
    if (height == _lineHeight) return;
    _lineHeight = height;
    _Layout();
}

float Label::GetLineHeight() const {
    // Zero is a height of its own; only a negative value falls back to the font's.
    if (_lineHeight >= 0) return _lineHeight;
    return _font ? _font->GetLineHeight() : 0.f;
}

void Label::UpdateContent() { _Layout(); }

void Label::_RemoveLetterSprites() {
    for (Sprite* s : _letterSprites)
        if (s) RemoveChild(s, true);
    _letterSprites.clear();
}

// Removes the sprites made by GetLetter, so any movement, fade or tint given to them is lost and
// callers must ask for them again. Without a font the label ends up empty with size zero.
void Label::_Layout() {
    _Changed();
    _RemoveLetterSprites();
    _letters.clear();
    _pageQuads.clear();
    _numLines = 0;
    if (!_font) {
        SetContentSize(Size::ZERO);
        return;
    }
    std::vector<uint32_t> codes;
    if (!DecodeUtf8(_text, codes)) LogWarning("engine", "invalid utf8 in label text");
    const size_t n = codes.size();
    _letters.resize(n);
    std::vector<float> advance(n, 0.f);
    int utf16 = 0;
    for (size_t i = 0; i < n; ++i) {
        _letters[i].code = codes[i];
        _letters[i].utf16Index = utf16;
        // A code point above 0xFFFF takes two UTF-16 units: for "a", U+1F600, "b" the indices are
        // 0, 1 and 3.
        utf16 += codes[i] > 0xffff ? 2 : 1;
        if (const BMFontChar* c = _font->GetChar(codes[i])) {
            advance[i] = c->xAdvance;
        } else if (codes[i] >= 0x20) {
            _font->ReportMissingGlyph(codes[i]);  // drawn as nothing
        }
    }

    // Break into lines: line feeds always, words at the maximum width.
    std::vector<std::vector<size_t>> lines(1);
    float width = 0;
    auto newLine = [&] {
        lines.emplace_back();
        width = 0;
    };
    for (size_t i = 0; i < n;) {
        uint32_t c = codes[i];
        if (c == '\n') {
            // The line feed stays on the line it ends, so each letter index belongs to exactly one
            // line. A text ending in a line feed gets one more, empty line, which counts in the
            // height.
            lines.back().push_back(i++);
            newLine();
            continue;
        }
        if (c == ' ' || c == '\t') {
            // Spaces never cause a break, so they may run past the maximum width; the word after
            // them then moves down.
            lines.back().push_back(i);
            width += advance[i++];
            continue;
        }
        size_t end = i;
        float wordWidth = 0;
        while (end < n && codes[end] != '\n' && codes[end] != ' ' && codes[end] != '\t') wordWidth += advance[end++];
        // With a maximum of 100, 80 used and a word of 30, 110 is too wide and the word starts a
        // new line. A line that is still empty is kept, which avoids a blank line before a word
        // that is too long anyway.
        if (_maxLineWidth > 0 && width + wordWidth > _maxLineWidth && !lines.back().empty()) newLine();
        for (; i < end; ++i) {
            // Only words wider than a whole line are split. Asking for a width above zero leaves
            // at least one letter with an advance on each line, even when that letter alone is
            // wider than the maximum.
            if (_maxLineWidth > 0 && width + advance[i] > _maxLineWidth && width > 0 && wordWidth > _maxLineWidth) {
                // Japanese and Chinese run whole sentences without spaces, so they break between
                // letters; a closing mark never starts a line: it takes the letter before it along.
                std::vector<size_t>& line = lines.back();
                // Four letters of 40 at a maximum of 120, the last a closing mark: the mark would
                // reach 160, so the third letter moves down with it, giving two lines of two. A
                // line holding a single letter gives nothing away, or it would be left empty.
                const bool carry = ClosesPhrase(codes[i]) && line.size() > 1 && line.back() + 1 == i;
                const size_t carried = carry ? line.back() : 0;
                if (carry) line.pop_back();
                newLine();
                if (carry) {
                    lines.back().push_back(carried);
                    width = advance[carried];
                }
            }
            lines.back().push_back(i);
            width += advance[i];
        }
    }
    // The list starts with one line even for an empty text, which must count as none.
    _numLines = n == 0 ? 0 : int(lines.size());

    // Place letters: pen per line, kerning between neighbours, trailing spaces not counted.
    const float lineHeight = GetLineHeight();
    std::vector<float> lineWidths(lines.size(), 0.f);
    std::vector<float> penX(n, 0.f);
    for (size_t l = 0; l < lines.size(); ++l) {
        float x = 0, trimmed = 0;
        uint32_t prev = 0;
        for (size_t i : lines[l]) {
            if (codes[i] == '\n') continue;
            if (prev) x += float(_font->GetKerning(prev, codes[i]));
            penX[i] = x;
            x += advance[i];
            // The width is noted only after a visible letter, so trailing spaces do not push
            // centred or right-aligned lines aside.
            if (codes[i] != ' ' && codes[i] != '\t') trimmed = x;
            prev = codes[i];
        }
        lineWidths[l] = trimmed;
    }
    float contentWidth = 0;
    for (float w : lineWidths) contentWidth = std::max(contentWidth, w);
    const float contentHeight = float(_numLines) * lineHeight;
    SetContentSize(Size(contentWidth, contentHeight));

    _pageQuads.assign(_font->GetPageFiles().size(), {});
    const float alignK = _hAlignment == ETextHAlignment::LEFT ? 0.f : _hAlignment == ETextHAlignment::CENTER ? 0.5f : 1.f;
    for (size_t l = 0; l < lines.size(); ++l) {
        const float shift = (contentWidth - lineWidths[l]) * alignK;
        // Node space has y pointing up, so the first line starts at the full height. Two lines of
        // 30 have their tops at 60 and 30; a glyph on the first with yOffset 5 and height 20 spans
        // y from 35 to 55.
        const float lineTop = contentHeight - float(l) * lineHeight;
        for (size_t i : lines[l]) {
            LetterInfo& info = _letters[i];
            info.line = int(l);
            const BMFontChar* c = codes[i] == '\n' ? nullptr : _font->GetChar(codes[i]);
            if (!c) {
                info.rect = Rect(shift + penX[i], lineTop - lineHeight, 0, 0);
                continue;
            }
            info.page = c->page;
            info.textureRect = Rect(c->rect.origin + _imageOffset, c->rect.size);
            float left = shift + penX[i] + c->xOffset;
            float top = lineTop - c->yOffset;
            info.rect = Rect(left, top - c->rect.size.height, c->rect.size.width, c->rect.size.height);
            // A glyph with an empty rectangle, as a space may have, keeps its place in the letter
            // list but gets no quad; drawn stays false and quadIndex stays -1.
            if (c->rect.size.width <= 0 || c->rect.size.height <= 0) continue;
            info.drawn = true;
            Texture2D* page = _font->GetPageTexture(c->page);
            Quad q = MakeQuad(AffineTransform::IDENTITY, info.rect, Color4B());
            FrameTexCoords(page, info.textureRect, false, Rect(Vec2::ZERO, info.textureRect.size), q.bl.texCoord,
                           q.br.texCoord, q.tl.texCoord, q.tr.texCoord);
            std::vector<Quad>& quads = _pageQuads[size_t(c->page)];
            info.quadIndex = int(quads.size());
            quads.push_back(q);
        }
    }
    _letterSprites.assign(n, nullptr);
    // Comes last because it is virtual: an override may rely on letters, quads and sprite slots
    // being complete. It also replaces the placeholder colour the quads were built with.
    UpdateColor();
}

// Creates the sprite on the first request and returns the same one until the next layout. The
// label keeps a plain pointer to it, as the sprite is its child. An undrawn letter such as a space
// gets a sprite without a texture, which can still be positioned.
Sprite* Label::GetLetter(int index) {
    if (index < 0 || size_t(index) >= _letters.size()) return nullptr;
    const LetterInfo& info = _letters[size_t(index)];
    if (info.code == '\n') return nullptr;
    if (_letterSprites[size_t(index)]) return _letterSprites[size_t(index)];
    Sprite* s = Sprite::Create();
    if (info.drawn) {
        s->SetTexture(_font->GetPageTexture(info.page));
        s->SetTextureRect(info.textureRect);
    } else {
        s->SetContentSize(info.rect.size);
    }
    s->SetPosition(Vec2(info.rect.GetMidX(), info.rect.GetMidY()));
    // White: the label's colour and opacity reach the sprite by cascade.
    AddChild(s);
    _letterSprites[size_t(index)] = s;
    return s;
}

// The colour lasts only until the next UpdateColor, which a layout or a change of the displayed
// colour or opacity triggers. It does not reach a letter already drawn by its own sprite.
void Label::SetLetterQuadColor(int index, const Color4B& color) {
    if (index < 0 || size_t(index) >= _letters.size()) return;
    const LetterInfo& info = _letters[size_t(index)];
    if (!info.drawn) return;
    Quad& q = _pageQuads[size_t(info.page)][size_t(info.quadIndex)];
    if (q.bl.color != color || q.br.color != color || q.tl.color != color || q.tr.color != color) _Changed();
    q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
}

void Label::UpdateColor() {
    Color4B color(GetDisplayedColor(), GetDisplayedOpacity());
    for (auto& page : _pageQuads)
        for (Quad& q : page) q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
}

void Label::UpdateDisplayedOpacity(uint8_t parentOpacity) {
    Node::UpdateDisplayedOpacity(parentOpacity);
    UpdateColor();
}

void Label::UpdateDisplayedColor(const Color3B& parentColor) {
    Node::UpdateDisplayedColor(parentColor);
    UpdateColor();
}

void Label::Draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!_font) return;
    std::vector<Quad> batch;
    for (size_t p = 0; p < _pageQuads.size(); ++p) {
        batch.clear();
        for (size_t i = 0; i < _letters.size(); ++i) {
            const LetterInfo& info = _letters[i];
            if (!info.drawn || info.page != int(p) || _letterSprites[i]) continue;
            // Works on a copy, so the stored quads stay in node space and are not transformed
            // again on the next draw.
            Quad q = _pageQuads[p][size_t(info.quadIndex)];
            for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->position = nodeToWorld.Apply(v->position);
            batch.push_back(q);
        }
        if (!batch.empty()) renderer.DrawQuads(_font->GetPageTexture(int(p)), batch.data(), batch.size());
    }
}

}  // namespace engine
