/*
 * Carries drawings from a Cairo surface into straight-alpha pictures and on to PNG bytes and back,
 * and cuts, copies and blends such pictures. A Canvas owns its surface and context; callers draw
 * through the context, then ToPicture copies the pixels out, so the picture outlives the canvas.
 * The remaining functions keep no state and work on the tightly packed rows of Picture, four bytes
 * a pixel.
 */
#include "tools/artbuilder/Canvas.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "engine/render/Image.h"

namespace artbuilder {

Canvas::Canvas(int width, int height, double density) {
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    _cr = cairo_create(_surface);
    cairo_scale(_cr, density, density);
}

Canvas::~Canvas() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

Picture Canvas::ToPicture() {
    // Cairo may hold back drawing; the flush must come before the pixel memory is read directly.
    cairo_surface_flush(_surface);
    const int w = cairo_image_surface_get_width(_surface);
    const int h = cairo_image_surface_get_height(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    Picture out(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows are found by Cairo's stride, and each pixel is a native-endian word with alpha in
        // the top byte, so the shifts below work on any byte order.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            Rgba c;
            c.a = uint8_t(a);
            // Skipping alpha 0 avoids a division by zero and leaves clear pixels all zero. With
            // alpha 128, a stored 64 becomes (64 * 255 + 64) / 128 = 128.
            if (a) {
                // Cairo stores premultiplied colour; round to the nearest straight value.
                c.r = uint8_t(std::min<uint32_t>(255, (((p >> 16) & 0xff) * 255 + a / 2) / a));
                c.g = uint8_t(std::min<uint32_t>(255, (((p >> 8) & 0xff) * 255 + a / 2) / a));
                c.b = uint8_t(std::min<uint32_t>(255, ((p & 0xff) * 255 + a / 2) / a));
            }
            out.Set(x, y, c);
        }
    }
    return out;
}

bool EncodePng(const Picture& picture, std::vector<uint8_t>& out) {
    out.clear();
    if (picture.width <= 0 || picture.height <= 0) return false;
    // Best compression: these are the files the repository keeps.
    return engine::Image::EncodePng(picture.rgba.data(), picture.width, picture.height, out, 9);
}

bool DecodePng(const std::vector<uint8_t>& bytes, Picture& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // Set between the two read calls, this makes libpng convert whatever the file holds to 8-bit
    // RGBA, the layout of Picture. A failure after this point leaves `out` already replaced.
    image.format = PNG_FORMAT_RGBA;
    out = Picture(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

Box OpaqueBox(const Picture& picture) {
    // The bounds start inside out, so x1 stays -1 if no pixel counts. Opaque columns 3 to 5 give x
    // 3 and w 3.
    int x0 = picture.width, y0 = picture.height, x1 = -1, y1 = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y).a) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The box must lie inside the picture, since nothing is clipped here; an empty box copies nothing.
Picture Crop(const Picture& picture, const Box& box) {
    Picture out(box.w, box.h);
    for (int y = 0; y < box.h; ++y)
        std::memcpy(&out.rgba[size_t(y) * size_t(box.w) * 4],
                    &picture.rgba[(size_t(box.y + y) * size_t(picture.width) + size_t(box.x)) * 4], size_t(box.w) * 4);
    return out;
}

// Overwrites alpha too, so clear source pixels erase what was there; parts falling outside `into`
// are skipped.
void Blit(Picture& into, const Picture& from, int x, int y) {
    for (int j = 0; j < from.height; ++j)
        for (int i = 0; i < from.width; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < into.width && y + j < into.height) into.Set(x + i, y + j, from.At(i, j));
}

void Composite(Picture& into, const Picture& from, int x, int y, Rgba tint) {
    for (int j = 0; j < from.height; ++j)
        for (int i = 0; i < from.width; ++i) {
            if (x + i < 0 || y + j < 0 || x + i >= into.width || y + j >= into.height) continue;
            Rgba s = from.At(i, j);
            Rgba d = into.At(x + i, y + j);
            double sa = s.a / 255.0 * tint.a / 255.0, da = d.a / 255.0;
            double oa = sa + da * (1 - sa);
            auto ch = [&](uint8_t sc, uint8_t tc, uint8_t dc) {
                // Colours are weighted by alpha, then divided by the result's alpha to be straight
                // again: white at alpha 128 over a clear pixel stays 255, not 128.
                double v = oa > 0 ? (sc * tc / 255.0 * sa + dc * da * (1 - sa)) / oa : 0;
                return uint8_t(std::min(255.0, v + 0.5));
            };
            into.Set(x + i, y + j, {ch(s.r, tint.r, d.r), ch(s.g, tint.g, d.g), ch(s.b, tint.b, d.b), uint8_t(oa * 255 + 0.5)});
        }
}

}  // namespace artbuilder
