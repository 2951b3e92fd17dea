#include "tools/artbuilder/ArtBuilder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/artbuilder/Sheet.h"

namespace artbuilder {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

cairo_surface_t* ToSurface(const Picture& p) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < p.width; ++x) {
            Rgba c = p.At(x, y);
            auto pm = [&](uint8_t v) { return uint32_t((v * c.a + 127) / 255); };
            row[x] = (uint32_t(c.a) << 24) | (pm(c.r) << 16) | (pm(c.g) << 8) | pm(c.b);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

bool BuildArt(FileSet& files, std::string& error) {
    for (int hd = 0; hd < 2; ++hd) {
        const std::string folder = hd ? "hd/" : "";
        const double density = hd ? 2.0 : 1.0;
        std::vector<SheetInput> frames;
        for (const ArtImage& image : AllArt()) {
            double d = image.scalable ? density : 1.0;
            if (image.kind == EArtKind::FRAME) {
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
        if (!PackSheets(std::move(frames), "1", SHEET_MAX_SIDE, 2, sheets, error)) return false;
        for (size_t i = 0; i < sheets.size(); ++i) {
            std::vector<uint8_t> png;
            if (!EncodePng(sheets[i].page, png)) {
                error = "cannot encode " + sheets[i].textureFile;
                return false;
            }
            files[folder + sheets[i].textureFile] = std::move(png);
            files[folder + "1_" + std::to_string(i) + ".plist"] = Bytes(PlistText(sheets[i]));
            // The instant application looks its sheets up under its own prefix; they name the same pages.
            files[folder + "instant_" + std::to_string(i) + ".plist"] = Bytes(PlistText(sheets[i]));
        }
    }
    return true;
}

bool WriteFiles(const FileSet& files, const std::string& root, std::string& error) {
    for (const auto& file : files) {
        std::filesystem::path path = std::filesystem::path(root) / file.first;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(file.second.data(), 1, file.second.size(), f) == file.second.size();
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

bool ContactSheet(std::vector<uint8_t>& png, std::string& error) {
    const int columns = 6, cell = 300, labelHeight = 26;
    const std::vector<ArtImage>& art = AllArt();
    const int rows = int(art.size() + columns - 1) / columns;
    const int composedHeight = 340;
    Canvas canvas(columns * cell, rows * (cell + labelHeight) + composedHeight, 1);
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
        int copiesX = image.kind == EArtKind::TILING ? 3 : 1, copiesY = image.kind == EArtKind::TILING ? 2 : 1;
        if (image.tintable) copiesY = 3;
        double shown = std::min(1.0, (cell - 16.0) / (picture.width * copiesX));
        shown = std::min(shown, (cell - 16.0) / (picture.height * copiesY));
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
            cairo_move_to(cr, x0 + cell / 2.0 - e.width / 2 - e.x_bearing, y0 + cell / 2.0 - e.height / 2 - e.y_bearing);
            cairo_show_text(cr, "12");
        }
        char label[160];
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
    cairo_rectangle(cr, columns * cell * 0.55, top, columns * cell * 0.45, composedHeight);
    cairo_fill(cr);
    paint(find("img/game_logo.png"), columns * cell * 0.27, top + composedHeight / 2.0, 1);
    paint(find("text_en.png"), columns * cell * 0.27, top + composedHeight / 2.0, 1);
    paint(find("kelvara.png"), columns * cell * 0.775, top + composedHeight / 2.0, 1);
    if (!EncodePng(canvas.ToPicture(), png)) {
        error = "cannot encode the contact sheet";
        return false;
    }
    return true;
}

}  // namespace artbuilder
