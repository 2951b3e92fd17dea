/*
 * Decodes PNG and JPEG bytes into tightly packed 8-bit RGBA rows, top row first, and encodes such
 * pixels back. Loading goes from InitWithFile to InitWithData, which picks the decoder from the
 * leading bytes; saving picks the encoder from the file extension instead. A load clears the
 * object first and fills the fields only after the last library call that can fail, so a failed
 * load leaves an empty image. Both directions share the SideOk limit, and both JPEG paths share an
 * error handler that jumps back to its caller.
 */
#include "engine/Image.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// mgr must stay the first member: libjpeg only knows a pointer to it, and JpegErrorExit casts that
// pointer back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own error_exit ends the process, and a replacement must not return either. The text is
// formatted into the struct before the jump, so the setjmp branch can log it.
void JpegErrorExit(j_common_ptr info) {
    JpegError* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    longjmp(err->jump, 1);
}

// Drops libjpeg's warnings and trace messages, which do not fail a decode by themselves.
void JpegSilent(j_common_ptr, int) {}

// Both sides must lie in 1..MAX_SIDE. The codecs check this before they size a pixel buffer from
// the dimensions.
bool SideOk(long w, long h) { return w > 0 && h > 0 && w <= Image::MAX_SIDE && h <= Image::MAX_SIDE; }

std::string LowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "a.b/c" gives "", while "a.b/c.PNG"
    // gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

}  // namespace

void Image::_Clear() {
    _width = _height = 0;
    _hasAlpha = false;
    _format = EFormat::UNKNOWN;
    _data.clear();
}

// Looks at the content only, never at the name. Null data, or fewer than 8 bytes for PNG or 3 for
// JPEG, gives UNKNOWN.
Image::EFormat Image::DetectFormat(const uint8_t* data, size_t size) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (data && size >= 8 && std::memcmp(data, png, 8) == 0) return EFormat::PNG;
    if (data && size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return EFormat::JPEG;
    return EFormat::UNKNOWN;
}

bool Image::InitWithFile(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::Get().GetDataFromFile(file, bytes)) {
        // InitWithData does the clearing on the normal path; it is not reached here, so old pixels
        // would otherwise survive a failed read.
        _Clear();
        Log("image", "could not read image %s", file.c_str());
        return false;
    }
    return InitWithData(bytes.data(), bytes.size(), file);
}

bool Image::InitWithData(const uint8_t* data, size_t size, const std::string& nameForLog) {
    _Clear();
    switch (DetectFormat(data, size)) {
        case EFormat::PNG:
            return _DecodePng(data, size, nameForLog);
        case EFormat::JPEG:
            return _DecodeJpeg(data, size, nameForLog);
        default:
            Log("image", "unknown image format %s", nameForLog.c_str());
            return false;
    }
}

// Copies width * height * 4 bytes, which the caller must provide. The pointer must not be into
// this image's own pixels, since they are cleared before the copy. The format stays UNKNOWN, and
// alpha is assumed without looking at the pixels.
bool Image::InitWithRawData(const uint8_t* rgba, int width, int height) {
    _Clear();
    if (!rgba || !SideOk(width, height)) {
        Log("image", "invalid raw image %dx%d", width, height);
        return false;
    }
    _data.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    _width = width;
    _height = height;
    _hasAlpha = true;
    return true;
}

bool Image::_DecodePng(const uint8_t* data, size_t size, const std::string& name) {
    png_image image;
    // libpng's simplified API requires a zeroed struct with the version set and refuses it
    // otherwise.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        Log("image", "could not decode png %s: %s", name.c_str(), image.message);
        return false;
    }
    if (!SideOk(image.width, image.height)) {
        Log("image", "image too large %s: %ux%u", name.c_str(), image.width, image.height);
        // Reading the header allocated libpng state, which has to be freed when the read is not
        // finished.
        png_image_free(&image);
        return false;
    }
    // Must be read before the next line, which replaces the file's format with the wanted output
    // format.
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format set above, 4 bytes per pixel: a 10 x 5 image needs 200
    // bytes.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        Log("image", "could not decode png %s: %s", name.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    _width = static_cast<int>(image.width);
    _height = static_cast<int>(image.height);
    _hasAlpha = alpha;
    _format = EFormat::PNG;
    _data.swap(pixels);
    return true;
}

bool Image::_DecodeJpeg(const uint8_t* data, size_t size, const std::string& name) {
    jpeg_decompress_struct info;
    JpegError err;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> row;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilent;
    // Returns 0 when first called; a libjpeg error in any later call lands here again with 1. It
    // must therefore come before jpeg_create_decompress, the first call that can raise one.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        Log("image", "could not decode jpeg %s: %s", name.c_str(), err.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!SideOk(info.image_width, info.image_height)) {
        Log("image", "image too large %s: %ux%u", name.c_str(), info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Must sit between reading the header, which sets a default, and starting the decompressor.
    // Grayscale and YCbCr sources are converted; one that libjpeg cannot turn into RGB, such as
    // CMYK, ends in the error branch.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t w = info.output_width, h = info.output_height;
    pixels.resize(w * h * 4);
    row.resize(w * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline. With w = 4,
        // row 2 starts at byte 2 * 4 * 4 = 32.
        size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        uint8_t* out = &pixels[y * w * 4];
        for (size_t x = 0; x < w; ++x) {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            // JPEG has no alpha, so every pixel is made opaque while the stored layout stays RGBA.
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    _width = static_cast<int>(w);
    _height = static_cast<int>(h);
    _hasAlpha = false;
    _format = EFormat::JPEG;
    _data.swap(pixels);
    return true;
}

// Packs the pixel as 0xRRGGBBAA, so opaque red is 0xff0000ff. Outside the image, or on an empty
// one, the answer is 0, which a fully transparent black pixel gives too.
uint32_t Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const uint8_t* p = &_data[(static_cast<size_t>(y) * _width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Leaves out untouched on failure, because the result is built in a local buffer and swapped in at
// the end.
bool Image::EncodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    if (!rgba || !SideOk(width, height)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
        Log("image", "could not encode png: %s", image.message);
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr)) {
        Log("image", "could not encode png: %s", image.message);
        return false;
    }
    bytes.resize(size);
    out.swap(bytes);
    return true;
}

// Alpha is dropped, not blended: a transparent pixel appears in its stored colour. As with
// EncodePng, out changes only on success.
bool Image::EncodeJpeg(const uint8_t* rgba, int width, int height, int quality, std::vector<uint8_t>& out) {
    if (!rgba || !SideOk(width, height)) return false;
    jpeg_compress_struct info;
    JpegError err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        Log("image", "could not encode jpeg: %s", err.message);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the buffer and may replace it as it grows, so pointer and size are final
    // only after jpeg_finish_compress. The memory is then ours to release with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so the input fields come first. Quality comes after,
    // as the defaults would overwrite it.
    jpeg_set_defaults(&info);
    // Clamped to 1..100: 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which moves this to the next source row on
        // each pass.
        const uint8_t* in = rgba + static_cast<size_t>(info.next_scanline) * width * 4;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = in[x * 4 + 0];
            row[x * 3 + 1] = in[x * 4 + 1];
            row[x * 3 + 2] = in[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

// The extension decides the format, in any letter case, and jpegQuality matters only for jpg and
// jpeg.
bool Image::SaveToFile(const std::string& path, int jpegQuality) const {
    if (!IsValid()) {
        Log("image", "could not save empty image %s", path.c_str());
        return false;
    }
    std::string ext = LowerExtension(path);
    std::vector<uint8_t> bytes;
    bool ok;
    if (ext == "png")
        ok = EncodePng(_data.data(), _width, _height, bytes);
    else if (ext == "jpg" || ext == "jpeg")
        ok = EncodeJpeg(_data.data(), _width, _height, jpegQuality, bytes);
    else {
        Log("image", "unknown image extension %s", path.c_str());
        return false;
    }
    // A failed encode skips the write, so a file already at the path is not touched.
    if (!ok || !FileUtils::Get().WriteDataToFileAtomic(bytes, path)) {
        Log("image", "could not save image %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
