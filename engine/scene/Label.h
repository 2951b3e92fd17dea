#pragma once
// A bitmap-font label. The text (UTF-8) is laid out with the font's advances and kerning into
// lines (explicit line feeds, and word wrapping at a maximum line width), aligned left, centre
// or right, and drawn as one batch of letter quads per font page with per-vertex colours.
//
// Letter indices: one per code point of the text, spaces and line feeds included (a line feed
// draws nothing and has no letter sprite). `GetLetter(i)` turns letter i into a child Sprite the
// caller may move, scale, fade and tint; from then on that sprite draws the letter.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class BMFont;
class Sprite;

enum class ETextHAlignment { LEFT, CENTER, RIGHT };
enum class ETextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    struct LetterInfo {
        uint32_t code = 0;
        int utf16Index = 0;   // index of the letter in the text's UTF-16 form
        int line = 0;
        bool drawn = false;   // has a glyph with a non-empty rectangle
        int page = -1;
        int quadIndex = -1;   // in the page's quads, when drawn
        Rect rect;            // node space, the glyph's box
        Rect textureRect;     // in the page, pixels
    };

    Label();
    ~Label() override;

    // Null (logged by the font cache) when the font cannot be loaded.
    static Label* CreateWithBMFont(const std::string& fntFile, const std::string& text,
                                   ETextHAlignment hAlignment = ETextHAlignment::LEFT, float maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    // `imageOffset` moves every glyph rectangle in its page (fonts packed inside a larger image).
    bool SetBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    BMFont* GetFont() const { return _font.Get(); }
    const std::string& GetBMFontFilePath() const { return _fntFile; }

    virtual void SetString(const std::string& text);
    const std::string& GetString() const { return _text; }

    void SetAlignment(ETextHAlignment h) { SetHorizontalAlignment(h); }
    void SetAlignment(ETextHAlignment h, ETextVAlignment v);
    void SetHorizontalAlignment(ETextHAlignment h);
    ETextHAlignment GetHorizontalAlignment() const { return _hAlignment; }
    void SetVerticalAlignment(ETextVAlignment v) {
        if (v != _vAlignment) _Changed();
        _vAlignment = v;
    }
    ETextVAlignment GetVerticalAlignment() const { return _vAlignment; }
    // 0: no wrapping. Words move to the next line when they would pass it; a word longer than a
    // whole line is broken between letters.
    void SetMaxLineWidth(float width);
    float GetMaxLineWidth() const { return _maxLineWidth; }
    // Defaults to the font's line height.
    void SetLineHeight(float height);
    float GetLineHeight() const;

    // Lays the text out again now (setters already do).
    void UpdateContent();
    int GetStringNumLines() const { return _numLines; }
    int GetStringLength() const { return int(_letters.size()); }
    const std::vector<LetterInfo>& GetLettersInfo() const { return _letters; }
    // The sprite of letter i; null for a line feed or an index out of range.
    Sprite* GetLetter(int index);

    // Quads per page (node space), in text order, with their current colours.
    const std::vector<std::vector<Quad>>& GetPageQuads() const { return _pageQuads; }
    // The colour of one drawn letter's quad (all four corners); nothing for undrawn letters.
    void SetLetterQuadColor(int index, const Color4B& color);
    // Whether vertex colours carry premultiplied opacity (never, here: the renderer takes
    // straight vertex colours).
    bool IsOpacityModifyRGB() const { return false; }
    bool HasLetters() const { return !_letters.empty(); }

    // Colour refresh: called whenever the displayed colour or opacity changes and after each
    // layout. The default paints every letter quad with the displayed colour and opacity;
    // subclasses (rich text) override it to colour runs of letters.
    virtual void UpdateColor();

    void UpdateDisplayedOpacity(uint8_t parentOpacity) override;
    void UpdateDisplayedColor(const Color3B& parentColor) override;
    void Draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void _Layout();
    void _RemoveLetterSprites();

    RefPtr<BMFont> _font;
    std::string _fntFile;
    Vec2 _imageOffset;
    std::string _text;
    ETextHAlignment _hAlignment = ETextHAlignment::LEFT;
    ETextVAlignment _vAlignment = ETextVAlignment::TOP;
    float _maxLineWidth = 0;
    float _lineHeight = -1;  // < 0: the font's
    int _numLines = 0;
    std::vector<LetterInfo> _letters;
    std::vector<std::vector<Quad>> _pageQuads;
    std::vector<Sprite*> _letterSprites;  // by letter index, null until asked for (children)
};

// UTF-8 to code points; invalid bytes become U+FFFD. Returns false when any was invalid.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out);

}  // namespace engine
