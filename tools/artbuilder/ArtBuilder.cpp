/*
 * Renders the drawings of AllArt and DrawAppIcon into finished files, and separately into one
 * large picture for judging them by eye. BuildArt works in memory: it fills a FileSet, keyed by
 * relative path, with the icons, the textures and the packed sheets with their plists, once for
 * the base set and once for "hd/". WriteFiles then puts such a set on disk under a root folder.
 * ContactSheet needs neither of them: it renders each image afresh at density 1 and passes it
 * through ToSurface, so that Cairo can scale, tile and tint it. The functions that can fail return
 * false with a message in error, and stop at the first failure.
 */
#include "tools/artbuilder/ArtBuilder.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <regex>

#include <cairo-svg.h>

#include "tools/artbuilder/Sheet.h"

namespace artbuilder {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Copies a picture with straight alpha into a Cairo surface, whose ARGB32 pixels hold colours
// already multiplied by alpha. The caller owns the surface and must destroy it.
cairo_surface_t* ToSurface(const Picture& p) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    // Cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards, or
    // it may go on using stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        // The stride is in bytes and may be wider than the row's pixels, so the row is found on
        // the byte pointer before the cast.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < p.width; ++x) {
            Rgba c = p.At(x, y);
            // Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 is 25600 /
            // 255 = 100.4, stored as 100. Without the multiplication, half-transparent edges would
            // come out too bright.
            auto pm = [&](uint8_t v) { return uint32_t((v * c.a + 127) / 255); };
            row[x] = (uint32_t(c.a) << 24) | (pm(c.r) << 16) | (pm(c.g) << 8) | pm(c.b);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Cairo calls this repeatedly with pieces of the file, and each piece must be copied at once,
// since the data belongs to Cairo. The closure is the vector that collects them.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The icon at the hicolor theme's sizes, and as a drawing for the scalable folder. They sit under
// icons/, which the program does not load: the desktop package and the page install them.
bool BuildIcons(FileSet& files, std::string& error) {
    for (int size : APP_ICON_SIZES) {
        // The scale maps the 512-unit drawing onto the icon's pixels: 16 / 512 = 0.03125 for the
        // smallest, so each size is drawn from the vectors and not shrunk from a larger icon.
        Canvas canvas(size, size, double(size) / APP_ICON_SIZE);
        DrawAppIcon(canvas.Cr());
        std::vector<uint8_t> png;
        const std::string side = std::to_string(size);
        if (!EncodePng(canvas.ToPicture(), png)) {
            error = "cannot encode the " + side + " pixel icon";
            return false;
        }
        files["icons/hicolor/" + side + "x" + side + "/apps/spanwise.png"] = std::move(png);
    }
    std::vector<uint8_t> svg;
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(AppendBytes, &svg, APP_ICON_SIZE, APP_ICON_SIZE);
    cairo_t* cr = cairo_create(surface);
    DrawAppIcon(cr);
    cairo_destroy(cr);
    // Finishing makes Cairo write out the rest of the document. The status and the bytes are
    // complete only after this call, and the status has to be read before the surface is
    // destroyed.
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && !svg.empty();
    cairo_surface_destroy(surface);
    if (!ok) {
        error = "cannot draw the scalable icon";
        return false;
    }
    // Cairo names the drawing after a counter of every surface the process made: fixed here, so
    // the file depends only on the drawing.
    std::string text(svg.begin(), svg.end());
    // For example, id="surface57" becomes id="surface1", whatever was drawn earlier in the same
    // run.
    text = std::regex_replace(text, std::regex("id=\"surface[0-9]+\""), "id=\"surface1\"");
    files["icons/hicolor/scalable/apps/spanwise.svg"] = Bytes(text);
    return true;
}

}  // namespace

// Adds to whatever files already holds and replaces entries with the same path. After a failure
// the entries made so far stay in it, so the caller should use the set only when this returns
// true.
bool BuildArt(FileSet& files, std::string& error) {
    if (!BuildIcons(files, error)) return false;
    for (int hd = 0; hd < 2; ++hd) {
        const std::string folder = hd ? "hd/" : "";
        const double density = hd ? 2.0 : 1.0;
        std::vector<SheetInput> frames;
        for (const ArtImage& image : AllArt()) {
            double d = image.scalable ? density : 1.0;
            if (image.kind == EArtKind::FRAME) {
                // Frames go into both passes, even those that stay at density 1, because each set
                // gets its own complete sheets. Textures, in contrast, can be left out of the
                // second set one by one.
                frames.push_back({image.name, Render(image, d), image.trim});
                continue;
            }
            // Textures drawn one texel per unit are the same picture in both sets: only the base has them.
            if (hd && !image.scalable) continue;
            std::vector<uint8_t> png;
            if (!EncodePng(Render(image, d), png)) {
                error = "cannot encode " + image.name;
                return false;
            }
            files[folder + image.name] = std::move(png);
        }
        std::vector<Sheet> sheets;
        // The frames are handed over here; the vector is built anew for the next density.
        if (!PackSheets(std::move(frames), "1", SHEET_MAX_SIDE, 2, sheets, error)) return false;
        for (size_t i = 0; i < sheets.size(); ++i) {
            std::vector<uint8_t> png;
            // Each page is encoded once, and both names below get a copy of the same bytes.
            if (!EncodePng(sheets[i].page, png)) {
                error = "cannot encode " + sheets[i].textureFile;
                return false;
            }
            // The instant application looks its sheets up under its own prefix, and the loader reads
            // a sheet's picture under the sheet's own name: it gets a copy of the same pages.
            for (const char* prefix : {"1", "instant"}) {
                const std::string stem = std::string(prefix) + "_" + std::to_string(i);
                // The name must be set before PlistText runs, so that each plist is made from a
                // sheet carrying its own picture's name. It holds no folder: the first page of the
                // second set is stored as "hd/1_0.png" but named "1_0.png".
                sheets[i].textureFile = stem + ".png";
                files[folder + sheets[i].textureFile] = png;
                files[folder + stem + ".plist"] = Bytes(PlistText(sheets[i]));
            }
        }
    }
    return true;
}

// Writes the files one after another, replacing existing ones. A failure stops the loop and leaves
// the files already written in place.
bool WriteFiles(const FileSet& files, const std::string& root, std::string& error) {
    for (const auto& file : files) {
        std::filesystem::path path = std::filesystem::path(root) / file.first;
        std::error_code ec;
        // The error code is not examined: if the folder could not be made, opening the file fails
        // and that is reported.
        std::filesystem::create_directories(path.parent_path(), ec);
        FILE* f = std::fopen(path.c_str(), "wb");
        // An empty file counts as written, because fwrite then returns 0, which equals its size.
        bool ok = f && std::fwrite(file.second.data(), 1, file.second.size(), f) == file.second.size();
        // Closing writes out buffered data, so a full disk may show only here. The file is closed
        // even when the write before it failed.
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

namespace {

// Sketches of three screens, 720 × 1280 design units each, placed as the screens place the images
// (positions, anchors, scales and tints), to judge sizes and spacing together. Text is stand-in.
class Mock {
public:
    // x and y give the sketch's top left corner in the caller's units, and everything after that
    // is in screen units. The clip cuts off what runs over the screen's edge.
    Mock(cairo_t* cr, double x, double y, double scale) : _cr(cr) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        cairo_rectangle(cr, 0, 0, 720, 1280);
        cairo_clip(cr);
    }
    // Undoes the position, scale and clip together. A Mock must therefore end before the caller
    // draws elsewhere, and each method has to balance its own saves.
    ~Mock() { cairo_restore(_cr); }

    // The tiled background, and the band at a quarter of the width on the menu pages.
    void Background(bool band) {
        Tiled("bg_pattern.png", 0, 0, 720, 1280);
        if (band) Tiled("vertical_pattern.png", 180, 0, 360, 1280);
    }
    // (x, y) is the lower left corner with y up, while Cairo's y runs down, so the rectangle's top
    // edge is 1280 - y - h. A name not found draws nothing.
    void Tiled(const std::string& name, double x, double y, double w, double h) {
        const ArtImage* image = Find(name);
        if (!image) return;
        cairo_surface_t* surface = ToSurface(Render(*image, 1));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        // The sprite's texture rectangle starts at the texture's origin, wherever the sprite is.
        cairo_matrix_t m;
        // A pattern's matrix leads from the drawing to the texture, hence the minus signs: for the
        // band at x = 180, the point 180 reads texture column 0.
        cairo_matrix_init_translate(&m, -x, -(1280 - y - h));
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(_cr, pattern);
        cairo_rectangle(_cr, x, 1280 - y - h, w, h);
        cairo_fill(_cr);
        // The context keeps its own reference to its current source, so these calls give up only
        // the references held here.
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(surface);
    }
    // (x, y) with y up, as the scene places it; tint multiplies as the renderer does.
    void Sprite(const std::string& name, double x, double y, double scale = 1, double ax = 0.5, double ay = 0.5,
                const double* tint = nullptr, double scaleY = 0) {
        const ArtImage* image = Find(name);
        if (!image) return;
        // A scaleY of 0 means the same scale in both directions.
        if (scaleY == 0) scaleY = scale;
        cairo_surface_t* surface = ToSurface(Render(*image, 1));
        cairo_save(_cr);
        // ay counts from the image's bottom, but Cairo places it by its top. An image 100 units
        // high at y = 1190 starts at 90 with ay = 1, and at 40 with ay = 0.5.
        cairo_translate(_cr, x - ax * image->width * scale, 1280 - y - (1 - ay) * image->height * scaleY);
        cairo_scale(_cr, scale, scaleY);
        // The group keeps the tint apart from what is already on the page, which would otherwise
        // be multiplied too.
        cairo_push_group(_cr);
        cairo_set_source_surface(_cr, surface, 0, 0);
        cairo_paint(_cr);
        if (tint) {
            cairo_set_operator(_cr, CAIRO_OPERATOR_MULTIPLY);
            cairo_set_source_rgb(_cr, tint[0] / 255, tint[1] / 255, tint[2] / 255);
            cairo_paint(_cr);
            // Multiplying by an opaque colour also fills the transparent area around the image.
            // This step cuts the group back to the image's own alpha.
            cairo_set_operator(_cr, CAIRO_OPERATOR_DEST_IN);
            cairo_set_source_surface(_cr, surface, 0, 0);
            cairo_paint(_cr);
        }
        cairo_pop_group_to_source(_cr);
        cairo_set_operator(_cr, CAIRO_OPERATOR_OVER);
        cairo_paint(_cr);
        cairo_restore(_cr);
        cairo_surface_destroy(surface);
    }
    // Text with its anchor's x (0 left, 0.5 centre, 1 right) at x and its middle at y.
    void Text(const std::string& text, double x, double y, double size, double ax = 0.5, bool bold = false,
              double baselineY = -1) {
        // The font is asked for by family name, so it is found among those installed on the
        // machine, and Cairo substitutes another if it is missing.
        cairo_select_font_face(_cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(_cr, size);
        cairo_text_extents_t e;
        cairo_text_extents(_cr, text.c_str(), &e);
        // A baselineY of 0 or more is the baseline itself, with y up, and y is then ignored.
        // Otherwise the baseline lies 0.36 of the size below the middle: size 100 at y = 640 gives
        // 676 from the top.
        double by = baselineY >= 0 ? 1280 - baselineY : 1280 - y + size * 0.36;
        // Alignment uses the advance and not the inked width, so the blank space beside the
        // letters counts.
        cairo_move_to(_cr, x - ax * e.x_advance, by);
        cairo_set_source_rgb(_cr, 1, 1, 1);
        cairo_show_text(_cr, text.c_str());
    }

private:
    // Returns null for an unknown name, which the drawing methods take as nothing to draw.
    static const ArtImage* Find(const std::string& name) {
        for (const ArtImage& image : AllArt())
            if (image.name == name) return &image;
        return nullptr;
    }
    // Borrowed from the caller, who must keep it alive longer than the Mock.
    cairo_t* _cr;
};

void MockMainMenu(Mock& m) {
    m.Background(true);
    m.Sprite("img/game_logo.png", 360, 1024);
    m.Sprite("text_en.png", 360, 1024);
    // The button column scaled to the width of the screen by its layout.
    const double s = 720.0 / 472, cy = 0.3975 * 1280, mid = 512;
    const char* captions[] = {"Play", "How to play", "More games", "Sign in"};
    for (int i = 0; i < 4; ++i) {
        double y = cy + (640 - 100 * i - mid) * s;
        m.Sprite("img/menu_button.png", 360, y, s);
        // Anchored by its lower left corner, 12 column units in from the left edge; 236 is half of
        // the column's 472. The caption of this row moves right to make room.
        if (i == 3) m.Sprite("img/gpg_savedgames.png", 360 - 236 * s + 12 * s, y - 44 * s, s, 0, 0);
        m.Text(captions[i], 360 + (i == 3 ? 27 * s : 0), y, 64 * 0.58 * s * 0.75);
    }
    const double b = 360.0 / 328;
    const char* bottom[] = {"img/mail_button.png", "img/facebook.png", "img/twitter.png", "img/sound_on.png"};
    // The row is laid out 328 units wide and stretched to half the screen, which puts the centres
    // at about 42, 134, 226 and 318.
    for (int i = 0; i < 4; ++i) m.Sprite(bottom[i], (40 + 84 * i - 2) * b, 40 * b, b);
}

void MockPackList(Mock& m) {
    m.Background(true);
    const double colours[4][3] = {{69, 85, 163}, {163, 187, 255}, {170, 234, 0}, {255, 192, 0}};
    // y runs down the page through both groups: a header hangs from it by its top edge and takes
    // 240 units, each row takes 100. The first header is at 1190, the first row's centre at 990
    // and the second header at 450; the last rows fall below the screen and are clipped.
    double y = 1190;
    int pack = 0;
    for (int group = 0; group < 2; ++group) {
        const double* c = colours[group * 2];
        double header[3];
        // Moves each channel three quarters of the way to white: 69 becomes 69 + 186 * 0.75 =
        // 208.5.
        for (int k = 0; k < 3; ++k) header[k] = c[k] + (255 - c[k]) * 0.75;
        m.Sprite("img/pack_bg.png", 360, y, 1, 0.5, 1, header, group < 2 ? 1.15 : 1);
        m.Text(group == 0 ? "Classic" : "More Bridges", 360, y - 36, 30);
        m.Sprite(group == 0 ? "img/2_bridges.png" : "img/3_bridges.png", 80, y - 106);
        m.Text(group == 0 ? "1 or 2 bridges" : "up to 3 bridges", 130, y - 106, 18, 0);
        m.Sprite("img/no_diago.png", 380, y - 106);
        m.Text("no diagonals", 430, y - 106, 18, 0);
        y -= 240;
        for (int i = 0; i < 5; ++i, ++pack) {
            // Two neighbouring packs share a colour, and the four colours start over at the ninth
            // pack.
            const double* tint = colours[(pack / 2) % 4];
            double py = y + 40;
            m.Sprite("img/menu_button.png", 360, py, 1, 0.5, 0.5, tint);
            m.Text("Pack " + std::to_string(pack + 1), 360 - 0.34 * 472, py, 28, 0);
            m.Text("from 7x7", 578, py + 16, 17, 1);
            m.Text("to 9x12", 578, py - 16, 17, 1);
            m.Sprite("img/completion.png", 90, py, 1, 0.5, 0.5, tint);
            // Sample progress, varied but below 60: the sixth pack shows 65 % 60 = 5.
            m.Text(std::to_string(pack * 13 % 60), 94, py + 16, 20);
            m.Text("60", 94, py - 16, 20);
            if (pack % 3 == 0) m.Sprite("img/level_star.png", 82, py + 12, 0.75);
            m.Sprite("img/btn_bg.png", 630, py, 1, 0.5, 0.5, tint);
            m.Sprite("img/play.png", 630, py);
            y -= 100;
        }
    }
    m.Sprite("img/back_button.png", 60, 1230);
}

void MockLevelPage(Mock& m) {
    m.Background(true);
    // The tighter of the two fits wins: 576 / 567 = 1.016 by width against 985.6 / 630 = 1.564 by
    // height. The four columns stand 126 apart, so the first is 189, half of their 378 span, left
    // of the centre.
    const double s = std::min(720 * 0.8 / 567, 0.77 * 1280 / 630), ox = 360 - 189 * s, oy = 315 * s + 0.77 * 1280 / 2;
    m.Text("Pack 3", 360, 1200, 44);
    m.Text("Classic", 360, 1150, 30);
    m.Sprite("img/2_bridges.png", 690, 1220);
    m.Sprite("img/no_diago.png", 614, 1220);
    m.Sprite("img/back_button.png", 60, 1220);
    m.Text("7x7", ox + 189 * s, oy + 126 * s, 0.435 * 64 * s);
    for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 4; ++k) {
            int level = 4 * j + k;
            double x = ox + 126 * k * s, y = oy - 126 * j * s;
            // Brightness falls evenly from 1 at the first level to 0.8 at the twentieth.
            double bright = 0.8 + 0.2 * (1 - level / 19.0);
            double tint[3] = {163 * bright, 187 * bright, 255 * bright};
            m.Sprite("img/level_button.png", x, y, s, 0.5, 0.5, tint);
            if (level < 9) m.Sprite("img/level_done.png", x, y, s);
            // Of the nine finished levels six get a star, so both looks of a finished level can be
            // compared.
            if (level < 9 && level % 3 != 1) m.Sprite("img/level_star.png", x, y, s);
            char number[8];
            std::snprintf(number, sizeof number, "%02d", level + 1);
            // The 0 for y has no effect, as a baseline is given. Aligning right makes the numbers
            // end at the same place in every button.
            m.Text(number, x + 46 * s, 0, 96 * 0.58 * s, 1, true, y - 56 * s + 22 * 0.58 * s);
        }
}

}  // namespace

// Lays out a page 1800 pixels wide: the grid of all images in cells of 300 by 326, then a strip of
// 340 with the logos, then the three screens at half size.
bool ContactSheet(std::vector<uint8_t>& png, std::string& error) {
    const int columns = 6, cell = 300, labelHeight = 26;
    const std::vector<ArtImage>& art = AllArt();
    // Rounds up, so a part-filled last row gets its space: 13 images give 18 / 6 = 3 rows.
    const int rows = int(art.size() + columns - 1) / columns;
    const int composedHeight = 340, mockScale = 2;
    const int mockHeight = 1280 / mockScale + 20;
    Canvas canvas(columns * cell, rows * (cell + labelHeight) + composedHeight + mockHeight, 1);
    cairo_t* cr = canvas.Cr();
    cairo_set_source_rgb(cr, 26 / 255.0, 30 / 255.0, 46 / 255.0);
    cairo_paint(cr);
    // Pack colours of the catalogue, to show the tinted greys as the game shows them.
    const double tints[2][3] = {{163 / 255.0, 187 / 255.0, 1.0}, {1.0, 192 / 255.0, 0.0}};
    for (size_t i = 0; i < art.size(); ++i) {
        const ArtImage& image = art[i];
        double x0 = double(i % columns) * cell, y0 = double(i / columns) * (cell + labelHeight);
        cairo_set_source_rgb(cr, 0.2, 0.23, 0.33);
        cairo_rectangle(cr, x0 + 2, y0 + 2, cell - 4, cell + labelHeight - 4);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Picture picture = Render(image, 1);
        // Tiling textures are repeated to show whether their edges meet. Tintable images are
        // stacked three high: the plain greys, then one copy for each tint.
        int copiesX = image.kind == EArtKind::TILING ? 3 : 1, copiesY = image.kind == EArtKind::TILING ? 2 : 1;
        if (image.tintable) copiesY = 3;
        // Shrinks the whole block of copies to the cell less a margin, but does not enlarge it: a
        // picture 568 wide is shown at 284 / 568 = 0.5.
        double shown = std::min(1.0, (cell - 16.0) / (picture.width * copiesX));
        shown = std::min(shown, (cell - 16.0) / (picture.height * copiesY));
        // Low tiles are enlarged towards 90 pixels, at most three times: a height of 60 gives 1.5,
        // a height of 20 gives 3. This comes after the fit and may exceed it; the cell's clip then
        // cuts the block.
        if (image.kind == EArtKind::TILING) shown = std::max(shown, std::min(3.0, 90.0 / picture.height));
        cairo_surface_t* surface = ToSurface(picture);
        cairo_save(cr);
        cairo_rectangle(cr, x0 + 4, y0 + 4, cell - 8, cell - 8);
        cairo_clip(cr);
        double w = picture.width * shown, h = picture.height * shown;
        for (int cy = 0; cy < copiesY; ++cy)
            for (int cx = 0; cx < copiesX; ++cx) {
                double x = x0 + (cell - w * copiesX) / 2 + cx * w, y = y0 + (cell - h * copiesY) / 2 + cy * h;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, shown, shown);
                cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
                cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
                // Row 0 stays untinted and row cy uses tints[cy - 1], so more rows than three
                // would need more tints.
                if (image.tintable && cy > 0) {
                    // Multiply by the tint as the renderer does: draw the tint through the picture's alpha
                    // after the picture itself.
                    cairo_push_group(cr);
                    cairo_set_source(cr, pattern);
                    cairo_paint(cr);
                    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
                    cairo_set_source_rgb(cr, tints[cy - 1][0], tints[cy - 1][1], tints[cy - 1][2]);
                    cairo_paint(cr);
                    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
                    cairo_set_source(cr, pattern);
                    cairo_paint(cr);
                    cairo_pop_group_to_source(cr);
                    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                    cairo_paint(cr);
                } else {
                    cairo_set_source(cr, pattern);
                    cairo_paint(cr);
                }
                cairo_pattern_destroy(pattern);
                cairo_restore(cr);
            }
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        if (image.name.find("island_") != std::string::npos) {
            // The renderer's numbers are white, 72 of the font's 96 units high over a 176-unit island.
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, 96 * shown);
            cairo_text_extents_t e;
            cairo_text_extents(cr, "12", &e);
            cairo_set_source_rgb(cr, 1, 1, 1);
            // Centres the inked box of the digits. The bearings lead from the pen position to that
            // box and have to be taken off.
            cairo_move_to(cr, x0 + cell / 2.0 - e.width / 2 - e.x_bearing, y0 + cell / 2.0 - e.height / 2 - e.y_bearing);
            cairo_show_text(cr, "12");
        }
        char label[160];
        // The size is in design units. A long name is cut to fit the buffer, and an image both
        // tiled and tintable is labelled as tiled.
        std::snprintf(label, sizeof label, "%s  %dx%d%s", image.name.c_str(), image.width, image.height,
                      image.kind == EArtKind::TILING ? " (tiled)" : image.tintable ? " (tinted)" : "");
        cairo_set_source_rgb(cr, 0.85, 0.87, 0.93);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, x0 + 8, y0 + cell + labelHeight - 10);
        cairo_show_text(cr, label);
    }
    // Below the grid, as the screens put them together: the title over the logo on the menu's
    // background, and the maker's logo on the loading screen's light grey.
    auto find = [&](const std::string& name) -> const ArtImage* {
        for (const ArtImage& image : art)
            if (image.name == name) return &image;
        return nullptr;
    };
    // Centres the image on (cx, cy) in the page's own coordinates, with y down, unlike
    // Mock::Sprite. A null image is skipped.
    auto paint = [&](const ArtImage* image, double cx, double cy, double scale) {
        if (!image) return;
        Picture picture = Render(*image, 1);
        cairo_surface_t* surface = ToSurface(picture);
        cairo_save(cr);
        cairo_translate(cr, cx - picture.width * scale / 2, cy - picture.height * scale / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
    };
    const double top = rows * (cell + labelHeight);
    cairo_set_source_rgb(cr, 0.894, 0.894, 0.894);
    // The grey covers the right 45 percent of the strip, and 0.775 below is the middle of that
    // part.
    cairo_rectangle(cr, columns * cell * 0.55, top, columns * cell * 0.45, composedHeight);
    cairo_fill(cr);
    paint(find("img/game_logo.png"), columns * cell * 0.27, top + composedHeight / 2.0, 1);
    paint(find("text_en.png"), columns * cell * 0.27, top + composedHeight / 2.0, 1);
    paint(find("kelvara.png"), columns * cell * 0.775, top + composedHeight / 2.0, 1);
    {
        const double mockTop = top + composedHeight + 10;
        void (*screens[3])(Mock&) = {MockMainMenu, MockPackList, MockLevelPage};
        for (int i = 0; i < 3; ++i) {
            // The sketches are 360 wide and start at 60, 540 and 1020. Each ends with its pass of
            // the loop, which restores the context before the next one is placed.
            Mock mock(cr, 60 + i * (720.0 / mockScale + 120), mockTop, 1.0 / mockScale);
            screens[i](mock);
        }
    }
    if (!EncodePng(canvas.ToPicture(), png)) {
        error = "cannot encode the contact sheet";
        return false;
    }
    return true;
}

}  // namespace artbuilder
