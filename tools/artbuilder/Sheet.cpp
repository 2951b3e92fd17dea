#include "tools/artbuilder/Sheet.h"

#include <algorithm>
#include <cstdio>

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

struct Item {
    std::string name;
    Picture picture;
    Box source;
    int sourceWidth, sourceHeight;
};

}  // namespace

bool PackSheets(std::vector<SheetInput> inputs, const std::string& prefix, int maxSide, int padding,
                std::vector<Sheet>& sheets, std::string& error) {
    sheets.clear();
    std::vector<Item> items;
    for (SheetInput& in : inputs) {
        Box whole{0, 0, in.picture.width, in.picture.height};
        Box box = in.trim ? OpaqueBox(in.picture) : whole;
        if (box.w == 0 || box.h == 0) box = {0, 0, std::min(1, whole.w), std::min(1, whole.h)};
        if (box.w + 2 * padding > maxSide || box.h + 2 * padding > maxSide) {
            error = in.name + " is larger than a sheet page";
            return false;
        }
        items.push_back({in.name, in.trim ? Crop(in.picture, box) : in.picture, box, whole.w, whole.h});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.picture.height != b.picture.height) return a.picture.height > b.picture.height;
        return a.name < b.name;
    });
    std::vector<Item*> left;
    for (Item& item : items) left.push_back(&item);
    while (!left.empty()) {
        Sheet sheet;
        sheet.textureFile = prefix + "_" + std::to_string(sheets.size()) + ".png";
        std::vector<Item*> later;
        int x = 0, y = 0, shelf = 0, usedWidth = 0;
        std::vector<std::pair<Item*, Box>> placed;
        for (Item* item : left) {
            int w = item->picture.width + 2 * padding, h = item->picture.height + 2 * padding;
            if (x + w > maxSide) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            if (y + h > maxSide) {
                later.push_back(item);
                continue;
            }
            placed.push_back({item, {x + padding, y + padding, item->picture.width, item->picture.height}});
            x += w;
            usedWidth = std::max(usedWidth, x);
            shelf = std::max(shelf, h);
        }
        // Sides rounded up to a multiple of 4 keep every row of the page aligned for uploads.
        sheet.page = Picture((usedWidth + 3) / 4 * 4, (y + shelf + 3) / 4 * 4);
        for (auto& p : placed) {
            Blit(sheet.page, p.first->picture, p.second.x, p.second.y);
            sheet.frames.push_back({p.first->name, p.second, p.first->source, p.first->sourceWidth, p.first->sourceHeight});
        }
        std::sort(sheet.frames.begin(), sheet.frames.end(),
                  [](const PlacedFrame& a, const PlacedFrame& b) { return a.name < b.name; });
        sheets.push_back(std::move(sheet));
        left = later;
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
