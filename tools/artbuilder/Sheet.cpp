#include "tools/artbuilder/Sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/render/Image.h"

namespace artbuilder {
namespace {

// Half-pixel offsets are exact in binary; print them without float noise.
std::string Half(int twice) {
    char buffer[32];
    if (twice % 2 == 0) std::snprintf(buffer, sizeof buffer, "%d", twice / 2);
    else std::snprintf(buffer, sizeof buffer, "%s%d.5", twice < 0 ? "-" : "", std::abs(twice) / 2);
    return buffer;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// One clear texel kept around a trimmed box: linear filtering reaches one texel past the opaque
// edge, so the pixels it tints there keep their centres inside the frame's quad and still draw.
Box Grown(const Box& box, const Box& whole) {
    const int x0 = std::max(whole.x, box.x - 1), y0 = std::max(whole.y, box.y - 1);
    const int x1 = std::min(whole.x + whole.w, box.x + box.w + 1), y1 = std::min(whole.y + whole.h, box.y + box.h + 1);
    return {x0, y0, x1 - x0, y1 - y0};
}

struct Item {
    std::string name;
    Picture picture;
    Box source;
    int sourceWidth, sourceHeight;
};

struct Packing {
    std::vector<std::pair<Item*, Box>> placed;
    std::vector<Item*> later;  // did not fit on this page
    int usedWidth = 0, usedHeight = 0;
    int PageWidth() const { return (usedWidth + 3) / 4 * 4; }
    int PageHeight() const { return (usedHeight + 3) / 4 * 4; }
    long Area() const { return long(PageWidth()) * PageHeight(); }
};

// Skyline packing: each frame, in the order given, goes where its top ends lowest (then leftmost)
// on the outline of the frames placed before it, so short frames fill the room beside tall ones.
Packing Pack(const std::vector<Item*>& items, int width, int maxHeight, int padding) {
    struct Span {
        int x, y, w;
    };
    Packing out;
    std::vector<Span> skyline{{0, 0, width}};
    for (Item* item : items) {
        const int w = item->picture.width + 2 * padding, h = item->picture.height + 2 * padding;
        int bestTop = maxHeight + 1, bestX = 0;
        size_t bestSpan = 0;
        for (size_t i = 0; i < skyline.size(); ++i) {
            const int x = skyline[i].x;
            if (x + w > width) break;
            int y = 0;
            for (size_t j = i; j < skyline.size() && skyline[j].x < x + w; ++j) y = std::max(y, skyline[j].y);
            if (y + h < bestTop) {
                bestTop = y + h;
                bestX = x;
                bestSpan = i;
            }
        }
        if (bestTop > maxHeight) {
            out.later.push_back(item);
            continue;
        }
        out.placed.push_back({item, {bestX + padding, bestTop - h + padding, item->picture.width, item->picture.height}});
        out.usedWidth = std::max(out.usedWidth, bestX + w);
        out.usedHeight = std::max(out.usedHeight, bestTop);
        // The new frame's top replaces the outline under it; a span it covers in part keeps its rest.
        std::vector<Span> next(skyline.begin(), skyline.begin() + long(bestSpan));
        next.push_back({bestX, bestTop, w});
        for (size_t j = bestSpan; j < skyline.size(); ++j) {
            const Span& s = skyline[j];
            if (s.x + s.w <= bestX + w) continue;
            const int from = std::max(s.x, bestX + w);
            next.push_back({from, s.y, s.x + s.w - from});
        }
        skyline.swap(next);
    }
    return out;
}

// Sides rounded up to a multiple of 4 keep every row of the page aligned for uploads.
Picture PagePicture(const Packing& packing) {
    Picture page(packing.PageWidth(), packing.PageHeight());
    for (const auto& p : packing.placed) Blit(page, p.first->picture, p.second.x, p.second.y);
    return page;
}

// The size at zlib's fastest level: it ranks layouts as the shipped (slowest) level does.
size_t QuickPngBytes(const Picture& page) {
    std::vector<uint8_t> png;
    return engine::Image::EncodePng(page.rgba.data(), page.width, page.height, png, 1) ? png.size() : SIZE_MAX;
}

}  // namespace

bool PackSheets(std::vector<SheetInput> inputs, const std::string& prefix, int maxSide, int padding,
                std::vector<Sheet>& sheets, std::string& error) {
    sheets.clear();
    std::vector<Item> items;
    for (SheetInput& in : inputs) {
        Box whole{0, 0, in.picture.width, in.picture.height};
        Box box = in.trim ? OpaqueBox(in.picture) : whole;
        if (box.w == 0 || box.h == 0) box = {0, 0, std::min(1, whole.w), std::min(1, whole.h)};
        else if (in.trim) box = Grown(box, whole);
        if (box.w + 2 * padding > maxSide || box.h + 2 * padding > maxSide) {
            error = in.name + " is larger than a sheet page";
            return false;
        }
        items.push_back({in.name, in.trim ? Crop(in.picture, box) : in.picture, box, whole.w, whole.h});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.picture.height != b.picture.height) return a.picture.height > b.picture.height;
        if (a.picture.width != b.picture.width) return a.picture.width > b.picture.width;
        return a.name < b.name;
    });
    std::vector<Item*> left;
    for (Item& item : items) left.push_back(&item);
    while (!left.empty()) {
        // Every page width from the widest frame's up is tried. Of the pages holding every frame left
        // and within 5 % of the smallest, the one whose picture compresses best wins (files differ by
        // up to 15 % between layouts of nearly the same area); a quick encoding ranks them. When
        // none holds them all, the page is filled at full width.
        int widest = 0;
        for (const Item* item : left) widest = std::max(widest, item->picture.width + 2 * padding);
        Packing best = Pack(left, maxSide, maxSide, padding);
        std::vector<Packing> whole;
        if (best.later.empty()) {
            for (int width = widest; width < maxSide; width += 4) {
                Packing p = Pack(left, width, maxSide, padding);
                if (p.later.empty()) whole.push_back(std::move(p));
            }
            long smallest = best.Area();
            for (const Packing& p : whole) smallest = std::min(smallest, p.Area());
            size_t bestBytes = SIZE_MAX;
            int lastW = 0, lastH = 0;
            for (Packing& p : whole) {
                if (p.Area() * 100 > smallest * 105 || (p.PageWidth() == lastW && p.PageHeight() == lastH)) continue;
                lastW = p.PageWidth();
                lastH = p.PageHeight();
                const size_t bytes = QuickPngBytes(PagePicture(p));
                if (bytes < bestBytes) {
                    bestBytes = bytes;
                    best = std::move(p);
                }
            }
        }
        Sheet sheet;
        sheet.textureFile = prefix + "_" + std::to_string(sheets.size()) + ".png";
        sheet.page = PagePicture(best);
        for (auto& p : best.placed)
            sheet.frames.push_back({p.first->name, p.second, p.first->source, p.first->sourceWidth, p.first->sourceHeight});
        std::sort(sheet.frames.begin(), sheet.frames.end(),
                  [](const PlacedFrame& a, const PlacedFrame& b) { return a.name < b.name; });
        sheets.push_back(std::move(sheet));
        left = best.later;
    }
    return true;
}

std::string PlistText(const Sheet& sheet) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    char buffer[256];
    for (const PlacedFrame& f : sheet.frames) {
        // Offset of the trimmed box's centre from the picture's centre, y up, in half pixels.
        int ox2 = 2 * f.source.x + f.source.w - f.sourceWidth;
        int oy2 = f.sourceHeight - (2 * f.source.y + f.source.h);
        out += "<key>" + Escape(f.name) + "</key>\n<dict>\n";
        std::snprintf(buffer, sizeof buffer, "<key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n", f.rect.x, f.rect.y,
                      f.rect.w, f.rect.h);
        out += buffer;
        out += "<key>offset</key><string>{" + Half(ox2) + "," + Half(oy2) + "}</string>\n";
        out += "<key>rotated</key><false/>\n";
        std::snprintf(buffer, sizeof buffer, "<key>sourceColorRect</key><string>{{%d,%d},{%d,%d}}</string>\n",
                      f.source.x, f.source.y, f.source.w, f.source.h);
        out += buffer;
        std::snprintf(buffer, sizeof buffer, "<key>sourceSize</key><string>{%d,%d}</string>\n</dict>\n", f.sourceWidth,
                      f.sourceHeight);
        out += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "{%d,%d}", sheet.page.width, sheet.page.height);
    out += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
           "<key>realTextureFileName</key><string>" + sheet.textureFile + "</string>\n"
           "<key>size</key><string>" + std::string(buffer) + "</string>\n"
           "<key>textureFileName</key><string>" + sheet.textureFile + "</string>\n"
           "</dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace artbuilder
