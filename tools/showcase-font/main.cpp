// Renders printable ASCII of a TrueType font into one white-on-transparent PNG page and a BMFont text
// file beside it. Usage: spanwise-showcase-font FONT.ttf PIXELS OUT_PREFIX  (writes OUT_PREFIX.fnt/.png)
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One char line of the .fnt file: the bitmap's rectangle in the page, then its offset from the
// cursor and the cursor's advance, all in pixels.
struct Glyph {
    int id, x, y, w, h, xoffset, yoffset, xadvance;
};

bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a write error by jumping back here, so the cleanup below serves every png
    // call that follows.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * w * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides success too.
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FONT.ttf PIXELS OUT_PREFIX\n", argv[0]);
        return 2;
    }
    int pixels = std::atoi(argv[2]);
    std::string prefix = argv[3];
    // The .fnt names its page without a folder, since the two files lie side by side: out/title
    // gives title.png. With no slash, npos + 1 wraps to 0 and the whole prefix is kept.
    std::string pageName = prefix.substr(prefix.find_last_of('/') + 1) + ".png";
    FT_Library ft;
    FT_Face face;
    // FreeType returns 0 on success, and || stops at the first failure, so no call uses a library
    // or face that was not set up. A PIXELS that is no number becomes 0 and is refused.
    if (pixels <= 0 || FT_Init_FreeType(&ft) || FT_New_Face(ft, argv[1], 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels))) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    const int W = 256, H = 256, pad = 1;
    std::vector<unsigned char> rgba(size_t(W) * H * 4, 0);
    // Every pixel is white from the start and glyphs change alpha alone, so smoothed edges do not
    // blend towards black.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    // FreeType's metrics are in 64ths of a pixel: 1216 >> 6 is 19.
    int lineHeight = int(face->size->metrics.height >> 6);
    int base = int(face->size->metrics.ascender >> 6);
    std::vector<Glyph> glyphs;
    int penX = pad, penY = pad, rowH = 0;
    for (int c = 32; c < 127; ++c) {
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        int w = int(g->bitmap.width), h = int(g->bitmap.rows);
        // Glyphs fill rows from left to right; one that would cross the right margin opens a new
        // row below the tallest glyph of the last.
        if (penX + w + pad > W) {
            penX = pad;
            penY += rowH + pad;
            rowH = 0;
        }
        if (penY + h + pad > H) {
            std::fprintf(stderr, "page too small\n");
            return 1;
        }
        // The rendered bitmap holds one coverage byte per pixel, and its rows are pitch bytes
        // apart, which can differ from w.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgba[(size_t(penY + y) * W + size_t(penX + x)) * 4 + 3] = g->bitmap.buffer[y * g->bitmap.pitch + x];
        // bitmap_top counts up from the baseline, while yoffset counts down from the top of the
        // line: base 15 and top 11 give 4. A blank glyph such as the space is kept for its
        // advance.
        glyphs.push_back({c, penX, penY, w, h, g->bitmap_left, base - g->bitmap_top, int(g->advance.x >> 6)});
        penX += w + pad;
        if (h > rowH) rowH = h;
    }
    if (!WritePng(prefix + ".png", rgba, W, H)) return 1;
    FILE* f = std::fopen((prefix + ".fnt").c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                 "padding=0,0,0,0 spacing=1,1\n", face->family_name, pixels);
    std::fprintf(f, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", lineHeight, base, W, H);
    std::fprintf(f, "page id=0 file=\"%s\"\n", pageName.c_str());
    std::fprintf(f, "chars count=%zu\n", glyphs.size());
    for (const Glyph& g : glyphs)
        std::fprintf(f, "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                     g.id, g.x, g.y, g.w, g.h, g.xoffset, g.yoffset, g.xadvance);
    std::fclose(f);
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    return 0;
}
