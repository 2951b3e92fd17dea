#pragma once
// Decoded pictures: PNG and JPEG files to straight (not premultiplied) RGBA8 rows, top row first,
// and back to PNG or JPEG bytes. Damaged or oversized input is logged and leaves the image empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    enum class EFormat { UNKNOWN, PNG, JPEG };

    // Largest accepted side, so a forged header cannot make us allocate gigabytes.
    static constexpr int MAX_SIDE = 8192;

    // Reads the file through the search paths and decodes it (format from its leading bytes).
    bool InitWithFile(const std::string& file);
    bool InitWithData(const uint8_t* data, size_t size, const std::string& nameForLog = "<memory>");
    // Copies width × height × 4 bytes of RGBA8.
    bool InitWithRawData(const uint8_t* rgba, int width, int height);

    bool IsValid() const { return _width > 0 && _height > 0; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    // False for JPEG sources and PNGs without an alpha channel or transparency.
    bool HasAlpha() const { return _hasAlpha; }
    EFormat GetSourceFormat() const { return _format; }
    const std::vector<uint8_t>& GetData() const { return _data; }
    std::vector<uint8_t>& GetData() { return _data; }
    // RGBA of one pixel, (0, 0) the top-left; transparent black outside.
    uint32_t GetPixel(int x, int y) const;

    // Writes PNG or JPEG by the file's extension (".png", ".jpg", ".jpeg"), atomically.
    bool SaveToFile(const std::string& path, int jpegQuality = 90) const;

    static EFormat DetectFormat(const uint8_t* data, size_t size);
    // `compressionLevel` is zlib's, 0 to 9 (-1: zlib's default); the art and font builders ask 9
    // for the files they commit. The same pixels and level always give the same bytes.
    static bool EncodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                          int compressionLevel = -1);
    // White with `alpha` (one byte a pixel) as its transparency, stored as one palette index a
    // pixel: a quarter of the RGBA data to compress, for pictures such as font pages. Decodes to
    // RGBA like any PNG.
    static bool EncodeWhitePng(const uint8_t* alpha, int width, int height, std::vector<uint8_t>& out,
                               int compressionLevel = -1);
    // Alpha is dropped: JPEG has none.
    static bool EncodeJpeg(const uint8_t* rgba, int width, int height, int quality, std::vector<uint8_t>& out);

private:
    void _Clear();
    bool _DecodePng(const uint8_t* data, size_t size, const std::string& name);
    bool _DecodeJpeg(const uint8_t* data, size_t size, const std::string& name);

    int _width = 0;
    int _height = 0;
    bool _hasAlpha = false;
    EFormat _format = EFormat::UNKNOWN;
    std::vector<uint8_t> _data;
};

}  // namespace engine
